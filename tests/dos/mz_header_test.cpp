// The MZ headers of the DOS build's programs against their files, as a DOS loader reads them:
// the file's length from the page count and the bytes in the last page, the load image after
// the header, and the memory that the image, its data and its stack need.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Header {
    std::uint16_t signature, lastPageBytes, pages, relocations, headerParagraphs;
    std::uint16_t minParagraphs, maxParagraphs, ss, sp, checksum, ip, cs, relocationTable;
};

std::vector<unsigned char> ReadProgram(const std::string& name) {
    std::ifstream in(std::string(DOVRIN_DOS_BUILD) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Header ReadHeader(const std::vector<unsigned char>& file) {
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(file.at(2 * at) | file.at(2 * at + 1) << 8);
    };
    return {word(0), word(1), word(2), word(3),  word(4),  word(5), word(6),
            word(7), word(8), word(9), word(10), word(11), word(12)};
}

// What a loader makes of the first two fields: 0 bytes in the last page means a full one.
std::size_t FileLength(const Header& header) {
    const std::size_t last = header.lastPageBytes == 0 ? 512 : header.lastPageBytes;
    return (header.pages - 1) * std::size_t{512} + last;
}

TEST(MzHeader, MatchesTheFileItHeads) {
    for (const char* name : {"DOVRIN.EXE", "SCREEN.EXE"}) {
        const std::vector<unsigned char> file = ReadProgram(name);
        ASSERT_GE(file.size(), 32u) << name;
        const Header header = ReadHeader(file);
        EXPECT_EQ(header.signature, 0x5A4D) << name;
        EXPECT_LT(header.lastPageBytes, 512) << name;
        ASSERT_GE(header.pages, 1) << name;
        EXPECT_EQ(FileLength(header), file.size()) << name;
        EXPECT_EQ(header.relocations, 0) << name;
        EXPECT_EQ(header.headerParagraphs * 16u, 32u) << name;
        // The load image is the rest of the file; the code starts right after the header.
        const std::size_t image = file.size() - header.headerParagraphs * 16u;
        EXPECT_EQ(header.cs, 0) << name;
        EXPECT_LT(header.ip, image) << name;
        // DOS gives the image, rounded up to paragraphs, and at least the minimum after it:
        // that must reach the top of the stack, in the same 64 KiB segment.
        EXPECT_EQ(header.ss, 0) << name;
        const std::size_t given = (image + 15) / 16 * 16 + header.minParagraphs * 16u;
        EXPECT_GE(given, header.sp) << name;
        EXPECT_GT(header.sp, image) << name;
        EXPECT_EQ(header.sp % 2, 0) << name;
        EXPECT_GE(header.maxParagraphs, header.minParagraphs) << name;
    }
}

} // namespace
