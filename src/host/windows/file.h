// Thin wrappers over the Win32 file calls, so that a test can stand in for the file system and
// make each step fail. Each returns what the call returned; the host decides what is a failure.
#pragma once

#include <cstddef>
#include <cstdint>

using WinFile = void*;

// CreateFileW of the UTF-8 `name` for writing (and reading the attributes), shared for reading
// and writing, OPEN_ALWAYS (an existing file is opened as it is, not emptied), a reparse point
// opened as itself; nullptr when it fails, or when the name is not well-formed UTF-8.
WinFile WinOpenFile(const char* name);

// The same name opened again as WinOpenFile opens it, but only where it exists (OPEN_EXISTING)
// and through a reparse point to the file it holds (a cloud file's data); nullptr when it fails.
WinFile WinReopenFile(const char* name);

// What one GetFileInformationByHandle tells of an open file.
struct WinFileFacts {
    bool reparsePoint;    // FILE_ATTRIBUTE_REPARSE_POINT
    std::uint32_t links;  // nNumberOfLinks: the names the file has
    std::uint32_t volume; // dwVolumeSerialNumber and nFileIndex: which file it is
    std::uint64_t index;
    std::uint64_t size;
};

bool WinInspectFile(WinFile file, WinFileFacts* facts);

// The tag of the open reparse point (GetFileInformationByHandleEx, FileAttributeTagInfo).
bool WinReparseTag(WinFile file, std::uint32_t* tag);

// WriteFile at the file pointer. `written` is what the call says it stored, which may be less
// than `size` when it succeeds.
bool WinWriteFile(WinFile file, const char* bytes, std::size_t size, std::size_t* written);

// The file ends at the file pointer: what lay past it is gone.
bool WinSetEndOfFile(WinFile file);

// Commits the file's data to the disk; false on a device, which has no disk to commit to.
bool WinFlushFile(WinFile file);

bool WinCloseFile(WinFile file);
