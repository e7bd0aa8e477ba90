// The real Win32 file calls, where a fault can be made for real: a device that cannot commit
// its data, reached through wine's drive Z: (the Linux file system), and a record that others
// try to take from under the run.
#include "host/windows/file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <windows.h>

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

// While the run holds the record, no one removes or renames its name (the open never shares
// deletion), so no name can be swapped for a link between the open and the checks and write.
// Once it is closed, the same calls succeed.
TEST(WindowsCalls, NoNameOfAnOpenRecordCanBeRemovedOrRenamed) {
    struct Case {
        const char* what;
        WinFile (*open)(const char*);
    };
    const Case opens[] = {{"the open", WinOpenFile}, {"the open again", WinReopenFile}};
    struct Attempt {
        const char* what;
        bool (*make)(const char* name);
    };
    const Attempt attempts[] = {
        {"delete", [](const char* name) { return DeleteFileA(name) != 0; }},
        {"rename", [](const char* name) { return MoveFileExA(name, "moved.tmp", 0) != 0; }},
        {"rename over another file",
         [](const char* name) {
             std::FILE* other = std::fopen("other.tmp", "wb");
             if (other != nullptr) {
                 std::fclose(other);
             }
             return MoveFileExA("other.tmp", name, MOVEFILE_REPLACE_EXISTING) != 0;
         }},
    };
    const char* name = "windows_calls_held.tmp";
    for (const Case& open : opens) {
        for (const Attempt& attempt : attempts) {
            const std::string label = std::string(open.what) + ", " + attempt.what;
            std::FILE* made = std::fopen(name, "wb");
            ASSERT_NE(made, nullptr);
            std::fclose(made);
            const WinFile file = open.open(name);
            ASSERT_NE(file, nullptr) << label;
            EXPECT_FALSE(attempt.make(name)) << label;
            std::size_t written = 0;
            EXPECT_TRUE(WinWriteFile(file, "0123456789", 10, &written)) << label;
            EXPECT_TRUE(WinCloseFile(file)) << label;
            EXPECT_TRUE(attempt.make(name)) << label << " once the record is closed";
            std::remove(name);
            std::remove("moved.tmp");
            std::remove("other.tmp");
        }
    }
}

} // namespace
