// The record is never empty, measured: DOSBox mounts a host directory as C:, so every write
// DOS makes there shows at once on the host, while a batch file runs DOVRIN.EXE over an
// existing record some hundreds of times and a reader here reads the record as fast as it can.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Runs = 400;

struct Counts {
    long reads = 0;
    long missing = 0; // no file at all
    long empty = 0;
    long shortReads = 0; // 1 to 63 bytes
    long longReads = 0;  // more than 64
    long other = 0;      // 64 bytes that are no record
};

// A whole record, in its 64 bytes: the old one or one of the runs'.
bool IsRecord(const std::string& text) {
    return text.size() == 64 && text.starts_with(RecordStart()) && text.ends_with("\r\n\r\n");
}

void Read(const std::string& path, Counts& counts) {
    const int fd = open(path.c_str(), O_RDONLY);
    ++counts.reads;
    if (fd < 0) {
        ++counts.missing;
        return;
    }
    char buffer[256];
    std::size_t size = 0;
    for (ssize_t got = 0; size < sizeof buffer; size += static_cast<std::size_t>(got)) {
        got = read(fd, buffer + size, sizeof buffer - size);
        if (got <= 0) {
            break;
        }
    }
    close(fd);
    if (size == 0) {
        ++counts.empty;
    } else if (size < 64) {
        ++counts.shortReads;
    } else if (size > 64) {
        ++counts.longReads;
    } else if (!IsRecord(std::string(buffer, size))) {
        ++counts.other;
    }
}

// The runs take a few seconds; a DOSBox still running after this has hung.
constexpr int DosBoxSeconds = 60;

TEST(NeverEmpty, AReaderNeverFindsTheRecordEmptyOrShort) {
    TempDir temp;
    const fs::path drive = fs::path(temp.path) / "C";
    fs::create_directories(drive);
    fs::copy_file(fs::path(DOVRIN_DOS_BUILD) / "DOVRIN.EXE", drive / "DOVRIN.EXE");
    const std::string record = (drive / "LASTTIME.TXT").string();
    WriteFile(record, Record1992());
    std::string batch = "@ECHO OFF\r\n";
    for (int run = 0; run < Runs; ++run) {
        batch += "DOVRIN.EXE\r\n";
    }
    WriteFile((drive / "RUN.BAT").string(), batch);

    std::atomic<bool> done = false;
    Counts counts;
    std::thread reader([&] {
        while (!done) {
            Read(record, counts);
        }
    });
    const std::string command =
        "cd " + temp.path + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
        std::to_string(DosBoxSeconds) +
        " " DOVRIN_DOSBOX " -conf " DOVRIN_DOSBOX_CONF " -c 'mount c " + drive.string() +
        "' -c 'c:' -c 'call RUN.BAT' -c 'exit' >dosbox.log 2>&1";
    const int status = std::system(command.c_str());
    done = true;
    reader.join();
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 124)
        << "timed out: DOSBox was ended after " << DosBoxSeconds << " s\n"
        << ReadFile(temp.path + "/dosbox.log");
    ASSERT_EQ(status, 0) << ReadFile(temp.path + "/dosbox.log");

    std::cout << Runs << " runs; " << counts.reads << " reads: " << counts.empty << " empty, "
              << counts.shortReads << " short, " << counts.missing << " missing, "
              << counts.longReads << " long, " << counts.other << " not a record\n";
    // Enough reads to have met the runs in every step of their writing.
    EXPECT_GE(counts.reads, 10L * Runs);
    EXPECT_EQ(counts.empty, 0);
    EXPECT_EQ(counts.shortReads, 0);
    EXPECT_EQ(counts.missing, 0);
    EXPECT_EQ(counts.longReads, 0);
    // The runs wrote it: DOSBox's clock is the host's, not 1992.
    EXPECT_TRUE(IsRecord(ReadFile(record)));
    EXPECT_NE(ReadFile(record), Record1992());
}

} // namespace
