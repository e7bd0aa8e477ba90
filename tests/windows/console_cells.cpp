// A console with a theme of its own through one run, read back cell by cell:
//   console_cells [-c CODEPAGE] [-t TEXT] SCREEN REPORT PROGRAM [LINE]
// fills the console's screen buffer with blanks in SCREEN (hex, as `color` takes it, up to four
// digits), puts the cursor at the top left and makes TEXT (SCREEN when not given) the attribute
// new text gets, sets the console's code page to CODEPAGE where given, and runs PROGRAM on that
// console with LINE as its whole command line, the name it was typed by first (`"PROGRAM"` when
// not given): CreateProcessW hands it over as it stands, and "{U+XXXX}" in it stands for that
// UTF-16 unit, so that a line can hold what no Linux argument can, a lone surrogate. Then it
// writes REPORT: "status N", "attribute XXXX" (what the console writes in after the run),
// "codepage N" (the console's), and for each row from the top to the cursor's, the row's
// attributes as four hex digits a cell, a blank, and its characters read back as wide characters
// (ReadConsoleOutputCharacterW), in UTF-8. Status 2 when the console cannot be set up or read, 3
// when PROGRAM does not start.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include <windows.h>

namespace {

// LINE with each {U+XXXX} as its unit.
std::wstring Unescaped(const wchar_t* line) {
    std::wstring units;
    for (const wchar_t* at = line; *at != L'\0'; ++at) {
        wchar_t* end = nullptr;
        if (std::wcsncmp(at, L"{U+", 3) == 0) {
            const unsigned long unit = std::wcstoul(at + 3, &end, 16);
            if (end != at + 3 && *end == L'}' && unit <= 0xFFFF) {
                units += static_cast<wchar_t>(unit);
                at = end;
                continue;
            }
        }
        units += *at;
    }
    return units;
}

std::string Utf8(const wchar_t* units, int count) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units, count, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    int at = 1;
    UINT codePage = 0;
    const wchar_t* text = nullptr;
    for (; at + 1 < argc && argv[at][0] == L'-'; at += 2) {
        if (std::wcscmp(argv[at], L"-c") == 0) {
            codePage = static_cast<UINT>(std::wcstoul(argv[at + 1], nullptr, 10));
        } else if (std::wcscmp(argv[at], L"-t") == 0) {
            text = argv[at + 1];
        } else {
            return 2;
        }
    }
    if (argc - at < 3 || argc - at > 4) {
        return 2;
    }
    const auto screen = static_cast<WORD>(std::wcstoul(argv[at], nullptr, 16));
    const auto attribute =
        text == nullptr ? screen : static_cast<WORD>(std::wcstoul(text, nullptr, 16));
    const wchar_t* const reportPath = argv[at + 1];
    const wchar_t* const program = argv[at + 2];
    std::wstring line =
        argc - at == 4 ? Unescaped(argv[at + 3]) : L"\"" + std::wstring(program) + L"\"";

    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(console, &info) == 0) {
        return 2;
    }
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    if (FillConsoleOutputCharacterW(console, L' ', cells, COORD{0, 0}, &done) == 0 ||
        FillConsoleOutputAttribute(console, screen, cells, COORD{0, 0}, &done) == 0 ||
        SetConsoleCursorPosition(console, COORD{0, 0}) == 0 ||
        SetConsoleTextAttribute(console, attribute) == 0 ||
        (codePage != 0 && SetConsoleOutputCP(codePage) == 0)) {
        return 2;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    if (GetConsoleScreenBufferInfo(console, &info) == 0) {
        return 2;
    }
    std::FILE* report = _wfopen(reportPath, L"wb");
    if (report == nullptr) {
        return 2;
    }
    std::fprintf(report, "status %lu\nattribute %04X\ncodepage %u\n",
                 static_cast<unsigned long>(status), info.wAttributes, GetConsoleOutputCP());
    const SHORT width = info.dwSize.X;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring characters(static_cast<std::size_t>(width), L' ');
        std::basic_string<WORD> attributes(static_cast<std::size_t>(width), 0);
        DWORD read = 0;
        if (ReadConsoleOutputCharacterW(console, characters.data(), static_cast<DWORD>(width),
                                        COORD{0, row}, &read) == 0 ||
            ReadConsoleOutputAttribute(console, attributes.data(), static_cast<DWORD>(width),
                                       COORD{0, row}, &read) == 0) {
            std::fclose(report);
            return 2;
        }
        for (const WORD cell : attributes) {
            std::fprintf(report, "%04X", cell);
        }
        std::fprintf(report, " %s\n", Utf8(characters.data(), width).c_str());
    }
    return std::fclose(report) == 0 ? 0 : 2;
}
