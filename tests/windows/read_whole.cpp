// A reader that polls the record as fast as it can while runs go on, reading the whole file
// each time, NULs and all, from offset 0 through a handle it keeps open.
// read_whole.exe FILE STOP: reads FILE until a file named STOP appears, then prints how many
// reads it made and how many found anything but a record: 64 bytes that begin with the text the
// first read found (the first 36 bytes, which every record shares), end in CR LF CR LF and hold
// no NUL. The first of those is shown. Status 1 when any read found one, 2 when FILE cannot be
// opened or holds no record at the start.
#include <cstdio>
#include <cstring>

#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const HANDLE file =
        CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 2;
    }
    char start[256];
    OVERLAPPED origin{};
    DWORD startSize = 0;
    if (ReadFile(file, start, sizeof start, &startSize, &origin) == 0 || startSize != 64) {
        return 2;
    }
    std::puts("reading");
    std::fflush(stdout);
    long long reads = 0;
    long long other = 0;
    char first[256];
    DWORD firstSize = 0;
    for (long long i = 0;; ++i) {
        if (i % 256 == 0 && GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) {
            break;
        }
        char buffer[256];
        OVERLAPPED at{}; // offset 0
        DWORD got = 0;
        if (ReadFile(file, buffer, sizeof buffer, &got, &at) == 0 &&
            GetLastError() != ERROR_HANDLE_EOF) {
            got = 0;
        }
        ++reads;
        const bool whole = got == 64 && std::memcmp(buffer, start, 36) == 0 &&
                           std::memchr(buffer, '\0', got) == nullptr &&
                           std::memcmp(buffer + 60, "\r\n\r\n", 4) == 0;
        if (!whole && other++ == 0) {
            firstSize = got;
            std::memcpy(first, buffer, got);
        }
    }
    CloseHandle(file);
    std::printf("%lld reads, %lld found other than the 64 bytes\n", reads, other);
    if (other > 0) {
        std::printf("the first: %lu bytes:", firstSize);
        for (DWORD i = 0; i < firstSize; ++i) {
            std::printf(" %02X", static_cast<unsigned char>(first[i]));
        }
        std::printf("\n");
    }
    return other > 0 ? 1 : 0;
}
