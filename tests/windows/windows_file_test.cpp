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
const std::string Opened = std::string("open ") + Path + "\ninspect\n";

class WindowsFile : public testing::Test {
  protected:
    void SetUp() override { File() = FakeFile{}; }
};

TEST_F(WindowsFile, EachFailingStepFailsItsHostCall) {
    struct Case {
        FileStep failing;
        bool opened, written, cut, closed;
    };
    const Case cases[] = {
        {FileStep::None, true, true, true, true},        {FileStep::Write, true, false, true, true},
        {FileStep::ShortWrite, true, false, true, true}, {FileStep::Cut, true, true, false, true},
        {FileStep::Flush, true, true, true, false},      {FileStep::Close, true, true, true, false},
    };
    for (const Case& c : cases) {
        File() = FakeFile{};
        File().failing = c.failing;
        HostFile file;
        ASSERT_TRUE(HostCreateFile(Path, &file)) << int(c.failing);
        EXPECT_EQ(HostWriteFile(file, "0123456789", 10), c.written) << int(c.failing);
        EXPECT_EQ(HostCutFile(file, 10), c.cut) << int(c.failing);
        EXPECT_EQ(HostCloseFile(file), c.closed) << int(c.failing);
        // The close step commits before it closes, and closes even when the commit failed.
        EXPECT_EQ(File().calls, Opened + "write 10\ncut\nflush\nclose\n") << int(c.failing);
    }
}

// A symbolic link or a junction is opened as itself and closed untouched, and so is a file whose
// attributes cannot be read: nothing shows it is not one.
TEST_F(WindowsFile, AReparsePointIsClosedUntouchedAndCannotBeOpened) {
    struct Case {
        FileStep failing;
        std::string calls;
    };
    const Case cases[] = {
        {FileStep::Open, std::string("open ") + Path + "\n"},
        {FileStep::ReparsePoint, Opened + "close\n"},
        {FileStep::Inspect, Opened + "close\n"},
    };
    for (const Case& c : cases) {
        File() = FakeFile{};
        File().failing = c.failing;
        HostFile file;
        EXPECT_FALSE(HostCreateFile(Path, &file)) << int(c.failing);
        EXPECT_EQ(File().calls, c.calls) << int(c.failing);
    }
}

// Only a file longer than the record is cut: a cut at the file's own size is no cut, and under
// wine it shows a reader a NUL past the record. A cut that is not made cannot fail.
TEST_F(WindowsFile, OnlyALongerFileIsCut) {
    struct Case {
        std::uint64_t size;
        bool cut;
    };
    const Case cases[] = {{0, false}, {10, false}, {64, false}, {65, true}, {1u << 20, true}};
    for (const Case& c : cases) {
        for (const bool cutFails : {false, true}) {
            File() = FakeFile{};
            File().size = c.size;
            File().failing = cutFails ? FileStep::Cut : FileStep::None;
            const bool written = WriteLastTimeFile(Path);
            EXPECT_EQ(File().calls,
                      Opened + "write 64\n" + (c.cut ? "cut\n" : "") + "flush\nclose\n")
                << c.size;
            EXPECT_EQ(written, !(c.cut && cutFails)) << c.size << (cutFails ? ", cut fails" : "");
        }
    }
}

TEST_F(WindowsFile, TheRecordGoesThroughTheCallsInOrderAtThePathAsGiven) {
    EXPECT_TRUE(WriteLastTimeFile(Path));
    EXPECT_EQ(File().calls, Opened + "write 64\ncut\nflush\nclose\n");
    ASSERT_EQ(File().stored.size(), 64u);
    EXPECT_EQ(File().stored.substr(0, RecordStart().size()), RecordStart());
    EXPECT_EQ(File().stored.substr(60), "\r\n\r\n");
}

// A record that could not be committed (FlushFileBuffers failed), cut or closed is a failure of
// the run, like one that could not be written; a reparse point is never written to.
TEST_F(WindowsFile, EveryFailingStepIsAFailedRecord) {
    for (const FileStep failing :
         {FileStep::Open, FileStep::ReparsePoint, FileStep::Inspect, FileStep::Write,
          FileStep::ShortWrite, FileStep::Cut, FileStep::Flush, FileStep::Close}) {
        File() = FakeFile{};
        File().failing = failing;
        EXPECT_FALSE(WriteLastTimeFile(Path)) << int(failing);
        const bool reached = failing != FileStep::Open && failing != FileStep::ReparsePoint &&
                             failing != FileStep::Inspect;
        EXPECT_EQ(File().calls.find("write") != std::string::npos, reached) << int(failing);
    }
}

} // namespace
