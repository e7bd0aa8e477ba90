// A console with a theme of its own through one run, read back cell by cell:
//   console_cells ATTRIBUTE REPORT PROGRAM [ARGUMENT...]
// fills the console's screen buffer with blanks in ATTRIBUTE (hex, as `color` takes it, up to
// four digits), puts the cursor at the top left and makes ATTRIBUTE the one written in, runs
// PROGRAM on that console, then writes REPORT: "status N", "attribute XXXX" (what the console
// writes in after the run), and for each row from the top to the cursor's, the row's attributes
// as four hex digits a cell, a blank, and its characters. Status 2 when the console cannot be
// set up or read, 3 when PROGRAM does not start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

// The program's command line: its name quoted, then the arguments as they are, since the
// program splits its line at blanks and takes quotes as part of a name.
std::string CommandLine(int argc, char** argv) {
    std::string line = "\"";
    line += argv[3];
    line += '"';
    for (int i = 4; i < argc; ++i) {
        line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    const auto attribute = static_cast<WORD>(std::strtoul(argv[1], nullptr, 16));
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(console, &info) == 0) {
        return 2;
    }
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    if (FillConsoleOutputCharacterA(console, ' ', cells, COORD{0, 0}, &done) == 0 ||
        FillConsoleOutputAttribute(console, attribute, cells, COORD{0, 0}, &done) == 0 ||
        SetConsoleCursorPosition(console, COORD{0, 0}) == 0 ||
        SetConsoleTextAttribute(console, attribute) == 0) {
        return 2;
    }

    std::string line = CommandLine(argc, argv);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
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
    std::FILE* report = std::fopen(argv[2], "wb");
    if (report == nullptr) {
        return 2;
    }
    std::fprintf(report, "status %lu\nattribute %04X\n", static_cast<unsigned long>(status),
                 info.wAttributes);
    const SHORT width = info.dwSize.X;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::string characters(static_cast<std::size_t>(width), ' ');
        std::basic_string<WORD> attributes(static_cast<std::size_t>(width), 0);
        DWORD read = 0;
        if (ReadConsoleOutputCharacterA(console, characters.data(), static_cast<DWORD>(width),
                                        COORD{0, row}, &read) == 0 ||
            ReadConsoleOutputAttribute(console, attributes.data(), static_cast<DWORD>(width),
                                       COORD{0, row}, &read) == 0) {
            std::fclose(report);
            return 2;
        }
        for (const WORD cell : attributes) {
            std::fprintf(report, "%04X", cell);
        }
        std::fprintf(report, " %s\n", characters.c_str());
    }
    return std::fclose(report) == 0 ? 0 : 2;
}
