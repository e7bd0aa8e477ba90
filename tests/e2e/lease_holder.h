// A process of the test's own that holds a read lease on a file, as a file server's
// opportunistic lock does, for the tests of the record's open.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// What a process of the test's own does with the read lease it holds on the record, as a file
// server's opportunistic lock, once the kernel tells it (SIGIO) that someone opens it to write.
enum class Holder {
    LetsGo,
    NeverLetsGo,                // until the kernel breaks the lease
    PutsAFifoInTheRecordsPlace, // then lets go
};

// The holder, ended and reaped at the end of the test whatever happened.
struct LeaseHolder {
    int pid = -1;
    int report = -1;   // the holder's news: the lease's errno (0 when taken), then 't' once told
    std::string error; // why no lease is held

    LeaseHolder(const std::string& file, Holder how) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            error = std::string("pipe2: ") + std::strerror(errno);
            return;
        }
        pid = fork();
        if (pid == 0) {
            sigset_t io;
            sigemptyset(&io);
            sigaddset(&io, SIGIO);
            sigprocmask(SIG_BLOCK, &io, nullptr);
            const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            const int taken = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 0 : errno;
            [[maybe_unused]] ssize_t ignored = write(ends[1], &taken, sizeof taken);
            int signal = 0;
            if (taken != 0 || sigwait(&io, &signal) != 0) {
                _exit(1);
            }
            if (how == Holder::PutsAFifoInTheRecordsPlace) {
                const std::string fifo = file + ".fifo";
                if (mkfifo(fifo.c_str(), 0644) != 0 || rename(fifo.c_str(), file.c_str()) != 0) {
                    _exit(1);
                }
            }
            if (how != Holder::NeverLetsGo) {
                fcntl(fd, F_SETLEASE, F_UNLCK);
            }
            ignored = write(ends[1], "t", 1);
            for (;;) {
                pause();
            }
        }
        close(ends[1]);
        report = ends[0];
        int taken = -1;
        if (pid < 0) {
            error = std::string("fork: ") + std::strerror(errno);
        } else if (!Readable(5) || read(report, &taken, sizeof taken) != sizeof taken) {
            error = "the holder did not say whether it holds the lease";
        } else if (taken != 0) {
            error = std::string("F_SETLEASE: ") + std::strerror(taken);
        }
    }
    ~LeaseHolder() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (report >= 0) {
            close(report);
        }
    }
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    bool Readable(int seconds) const {
        pollfd ready{report, POLLIN, 0};
        return poll(&ready, 1, seconds * 1000) == 1;
    }
    // Whether the holder was told to let go, and did what it does then. Its word comes after it
    // let go, so the run may have ended before it is written: waited for, a little.
    bool Told() const {
        char told = 0;
        return Readable(10) && read(report, &told, 1) == 1 && told == 't';
    }
};
