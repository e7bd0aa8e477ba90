// The Win32 file calls a test stands in for: a step told to fail, and a record of every call.
#pragma once

#include <cstdint>
#include <string>

// ReparsePoint: the file opened is a symbolic link or a junction; Inspect: its attributes
// cannot be read.
enum class FileStep { None, Open, ReparsePoint, Inspect, Write, ShortWrite, Cut, Flush, Close };

struct FakeFile {
    FileStep failing = FileStep::None;
    std::string calls; // one line per call, in order: "open NAME", "inspect", "write N", ...
    std::string stored;
    std::uint64_t size = 100; // the file's size when opened: an older, longer record
};

FakeFile& File();
