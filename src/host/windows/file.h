// Thin wrappers over the Win32 file calls, so that a test can stand in for the file system and
// make each step fail. Each returns what the call returned; the host decides what is a failure.
#pragma once

#include <cstddef>

using WinFile = void*;

// CreateFileA for writing, no sharing, CREATE_ALWAYS; nullptr when it fails.
WinFile WinCreateFile(const char* name);

// WriteFile; false when the call failed. `written` is what the call says it stored.
bool WinWriteFile(WinFile file, const char* bytes, std::size_t size, std::size_t* written);

// SetEndOfFile at the file pointer.
bool WinSetEndOfFile(WinFile file);

// FlushFileBuffers.
bool WinFlushFile(WinFile file);

// CloseHandle.
bool WinCloseFile(WinFile file);
