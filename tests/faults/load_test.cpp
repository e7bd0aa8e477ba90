// Many runs at once over an existing record: every run succeeds, and the file, whenever it is
// read, is 64 bytes: never absent, empty or short. At rest it is exactly one run's record. A read
// that overlaps a write may see bytes of both records (Linux does not serialise a buffered read
// with a write to the same page); such reads are counted, not failed, as no rewrite in place can
// prevent them.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Workers = 16;
constexpr int Runs = 400;

const std::string Old = Record1992();

// One read of the whole file, as a reader polling it would do it; empty when it cannot be opened.
std::string ReadOnce(const std::string& path) {
    std::string content;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return content;
    }
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return content;
}

TEST(Load, AReaderAlwaysFinds64Bytes) {
    TempDir dir;
    const std::string path = dir.path + "/LASTTIME.TXT";
    WriteFile(path, Old);
    // Each worker's clock is frozen on a day of its own, so a mix of two records would show.
    std::set<std::string> records = {Old};
    for (int worker = 0; worker < Workers; ++worker) {
        static const char* const weekdays[] = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%s Jan %02d 10:00:00 2000", weekdays[worker % 7],
                      worker + 1); // 1 January 2000 was a Saturday
        records.insert(RecordOf(stamp));
    }

    std::atomic<bool> running{true};
    std::atomic<int> failures{0};
    long reads = 0;
    long whole = 0;
    long torn = 0; // 64 bytes, the record's frame, but fields of two records
    std::vector<std::string> broken;
    std::thread reader([&] {
        while (running) {
            const std::string content = ReadOnce(path);
            ++reads;
            if (records.count(content) != 0) {
                ++whole;
            } else if (content.size() == 64 && content.starts_with(RecordStart()) &&
                       content.ends_with("\r\n\r\n")) {
                ++torn;
            } else if (broken.size() < 5) {
                broken.push_back(content);
            }
        }
    });

    std::vector<std::thread> workers;
    for (int worker = 0; worker < Workers; ++worker) {
        workers.emplace_back([&, worker] {
            char day[32];
            std::snprintf(day, sizeof day, "2000-01-%02d 10:00:00", worker + 1);
            for (int run = worker; run < Runs; run += Workers) {
                const RunResult result =
                    RunDovrin({.directory = dir.path, .terminal = false, .fakeTime = day});
                if (result.status != 0 ||
                    result.standardError.find(SuccessLine()) == std::string::npos) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    running = false;
    reader.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(whole + torn, reads)
        << "a read that was not 64 bytes of a record: \"" << broken.front() << "\" ("
        << broken.front().size() << " bytes)";
    EXPECT_EQ(records.count(ReadFile(path)), 1u);
    EXPECT_NE(ReadFile(path), Old);
    std::printf("%d runs from %d workers; the reader read the file %ld times: %ld whole records, "
                "%ld of 64 bytes torn between two, %ld of anything else\n",
                Runs, Workers, reads, whole, torn, reads - whole - torn);
}

} // namespace
