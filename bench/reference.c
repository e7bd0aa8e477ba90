/* The floor for a run of dovrin with no arguments: the same observable work, as plainly as C
   allows. Not part of the product; bench/run measures both. */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int terminal = 0;
static int colors = 0;

/* Messages go to standard error: coloured where it is a terminal that takes them, CR LF on a
   terminal, LF elsewhere. */
static void put(const char* colored, const char* crlf, const char* lf) {
    const char* text = colors ? colored : terminal ? crlf : lf;
    write(2, text, strlen(text));
}

int main(void) {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    const char* term = getenv("TERM");
    const char* no_color = getenv("NO_COLOR");
    terminal = isatty(2);
    colors = terminal && !(term && strcmp(term, "dumb") == 0) && !(no_color && *no_color);

    put("\033[96mDOVRIN.EXE v2.0\033[93m - Copyright (C) the dovrin developers.\r\n"
        "\033[95mCreates a clone of PostLink's LASTTIME.TXT file.\r\n",
        "DOVRIN.EXE v2.0 - Copyright (C) the dovrin developers.\r\n"
        "Creates a clone of PostLink's LASTTIME.TXT file.\r\n",
        "DOVRIN.EXE v2.0 - Copyright (C) the dovrin developers.\n"
        "Creates a clone of PostLink's LASTTIME.TXT file.\n");

    /* The clock is read and shown before the file is touched. */
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    char record[80] = "Last successful transfer with hub : ";
    int ok =
        localtime_r(&now.tv_sec, &local) != NULL &&
        strftime(record + 36, sizeof record - 36, "%a %b %d %H:%M:%S %Y\r\n\r\n", &local) == 28;

    int fd = -1;
    if (ok) {
        fd = open("LASTTIME.TXT", O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    }
    /* The file opened has one name, the one given, looked at again after the open; and it is
       not standard error. */
    struct stat opened, named, error;
    ok = fd >= 0 && fstat(fd, &opened) == 0 && opened.st_nlink <= 1 &&
         fstatat(AT_FDCWD, "LASTTIME.TXT", &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && named.st_nlink <= 1 &&
         (terminal || fd == 2 || fstat(2, &error) != 0 || error.st_dev != opened.st_dev ||
          error.st_ino != opened.st_ino);
    struct rlimit limit;
    ok = ok &&
         !(getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           limit.rlim_cur < 64) &&
         write(fd, record, 64) == 64 && (opened.st_size <= 64 || ftruncate(fd, 64) == 0);
    ok = fd >= 0 && fsync(fd) == 0 && close(fd) == 0 && ok;
    if (!ok) {
        put("\033[5;91mUnable to write LASTTIME.TXT!\r\n\033[0m\r\n\a",
            "Unable to write LASTTIME.TXT!\r\n\r\n\a", "Unable to write LASTTIME.TXT!\n\n");
        return 1;
    }

    put("\033[92mSuccessful!\r\n\033[0m", "Successful!\r\n", "Successful!\n");
    return 0;
}
