// Runs killed with SIGKILL after a random delay over an existing record: whatever moment the kill
// lands on, the file is one whole 64-byte record, the old one or the new one.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Runs = 400;

const std::string Old = Record1992();
// One whole record of any moment: the prefix, a timestamp of the right shape, two line ends.
bool IsRecord(const std::string& content) {
    const std::string prefix = RecordStart();
    const std::string shape = "Aaa Aaa 00 00:00:00 0000"; // A upper, a lower, 0 a digit
    if (content.size() != 64 || content.compare(0, 36, prefix) != 0 ||
        content.compare(60, 4, "\r\n\r\n") != 0) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(content[36 + i]);
        const bool fits = shape[i] == 'A'   ? std::isupper(c) != 0
                          : shape[i] == 'a' ? std::islower(c) != 0
                          : shape[i] == '0' ? std::isdigit(c) != 0
                                            : c == static_cast<unsigned char>(shape[i]);
        if (!fits) {
            return false;
        }
    }
    return true;
}

TEST(Kill, ARunKilledAtAnyMomentLeavesOneWholeRecord) {
    TempDir dir;
    const std::string file = dir.path + "/LASTTIME.TXT";
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    const RunOptions options{.directory = dir.path};

    // How long a whole run takes here (from the fork to the reaping), so that the kills spread
    // over all of it and past its end: on a loaded machine a run takes longer than it did here.
    std::vector<long> durations;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(WaitDovrin(StartDovrin(options, null), options, 10), 0);
        durations.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count()));
    }
    std::sort(durations.begin(), durations.end());
    const long median = durations[durations.size() / 2];
    const long maxDelay = 2 * median;

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, maxDelay);
    int keptOld = 0;
    int killedAfterWriting = 0;
    int finished = 0;
    std::vector<std::string> broken;
    // The moment after the write is short beside a whole run: where no kill has landed in it (or
    // in either other) after Runs runs, as on a loaded machine, more runs, up to three times as
    // many.
    const auto metEachMoment = [&] {
        return keptOld > 0 && killedAfterWriting > 0 && finished > 0;
    };
    int runs = 0;
    for (; runs < Runs || (runs < 3 * Runs && !metEachMoment()); ++runs) {
        WriteFile(file, Old);
        const int pid = StartDovrin(options, null);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(pid, SIGKILL);
        const int status = WaitDovrin(pid, options, 10);
        const std::string content = ReadFile(file);
        if ((status != 0 && status != 128 + SIGKILL) || !IsRecord(content)) {
            broken.push_back("status " + std::to_string(status) + ": \"" + content + "\"");
        } else if (status == 0) {
            ++finished;
        } else if (content == Old) {
            ++keptOld;
        } else {
            ++killedAfterWriting;
        }
    }
    close(null);

    EXPECT_TRUE(broken.empty()) << broken.size()
                                << " runs left no whole record, the first: " << broken.front();
    std::printf("%d runs killed after 0-%ld us (a run takes %ld-%ld us here, median %ld; seed %u): "
                "%d left the old record, %d the new one, %d had finished; %zu left anything else\n",
                runs, maxDelay, durations.front(), durations.back(), median, seed, keptOld,
                killedAfterWriting, finished, broken.size());
    // Kills that all landed before the run began, or after it ended, would prove nothing.
    EXPECT_GT(keptOld, 0) << "no kill landed before the record was replaced";
    EXPECT_GT(killedAfterWriting, 0) << "no kill landed after the record was replaced";
    EXPECT_GT(finished, 0) << "no run finished before its kill";
}

} // namespace
