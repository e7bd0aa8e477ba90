// Many runs at once into one directory: every run succeeds, and the file, whenever it is read,
// is absent, empty (between a truncate and its write) or exactly one run's record.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Workers = 16;
constexpr int Runs = 200;

TEST(Load, ConcurrentRunsNeverMixTheirRecords) {
    TempDir dir;
    const std::string path = dir.path + "/LASTTIME.TXT";
    // Each worker's clock is frozen on a day of its own, so a mix of two records would show.
    std::set<std::string> records;
    for (int worker = 0; worker < Workers; ++worker) {
        static const char* const weekdays[] = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
        char stamp[80];
        std::snprintf(stamp, sizeof stamp,
                      "Last successful transfer with hub : %s Jan %02d 10:00:00 2000\r\n\r\n",
                      weekdays[worker % 7], worker + 1); // 1 January 2000 was a Saturday
        records.insert(stamp);
    }

    std::atomic<bool> running{true};
    std::atomic<int> failures{0};
    int absent = 0;
    int empty = 0;
    int whole = 0;
    std::vector<std::string> broken;
    std::thread reader([&] {
        while (running) {
            if (!Exists(path)) {
                ++absent;
                continue;
            }
            const std::string content = ReadFile(path);
            if (content.empty()) {
                ++empty;
            } else if (records.count(content) != 0) {
                ++whole;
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
    EXPECT_TRUE(broken.empty()) << "a record that no run wrote: " << broken.front();
    EXPECT_EQ(records.count(ReadFile(path)), 1u);
    std::printf("%d runs from %d workers; the reader saw %d absent, %d empty, %d whole records, "
                "%zu broken\n",
                Runs, Workers, absent, empty, whole, broken.size());
}

} // namespace
