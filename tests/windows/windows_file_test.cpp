// The Windows host's record file, through its host calls and through the record writer, against
// file calls that a test makes fail one step at a time.
#include "expected.h"
#include "fake_file.h"
#include "host/host.h"
#include "host/windows/reparse.h"
#include "record/last_time_file.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The tags Windows documents, and made-up ones on either side of the name-surrogate bit: a
// link's tag has it, the record's own data never does.
TEST(ReparseTag, OnlyANameSurrogateIsALink) {
    struct Case {
        std::uint32_t tag;
        bool link;
    };
    const Case cases[] = {
        {0xA000000C, true},  // a symbolic link
        {0xA0000003, true},  // a junction or a mount point
        {0xA000001D, true},  // a symbolic link made under WSL
        {0xA0000019, true},  // a global symbolic link
        {0x20000000, true},  // any tag with the bit
        {0x9000001A, false}, // a cloud file (OneDrive and other sync clients)
        {0x9000F01A, false}, // ... with its sub-type bits
        {0x80000021, false}, // OneDrive's own
        {0x80000013, false}, // deduplicated
        {0x80000017, false}, // compressed by the overlay filter (WOF)
        {0x8000001B, false}, // an app execution alias: no other name, and it cannot be reopened
        {0xDFFFFFFF, false}, // every bit but that one
        {0x00000000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReparsePointIsALink(c.tag), c.link) << std::hex << c.tag;
    }
}

// A link named as the record is closed untouched, and so is a file whose facts cannot be read
// or whose reparse point is not shown to hold the file first opened; any other reparse point is
// opened again through itself, and the run goes on with that handle alone.
TEST_F(WindowsFile, ALinkIsClosedUntouchedAndOtherReparsePointsAreReopened) {
    constexpr std::uint32_t Cloud = 0x9000001A;
    constexpr std::uint32_t Symlink = 0xA000000C;
    const std::string reopened =
        Opened + "tag\nreopen " + Path + "\ninspect #2\n"; // a cloud file, looked at twice
    struct Case {
        const char* what;
        std::uint32_t tag;
        std::uint32_t links;
        bool same;
        FileStep failing;
        bool opened;
        std::string calls;
    };
    const Case cases[] = {
        {"a plain file", 0, 1, true, FileStep::None, true, Opened},
        {"a second name", 0, 2, true, FileStep::None, false, Opened + "close\n"},
        {"a file of many names", 0, 40, true, FileStep::None, false, Opened + "close\n"},
        {"facts not read", 0, 1, true, FileStep::Inspect, false, Opened + "close\n"},
        {"a symbolic link", Symlink, 1, true, FileStep::None, false, Opened + "tag\nclose\n"},
        {"a tag not read", Cloud, 1, true, FileStep::Tag, false, Opened + "tag\nclose\n"},
        {"a cloud file", Cloud, 1, true, FileStep::None, true, reopened + "close\n"},
        {"a cloud file not reopened", Cloud, 1, true, FileStep::Reopen, false,
         Opened + "tag\nreopen " + Path + "\nclose\n"},
        {"a cloud file not looked at again", Cloud, 1, true, FileStep::InspectReopened, false,
         reopened + "close #2\nclose\n"},
        {"another file in its place", Cloud, 1, false, FileStep::None, false,
         reopened + "close #2\nclose\n"},
        {"a cloud file of two names", Cloud, 2, true, FileStep::None, false,
         reopened + "close\nclose #2\n"},
    };
    for (const Case& c : cases) {
        File() = FakeFile{};
        File().tag = c.tag;
        File().links = c.links;
        File().reopenedIsSame = c.same;
        File().failing = c.failing;
        HostFile file;
        EXPECT_EQ(HostCreateFile(Path, &file), c.opened) << c.what;
        EXPECT_EQ(File().calls, c.calls) << c.what;
    }
}

// A cloud file's record goes through the handle that the reopen gave, the first one closed
// before anything is written.
TEST_F(WindowsFile, ACloudFileIsWrittenThroughItsReopenedHandle) {
    File().tag = 0x9000001A;
    EXPECT_TRUE(WriteLastTimeFile(Path));
    EXPECT_EQ(File().calls, Opened + "tag\nreopen " + Path +
                                "\ninspect #2\nclose\nwrite 64 #2\ncut #2\nflush #2\nclose #2\n");
    EXPECT_EQ(File().stored.size(), 64u);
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
// the run, like one that could not be written; a link, or a cloud file not shown to be the one
// first opened, is never written to.
TEST_F(WindowsFile, EveryFailingStepIsAFailedRecord) {
    for (const FileStep failing :
         {FileStep::Open, FileStep::Inspect, FileStep::Tag, FileStep::Reopen,
          FileStep::InspectReopened, FileStep::Write, FileStep::ShortWrite, FileStep::Cut,
          FileStep::Flush, FileStep::Close}) {
        File() = FakeFile{};
        File().tag = 0x9000001A; // a cloud file, which every step reaches
        File().failing = failing;
        EXPECT_FALSE(WriteLastTimeFile(Path)) << int(failing);
        const bool reached = failing >= FileStep::Write;
        EXPECT_EQ(File().calls.find("write") != std::string::npos, reached) << int(failing);
    }
}

} // namespace
