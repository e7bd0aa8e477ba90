// The Win32 file calls a test stands in for: a step told to fail, the file they find, and a
// record of every call.
#pragma once

#include <cstdint>
#include <string>

// Inspect, Tag, Reopen and InspectReopened fail their calls; ShortWrite stores a byte less than
// it was handed and says so.
enum class FileStep {
    None,
    Open,
    Inspect,
    Tag,
    Reopen,
    InspectReopened,
    Write,
    ShortWrite,
    Cut,
    Flush,
    Close
};

struct FakeFile {
    FileStep failing = FileStep::None;
    // One line per call, in order: "open NAME", "inspect", "write N", ...; a call on the handle
    // that the reopen gave ends in " #2".
    std::string calls;
    std::string stored;
    std::uint64_t size = 100;   // the file's size when opened: an older, longer record
    std::uint32_t links = 1;    // the names it has
    std::uint32_t tag = 0;      // its reparse tag; 0: it is no reparse point
    bool reopenedIsSame = true; // whether the reopen finds the file first opened
};

FakeFile& File();
