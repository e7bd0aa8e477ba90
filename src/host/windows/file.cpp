#include "host/windows/file.h"

#include <windows.h>

WinFile WinCreateFile(const char* name) {
    const HANDLE file =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

bool WinWriteFile(WinFile file, const char* bytes, std::size_t size, std::size_t* written) {
    DWORD stored = 0;
    const bool wrote = WriteFile(file, bytes, static_cast<DWORD>(size), &stored, nullptr) != 0;
    *written = stored;
    return wrote;
}

bool WinSetEndOfFile(WinFile file) {
    return SetEndOfFile(file) != 0;
}

bool WinFlushFile(WinFile file) {
    return FlushFileBuffers(file) != 0;
}

bool WinCloseFile(WinFile file) {
    return CloseHandle(file) != 0;
}
