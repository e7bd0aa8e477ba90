// The Windows host's record file, through its host calls and through the record writer, against
// file calls that a test makes fail one step at a time.
#include "expected.h"
#include "fake_file.h"
#include "host/host.h"
#include "record/last_time_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* Path = "C:\\PL\\LASTTIME.TXT";

class WindowsFile : public testing::Test {
  protected:
    void SetUp() override { File() = FakeFile{}; }
};

TEST_F(WindowsFile, EachFailingStepFailsItsHostCall) {
    struct Case {
        FileStep failing;
        bool created, written, cut, closed;
    };
    const Case cases[] = {
        {FileStep::None, true, true, true, true},   {FileStep::Create, false, true, true, true},
        {FileStep::Write, true, false, true, true}, {FileStep::ShortWrite, true, false, true, true},
        {FileStep::Cut, true, true, false, true},   {FileStep::Flush, true, true, true, false},
        {FileStep::Close, true, true, true, false},
    };
    for (const Case& c : cases) {
        File() = FakeFile{};
        File().failing = c.failing;
        HostFile file = 0;
        EXPECT_EQ(HostCreateFile(Path, &file), c.created) << int(c.failing);
        if (!c.created) {
            EXPECT_EQ(File().calls, std::string("create ") + Path + "\n");
            continue;
        }
        EXPECT_EQ(HostWriteFile(file, "0123456789", 10), c.written) << int(c.failing);
        EXPECT_EQ(HostCutFile(file, 10), c.cut) << int(c.failing);
        EXPECT_EQ(HostCloseFile(file), c.closed) << int(c.failing);
        // The close step commits before it closes, and closes even when the commit failed.
        EXPECT_EQ(File().calls, std::string("create ") + Path + "\nwrite 10\ncut\nflush\nclose\n")
            << int(c.failing);
    }
}

TEST_F(WindowsFile, TheRecordGoesThroughTheCallsInOrderAtThePathAsGiven) {
    EXPECT_TRUE(WriteLastTimeFile(Path));
    EXPECT_EQ(File().calls, std::string("create ") + Path + "\nwrite 64\ncut\nflush\nclose\n");
    ASSERT_EQ(File().stored.size(), 64u);
    EXPECT_EQ(File().stored.substr(0, RecordStart().size()), RecordStart());
    EXPECT_EQ(File().stored.substr(60), "\r\n\r\n");
}

} // namespace
