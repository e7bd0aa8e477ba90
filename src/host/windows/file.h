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

// GetFileInformationByHandle: whether the open file is a reparse point (a symbolic link or a
// junction), and its size. False when the call failed.
bool WinInspectFile(WinFile file, bool* reparsePoint, std::uint64_t* size);

// WriteFile at the file pointer; false when the call failed. `written` is what the call says
// it stored.
bool WinWriteFile(WinFile file, const char* bytes, std::size_t size, std::size_t* written);

// SetEndOfFile at the file pointer.
bool WinSetEndOfFile(WinFile file);

// FlushFileBuffers.
bool WinFlushFile(WinFile file);

// CloseHandle.
bool WinCloseFile(WinFile file);
