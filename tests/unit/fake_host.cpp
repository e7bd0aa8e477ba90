/*
 * Implements the host calls in memory, so that tests can choose what the host reports and inspect
 * what the run sent. One shared FakeHost holds both the settings a test makes and the record of
 * calls, writes and file contents. A test resets it first, then sets its fields, runs the code and
 * reads the record, since state otherwise carries over from the test before. Ending the process is
 * an exception here, which RunToEnd turns back into a status.
 */
#include "fake_host.h"

#include <cstdio>

FakeHost& Fake() {
    static FakeHost host;
    return host;
}

void ResetFake() {
    Fake() = FakeHost{};
}

std::vector<std::string> FileCalls() {
    std::vector<std::string> calls = Fake().calls;
    // Clock reads stay in the list beside the file calls, so their order relative to each other
    // can be checked.
    std::erase_if(
        calls, [](const std::string& c) { return c == "console" || c == "tail" || c == "output"; });
    return calls;
}

// Gives -1 when the step returns without ending the run; exceptions other than EndOfRun pass
// through.
int RunToEnd(const std::function<void()>& step) {
    try {
        step();
    } catch (const EndOfRun& end) {
        return end.status;
    }
    return -1;
}

HostClockReading Reading(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                         std::uint16_t dayOfWeek, std::uint16_t hour, std::uint16_t minute,
                         std::uint16_t second, std::uint16_t hundredths) {
    return {year, month, day, dayOfWeek, hour, minute, second, hundredths};
}

void HostStart(int /*argc*/, char** /*argv*/) {}

HostTail HostCommandTail() {
    Fake().calls.emplace_back("tail");
    return {Fake().tail, Fake().tailHostSplit, Fake().tailMayBeCut, Fake().tailLongOptions};
}

char HostPathSeparator() {
    return Fake().pathSeparator;
}

bool HostWriteOutput(const char* bytes, std::size_t size) {
    Fake().calls.emplace_back("output");
    if (Fake().outputFails) {
        return false;
    }
    Fake().output.append(bytes, size);
    return true;
}

bool HostReadClock(HostClockReading* reading) {
    FakeHost& host = Fake();
    host.calls.emplace_back("clock");
    const std::size_t index = host.clockReads++;
    // Once the readings run out the last one repeats: with two set, a third call has index 2 and
    // gets readings[1].
    if (host.readings.empty()) {
        *reading = Reading(1992, 3, 3, 2, 9, 5, 7, 42);
    } else {
        *reading = host.readings[index < host.readings.size() ? index : host.readings.size() - 1];
    }
    return !host.clockFails;
}

bool HostCreateFile(const char* path, HostFile* file) {
    FakeHost& host = Fake();
    host.calls.push_back("create " + std::string(path));
    if (host.fault == FileFault::Create) {
        return false;
    }
    host.fileOpen = true; // written over, not emptied
    file->handle = 3;
    return true;
}

bool HostWriteFile(HostFile /*file*/, const char* bytes, std::size_t size) {
    FakeHost& host = Fake();
    host.calls.push_back("write " + std::to_string(size));
    if (host.fault == FileFault::Write) {
        return false;
    }
    // A short write of 7 bytes stores 3 and reports failure.
    const std::size_t stored = host.fault == FileFault::ShortWrite ? size / 2 : size;
    host.file.replace(0, stored, bytes, stored); // over the start of what was there
    return stored == size;
}

bool HostCutFile(HostFile /*file*/, std::size_t size) {
    FakeHost& host = Fake();
    host.calls.push_back("cut " + std::to_string(size));
    if (host.fault == FileFault::Cut) {
        return false;
    }
    // The smaller size is taken because resize would otherwise lengthen the file with zero bytes.
    host.file.resize(size < host.file.size() ? size : host.file.size());
    return true;
}

bool HostCloseFile(HostFile /*file*/) {
    FakeHost& host = Fake();
    host.calls.emplace_back("close");
    host.fileOpen = false;
    return host.fault != FileFault::Close;
}

HostConsole HostOpenConsole() {
    return Fake().console;
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    Fake().calls.emplace_back("console");
    Fake().consoleWrites.emplace_back(bytes, size);
    // Kept per write, so a test can tell a colour set before the write from one set after it.
    Fake().resumeAtWrite.push_back(Fake().resumeColor);
    Fake().screen.append(bytes, size);
}

void HostSetConsoleAttribute(std::uint8_t attribute) {
    char marker[8];
    std::snprintf(marker, sizeof marker, "{%02X}", attribute);
    // The marker joins the screen text but not consoleWrites, which shows where the change fell
    // among the characters.
    Fake().screen += marker;
    Fake().attributes.push_back(attribute);
}

void HostSetInterruptReset(std::string_view /*reset*/) {} // no signal reaches a unit test

void HostSetResumeColor(std::string_view sequence) {
    Fake().resumeColor = sequence;
}

void HostEndProcess(int status) {
    throw EndOfRun{status};
}
