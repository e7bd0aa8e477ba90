// Another program reading the record: opens the file named by its argument for reading, as the
// C library's fopen does (sharing reading and writing), says "held" on standard output, and
// keeps it open until its standard input ends. Status 1 when the file cannot be opened.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    std::fclose(file);
    return 0;
}
