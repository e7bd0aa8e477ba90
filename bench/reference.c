/* The floor for a run of dovrin with no arguments: the same observable work, as plainly as C
   allows. Not part of the product; bench/run measures both. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int colors = 0;

static void put(int fd, const char* colored, const char* plain) {
    const char* text = colors ? colored : plain;
    write(fd, text, strlen(text));
}

int main(void) {
    int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        tty = 2;
    }
    const char* term = getenv("TERM");
    const char* no_color = getenv("NO_COLOR");
    colors = isatty(tty) && !(term && strcmp(term, "dumb") == 0) && !(no_color && *no_color);

    put(tty,
        "\033[96mDOVRIN.EXE v2.0\033[93m - Copyright (C) the dovrin developers.\r\n"
        "\033[95mCreates a clone of PostLink's LASTTIME.TXT file.\r\n",
        "DOVRIN.EXE v2.0 - Copyright (C) the dovrin developers.\r\n"
        "Creates a clone of PostLink's LASTTIME.TXT file.\r\n");

    int fd = open("LASTTIME.TXT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    char record[80] = "Last successful transfer with hub : ";
    strftime(record + 36, sizeof record - 36, "%a %b %d %H:%M:%S %Y\r\n\r\n", &local);
    int ok = fd >= 0 && write(fd, record, 64) == 64;
    ok = fd >= 0 && fsync(fd) == 0 && close(fd) == 0 && ok;
    if (!ok) {
        return 1;
    }

    put(tty, "\033[92mSuccessful!\r\n\033[0m", "Successful!\r\n");
    return 0;
}
