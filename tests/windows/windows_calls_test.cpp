// The real Win32 file calls, where a fault can be made for real: a device that cannot commit
// its data, reached through wine's drive Z: (the Linux file system).
#include "host/windows/file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(WindowsCalls, TheFlushReportsWhetherTheDataWasCommitted) {
    struct Case {
        std::string path;
        bool committed;
    };
    const char* name = "windows_calls_test.tmp"; // in the working directory
    const Case cases[] = {
        {name, true}, {"Z:\\dev\\null", false}, // a device has no disk to commit to
    };
    for (const Case& c : cases) {
        const WinFile file = WinOpenFile(c.path.c_str());
        ASSERT_NE(file, nullptr) << c.path;
        std::size_t written = 0;
        EXPECT_TRUE(WinWriteFile(file, "0123456789", 10, &written)) << c.path;
        EXPECT_EQ(WinFlushFile(file), c.committed) << c.path;
        EXPECT_TRUE(WinCloseFile(file)) << c.path;
    }
    std::remove(name);
}

} // namespace
