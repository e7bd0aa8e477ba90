#include "host/windows/file.h"
#include "host/windows/unicode.h"

#include <windows.h>

namespace {

// The record's one way of opening a name; the two opens differ only in what they take. The name
// goes in as typed, in UTF-16: no code page stands between, to swap a character it lacks for a
// look-alike. A name that is not well-formed UTF-8 (a lone surrogate's bytes) opens nothing.
WinFile OpenByName(const char* name, DWORD disposition, DWORD flags) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
    char16_t wide[MAX_PATH];
    if (!NameToUtf16(name, wide, MAX_PATH)) {
        return nullptr;
    }
    // Never FILE_SHARE_DELETE: while the run holds the file, no name of it can be removed or
    // renamed, so no one can swap the record's name for a link between the open and the write,
    // and the file inspected is the one the name still names.
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t*>(wide), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                    FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

} // namespace

WinFile WinOpenFile(const char* name) {
    // Not CREATE_ALWAYS, which empties the old record before the new one is written (and
    // refuses an existing hidden or system file). Reading the attributes, which writing alone
    // does not grant, is what finds a reparse point.
    return OpenByName(name, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT);
}

WinFile WinReopenFile(const char* name) {
    // Never a new file: the one that was there when the name was first opened, or nothing.
    return OpenByName(name, OPEN_EXISTING, 0);
}

bool WinInspectFile(WinFile file, WinFileFacts* facts) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0) {
        return false;
    }
    *facts = {
        .reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
        .links = info.nNumberOfLinks,
        .volume = info.dwVolumeSerialNumber,
        .index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        .size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
    };
    return true;
}

bool WinReparseTag(WinFile file, std::uint32_t* tag) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info) == 0) {
        return false;
    }
    *tag = info.ReparseTag;
    return true;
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
