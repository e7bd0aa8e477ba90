// The Win32 file calls a test stands in for: a step told to fail, and a record of every call.
#pragma once

#include <string>

enum class FileStep { None, Create, Write, ShortWrite, Cut, Flush, Close };

struct FakeFile {
    FileStep failing = FileStep::None;
    std::string calls; // one line per call, in order: "create NAME", "write N", "cut", ...
    std::string stored;
};

FakeFile& File();
