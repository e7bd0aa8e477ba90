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

/* The terminal's signals */
#include <errno.h>
#include <sys/select.h>
#include <termios.h>

static int terminal = 0;
static int colors = 0;

/* Where colours go to a terminal, a signal that would end or stop the run gives the terminal
   its own colours back first, while it may show one of the run's, then ends or stops the run by
   itself; in the foreground again after a stop, the run shows its colour again. A terminal held
   by Ctrl-S is not waited on: the handlers write to a non-blocking description of their own. */
static const char reset[] = "\033[0m";
static const char* volatile resume = "";    /* what the terminal shows once the last write is out */
static volatile sig_atomic_t shown = 0;     /* the terminal shows a colour of the run's */
static volatile sig_atomic_t under_way = 0; /* a write with a colour has begun */
static volatile sig_atomic_t stops_on_output = 0; /* SIGTTOU stops a background write */
static int own = -1;                              /* the terminal, non-blocking */
static sigset_t ttou;
static struct sigaction end_action, stop_action[3];
static const int stopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};
static const int ending[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                             SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU,
                             SIGVTALRM, SIGPROF, SIGSYS,  SIGSTKFLT, SIGIO,   SIGPWR};

static int send_now(const char* bytes) {
    size_t size = strlen(bytes);
    fd_set writable;
    struct timeval now = {0, 0};
    if (size == 0) {
        return 0;
    }
    if (own >= 0) {
        return write(own, bytes, size) == (ssize_t)size;
    }
    FD_ZERO(&writable);
    FD_SET(2, &writable);
    return select(3, NULL, &writable, NULL, &now) == 1 && write(2, bytes, size) == (ssize_t)size;
}

/* A write under way has not gone out when job control holds it back. */
static int held_back(void) {
    struct termios mode;
    pid_t foreground = tcgetpgrp(2);
    return stops_on_output && foreground >= 0 && foreground != getpgrp() &&
           tcgetattr(2, &mode) == 0 && (mode.c_lflag & TOSTOP);
}

static int send_reset(void) {
    sigset_t was;
    int sent = 0;
    if (shown || (under_way && !held_back())) {
        sigprocmask(SIG_BLOCK, &ttou, &was);
        sent = send_now(reset);
        sigprocmask(SIG_SETMASK, &was, NULL);
    }
    return sent;
}

static void on_end(int sig) {
    int saved = errno;
    send_reset();
    raise(sig);
    errno = saved;
}

static void on_stop(int sig) {
    int saved = errno;
    int sent = send_reset();
    int i = 0;
    raise(sig);
    while (stopping[i] != sig) {
        i++;
    }
    sigaction(sig, &stop_action[i], NULL);
    if (sent) {
        shown = tcgetpgrp(2) == getpgrp() && send_now(resume);
        under_way = 0;
    }
    errno = saved;
}

/* Every caught signal but `except`: blocked while a handler runs. */
static void add_caught(sigset_t* set, int except) {
    size_t i;
    int sig;
    for (i = 0; i < sizeof ending / sizeof ending[0]; i++) {
        sigaddset(set, ending[i]);
    }
    for (sig = SIGRTMIN; sig <= SIGRTMAX; sig++) {
        sigaddset(set, sig);
    }
    for (i = 0; i < 3; i++) {
        if (stopping[i] != except) {
            sigaddset(set, stopping[i]);
        }
    }
}

/* Only a signal left at its default is caught. */
static int catch (int sig, const struct sigaction* action) {
    struct sigaction old;
    return sigaction(sig, NULL, &old) == 0 && old.sa_handler == SIG_DFL &&
           sigaction(sig, action, NULL) == 0;
}

static void catch_signals(void) {
    sigset_t blocked;
    size_t i;
    int sig, spare;
    own = open("/proc/self/fd/2", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0 && tcgetpgrp(2) >= 0) { /* another user's, but the controlling terminal */
        own = open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    spare = own >= 0 ? open("/", O_RDONLY | O_CLOEXEC) : -1;
    if (spare >= 0) {
        close(spare);
    } else if (own >= 0) {
        close(own);
        own = -1;
    }
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    end_action.sa_handler = on_end;
    end_action.sa_flags = SA_RESETHAND;
    sigemptyset(&end_action.sa_mask);
    add_caught(&end_action.sa_mask, 0);
    for (i = 0; i < 3; i++) {
        stop_action[i].sa_handler = on_stop;
        stop_action[i].sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
        sigemptyset(&stop_action[i].sa_mask);
        add_caught(&stop_action[i].sa_mask, stopping[i]);
    }
    for (i = 0; i < sizeof ending / sizeof ending[0]; i++) {
        catch (ending[i], &end_action);
    }
    for (sig = SIGRTMIN; sig <= SIGRTMAX; sig++) {
        catch (sig, &end_action);
    }
    for (i = 0; i < 3; i++) {
        int caught = catch (stopping[i], &stop_action[i]);
        if (stopping[i] == SIGTTOU) {
            stops_on_output = caught && sigprocmask(SIG_BLOCK, NULL, &blocked) == 0 &&
                              !sigismember(&blocked, SIGTTOU);
        }
    }
}

/* Messages go to standard error: coloured where it is a terminal that takes them, CR LF on a
   terminal, LF elsewhere. A held terminal that another program left non-blocking is waited
   for. `shown_after` is what the terminal shows once the coloured text is out. */
static void put(const char* colored, const char* crlf, const char* lf, const char* shown_after) {
    const char* text = colors ? colored : terminal ? crlf : lf;
    size_t size = strlen(text);
    if (colors) {
        resume = shown_after;
        under_way = 1;
    }
    while (size > 0) {
        ssize_t written = write(2, text, size);
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(2, &writable);
            if (select(3, NULL, &writable, NULL, NULL) == 1 || errno == EINTR) {
                continue;
            }
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        text += written;
        size -= (size_t)written;
    }
    if (colors) {
        shown = shown || under_way ? *shown_after != 0 : 0;
        under_way = 0;
    }
}

int main(void) {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    const char* term = getenv("TERM");
    const char* no_color = getenv("NO_COLOR");
    terminal = isatty(2);
    colors = terminal && !(term && strcmp(term, "dumb") == 0) && !(no_color && *no_color);
    if (colors) {
        catch_signals();
    }

    put("\033[96mDOVRIN.EXE v2.0\033[93m - Copyright (C) the dovrin developers.\r\n"
        "\033[95mCreates a clone of PostLink's LASTTIME.TXT file.\r\n",
        "DOVRIN.EXE v2.0 - Copyright (C) the dovrin developers.\r\n"
        "Creates a clone of PostLink's LASTTIME.TXT file.\r\n",
        "DOVRIN.EXE v2.0 - Copyright (C) the dovrin developers.\n"
        "Creates a clone of PostLink's LASTTIME.TXT file.\n",
        "\033[95m");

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
            "Unable to write LASTTIME.TXT!\r\n\r\n\a", "Unable to write LASTTIME.TXT!\n\n", "");
        return 1;
    }

    put("\033[92mSuccessful!\r\n\033[0m", "Successful!\r\n", "Successful!\n", "");
    return 0;
}
