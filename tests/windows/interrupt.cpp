// Ctrl-C and Ctrl-Break at random moments of runs of dovrin.exe, in the console this program
// shares with them (under wine: `script -qec "wine interrupt.exe ..." /dev/null`).
// interrupt.exe DOVRIN.EXE OLD RUNS REPORT [WAIT]: before each run, OLD (a 64-byte record) is
// copied to LASTTIME.TXT, the console is set to write in one of a few attributes, and the run is
// started. Every other run is sent the event at a moment drawn evenly from its start to 1.2 times
// what a run takes here, so that every step of the run is reached, its start too; the others
// once its banner has shown, from then to the end of what the rest of a run takes, where the
// record is written. An interrupted run must end, within WAIT milliseconds (60 000 when not
// given), with STATUS_CONTROL_C_EXIT, never 0; it leaves the old record or a whole new one, and
// the console writing in the attribute it found. Only an event that arrives tests anything: this
// program's own handler counts those that reach it, and Ctrl-Break, which wine never delivers,
// takes turns with Ctrl-C only where one sent before the runs reached it. Writes the outcomes to
// REPORT (the console has its own rendering); status 1 when any run broke a rule or did not
// end (it is then ended from here), or when no Ctrl-C ended a run both before and after the
// record was written.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// Of each event, how many reached this program.
std::atomic<int> Received[2] = {0, 0};

// This program's own handler counts the events it sends and ignores them; without one they
// would end it.
BOOL WINAPI Count(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        ++Received[event];
    }
    return TRUE;
}

// Whether `event`, sent to this program alone, reaches it within a second.
bool Delivered(DWORD event) {
    const int before = Received[event];
    GenerateConsoleCtrlEvent(event, 0);
    for (int waited = 0; waited < 100 && Received[event] == before; ++waited) {
        Sleep(10);
    }
    return Received[event] != before;
}

double Now() {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string ReadWhole(const char* name) {
    std::string content;
    if (std::FILE* file = std::fopen(name, "rb")) {
        char buffer[256];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            content.append(buffer, got);
        }
        std::fclose(file);
    }
    return content;
}

HANDLE Console = INVALID_HANDLE_VALUE;

// The attribute text is written in, and that of the cell under the cursor, which a run takes
// for its start and puts back.
WORD Attribute() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return GetConsoleScreenBufferInfo(Console, &info) != 0 ? info.wAttributes : 0xFFFF;
}

WORD CellAttribute() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    WORD cell = 0xFFFF;
    DWORD read = 0;
    if (GetConsoleScreenBufferInfo(Console, &info) == 0 ||
        ReadConsoleOutputAttribute(Console, &cell, 1, info.dwCursorPosition, &read) == 0) {
        return 0xFFFF;
    }
    return cell;
}

// Where the next character goes: it moves once the run's banner shows.
COORD Cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(Console, &info);
    return info.dwCursorPosition;
}

// Starts that needed another try: under load wine now and then refuses a call for a moment.
int Retries = 0;
DWORD RetryError = 0;

// Calls `call` until it succeeds, five times at the most; the last error where it never did.
template <typename Call>
DWORD Tried(Call call) {
    for (int tries = 0;; ++tries) {
        if (call()) {
            return 0;
        }
        const DWORD error = GetLastError();
        if (tries == 4) {
            return error == 0 ? ERROR_GEN_FAILURE : error;
        }
        ++Retries;
        RetryError = error;
        Sleep(200);
    }
}

struct Run {
    bool started = false;
    const char* refused = ""; // the call that could not start it
    DWORD error = 0;
    DWORD status = 0;
    double took = 0;   // milliseconds from the start to the end
    double banner = 0; // milliseconds from the banner to the end
    bool bannerSeen = false;
    bool ended = true; // false when the process was still there after the wait
};

// One run over the old record, sent `event` `delay` milliseconds after its start or after its
// banner showed (none when `delay` is negative).
Run RunOnce(const std::string& command, const char* old, double delay, bool afterBanner,
            DWORD event, DWORD wait) {
    Run run;
    run.error = Tried([&] { return CopyFileA(old, "LASTTIME.TXT", FALSE) != 0; });
    if (run.error != 0) {
        run.refused = "CopyFile";
        return run;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const COORD before = Cursor();
    double start = Now();
    run.error = Tried([&] {
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process) != 0;
    });
    if (run.error != 0) {
        run.refused = "CreateProcess";
        return run;
    }
    run.started = true;
    double shown = 0;
    if (afterBanner || delay < 0) {
        // The banner is the first thing the run writes. The cursor is looked at once more after
        // the run has ended: a quick run may end between two looks.
        for (bool ended = false; !ended;) {
            ended = WaitForSingleObject(process.hProcess, 0) != WAIT_TIMEOUT;
            const COORD now = Cursor();
            if (now.X != before.X || now.Y != before.Y) {
                shown = Now();
                run.bannerSeen = true;
                break;
            }
        }
        if (afterBanner) {
            start = shown;
        }
    }
    if (delay >= 0 && (!afterBanner || run.bannerSeen)) {
        while (Now() - start < delay) {
        }
        GenerateConsoleCtrlEvent(event, 0);
    }
    run.ended = WaitForSingleObject(process.hProcess, wait) == WAIT_OBJECT_0;
    const double end = Now();
    if (!run.ended) {
        // A failure, but ended here, so that the next run has the record to itself and no
        // process outlives the test.
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    run.took = end - start;
    run.banner = run.bannerSeen ? end - shown : 0;
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        return 2;
    }
    std::FILE* report = std::fopen(argv[4], "w");
    if (report == nullptr) {
        return 2;
    }
    SetConsoleCtrlHandler(Count, TRUE);
    const std::string command = std::string("\"") + argv[1] + "\"";
    const char* oldName = argv[2];
    const int runs = std::atoi(argv[3]);
    const DWORD wait = argc == 6 ? static_cast<DWORD>(std::atoi(argv[5])) : 60000;
    const std::string old = ReadWhole(oldName);
    Console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old.size() != 64 || Console == INVALID_HANDLE_VALUE) {
        std::fprintf(report, "the old record (%u bytes) or the console is missing\n",
                     static_cast<unsigned>(old.size()));
        return 2;
    }

    // How long a run takes here, undisturbed, and the rest of it once its banner has shown.
    std::vector<double> took;
    std::vector<double> rest;
    for (int i = 0; i < 7; ++i) {
        const Run run = RunOnce(command, oldName, -1, false, 0, wait);
        if (!run.started || run.status != 0 || !run.bannerSeen) {
            std::fprintf(report, "an undisturbed run ended with 0x%08lX, its banner %s\n",
                         run.status, run.bannerSeen ? "seen" : "not seen");
            return 1;
        }
        took.push_back(run.took);
        rest.push_back(run.banner);
    }
    const double typical = Median(took);
    const double afterBanner = Median(rest);

    // wine delivers Ctrl-C but never Ctrl-Break from GenerateConsoleCtrlEvent: sent to runs, an
    // event that never arrives would count as a run that had finished.
    const bool breakArrives = Delivered(CTRL_BREAK_EVENT);
    const DWORD events[2] = {CTRL_C_EVENT, CTRL_BREAK_EVENT};
    const char* const names[2] = {"Ctrl-C", "Ctrl-Break"};
    struct Tally {
        int sent = 0, keptOld = 0, wroteNew = 0, finished = 0;
    } tallies[2];
    const int receivedBefore[2] = {Received[0], Received[1]};

    unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    auto fraction = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (seed % 10000) / 10000.0;
    };
    const std::string prefix = old.substr(0, 36); // "Last successful transfer with hub : "
    // What the shell writes in: the default, a light theme, and one whose high bits are set.
    const WORD starts[] = {0x07, 0xF0, 0x9E};
    const WORD cell = CellAttribute();
    int coloured = 0, broken = 0, stuck = 0;
    for (int i = 0; i < runs; ++i) {
        const bool fromBanner = i % 2 == 1;
        const double delay = fromBanner ? afterBanner * fraction() : 1.2 * typical * fraction();
        const int kind = breakArrives && i % 4 >= 2 ? 1 : 0;
        const WORD start = starts[(i / 2) % 3];
        SetConsoleTextAttribute(Console, start);
        const Run run = RunOnce(command, oldName, delay, fromBanner, events[kind], wait);
        const std::string record = ReadWhole("LASTTIME.TXT");
        const bool isOld = record == old;
        const bool isNew = !isOld && record.size() == 64 && record.compare(0, 36, prefix) == 0 &&
                           record.compare(60, 4, "\r\n\r\n") == 0;
        const char* wrong = nullptr;
        char refused[64];
        if (!run.started) {
            std::snprintf(refused, sizeof refused, "could not be started (%s: error %lu)",
                          run.refused, run.error);
            wrong = refused;
        } else if (!run.ended) {
            // Its status says nothing: the process had not ended.
            ++stuck;
            wrong = isOld || isNew ? "did not end (its record whole)"
                                   : "did not end, and left neither record";
        } else if (run.status == 0 && !isNew) {
            wrong = "ended with 0 without the new record";
        } else if (run.status != 0 && run.status != STATUS_CONTROL_C_EXIT) {
            wrong = "ended with a status that is neither 0 nor STATUS_CONTROL_C_EXIT";
        } else if (!isOld && !isNew) {
            wrong = "left neither record";
        }
        const char* from = fromBanner ? "its banner" : "its start";
        Tally& tally = tallies[kind];
        ++tally.sent;
        if (wrong != nullptr) {
            if (++broken <= 5) {
                std::fprintf(report,
                             "FAILED: a run sent %s %.1f ms after %s %s: status 0x%08lX, "
                             "%u bytes, ended %.0f ms after it started\n",
                             names[kind], delay, from, wrong, run.status,
                             static_cast<unsigned>(record.size()), run.took);
            }
        } else if (run.status == 0) {
            ++tally.finished;
        } else {
            ++(isOld ? tally.keptOld : tally.wroteNew);
        }
        // A run that had to be ended from here is not asked for its colours.
        if (Attribute() != start && run.ended) {
            if (++coloured <= 5) {
                std::fprintf(report,
                             "FAILED: a run sent %s %.1f ms after %s left the attribute %04X, "
                             "not %04X\n",
                             names[kind], delay, from, Attribute(), start);
            }
        }
    }
    SetConsoleTextAttribute(Console, cell);
    Sleep(200); // the last event's handler runs on a thread of its own
    std::fprintf(report,
                 "%d runs, half sent the event 0-%.0f ms after their start (a run takes %.0f ms), "
                 "half 0-%.1f ms after their banner (the rest of a run); %d broke a rule, %d "
                 "left a colour, %d had not ended after %lu ms\n",
                 runs, typical * 1.2, typical, afterBanner, broken, coloured, stuck, wait);
    if (Retries > 0) {
        std::fprintf(report, "%d starts needed another try (the last refused with error %lu)\n",
                     Retries, RetryError);
    }
    for (int kind = 0; kind < 2; ++kind) {
        const Tally& tally = tallies[kind];
        const int got = Received[kind] - receivedBefore[kind];
        if (kind == 1 && !breakArrives) {
            std::fprintf(report,
                         "Ctrl-Break: not delivered here (one sent to this program alone never "
                         "reached it), so not tested\n");
            continue;
        }
        std::fprintf(report,
                     "%s: %d sent, %d reached this program; %d ended a run with "
                     "STATUS_CONTROL_C_EXIT keeping the old record, %d after writing the new "
                     "one; %d runs had finished with 0\n",
                     names[kind], tally.sent, got, tally.keptOld, tally.wroteNew, tally.finished);
    }
    // Ctrl-C ended runs on both sides of the write, or nothing was shown.
    const bool shown = tallies[0].keptOld > 0 && tallies[0].wroteNew > 0;
    if (!shown) {
        std::fprintf(report, "FAILED: Ctrl-C did not end runs both before and after the record\n");
    }
    std::fclose(report);
    return broken == 0 && coloured == 0 && shown ? 0 : 1;
}
