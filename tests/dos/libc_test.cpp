// The C library functions of the DOS programs, under their own names beside the host's.
#include "host/dos/libc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DosLibc, MemchrFindsTheFirstMatchWithinTheSize) {
    // The z ends the hex escape, so 0xe9 sits at offset 6, z at 7 and the terminating NUL at 8;
    // size 8 leaves the NUL out and size 9 takes it in.
    const char text[] = "abcabc\xe9z";
    struct Case {
        // An int, so a case can pass 0x100 + 'b', which must match as plain 'b': only the low byte
        // counts.
        int byte;
        std::size_t size;
        const char* found; // nullptr: not found
    };
    const Case cases[] = {
        {'a', 8, text},      {'b', 8, text + 1},  {'c', 8, text + 2},
        {'z', 8, text + 7},  {'z', 7, nullptr},   {'x', 8, nullptr},
        {'a', 0, nullptr},   {0xe9, 8, text + 6}, {0x100 + 'b', 8, text + 1},
        {'\0', 9, text + 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DosMemchr(text, c.byte, c.size), c.found) << c.byte << " in " << c.size;
    }
}

TEST(DosLibc, MemcmpAndStrcmpOrderByUnsignedBytes) {
    struct Case {
        std::string a, b;
        int sign;
    };
    // 0x80 against 0x7f tells the orders apart: as signed bytes they would be -128 and 127, and
    // the sign would flip.
    const Case cases[] = {
        {"abc", "abc", 0},     {"abc", "abd", -1},  {"abd", "abc", 1},
        {"a\x80", "a\x7f", 1}, {"\xff", "\x01", 1}, {"", "", 0},
    };
    // Only the sign of a result is checked, so its magnitude is free.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const Case& c : cases) {
        // The size comes from a alone, so both texts of a case must be equally long.
        EXPECT_EQ(sign(DosMemcmp(c.a.data(), c.b.data(), c.a.size())), c.sign) << c.a;
        EXPECT_EQ(sign(DosStrcmp(c.a.c_str(), c.b.c_str())), c.sign) << c.a;
    }
    // Only the size is compared; strcmp stops at the shorter text's end.
    EXPECT_EQ(DosMemcmp("abX", "abY", 2), 0);
    EXPECT_LT(DosStrcmp("ab", "abc"), 0);
    EXPECT_GT(DosStrcmp("abc", "ab"), 0);
}

TEST(DosLibc, StrlenCountsUpToTheNul) {
    EXPECT_EQ(DosStrlen(""), 0u);
    EXPECT_EQ(DosStrlen("LASTTIME.TXT"), 12u);
    EXPECT_EQ(DosStrlen("ab\0cd"), 2u);
}

TEST(DosLibc, CopiesAndFillsReturnTheirDestination) {
    char buffer[16] = "0123456789";
    // No NUL is copied, so the old digits from '3' on stay.
    EXPECT_EQ(DosMemcpy(buffer, "abc", 3), buffer);
    EXPECT_EQ(std::string(buffer), "abc3456789");
    EXPECT_EQ(DosMemset(buffer + 1, 'x', 4), buffer + 1);
    EXPECT_EQ(std::string(buffer), "axxxx56789");
    // Only the low byte of the value is stored, here 'y'.
    EXPECT_EQ(DosMemset(buffer, 0x100 + 'y', 1), buffer);
    EXPECT_EQ(std::string(buffer), "yxxxx56789");
}

// Overlapping either way, the bytes arrive as they were before the move.
TEST(DosLibc, MemmoveCopiesOverlappingBytesAsTheyWere) {
    struct Case {
        std::size_t to, from, size;
        std::string expected;
    };
    // In the first case a plain ascending copy would reread bytes already overwritten and give
    // 0101010789; in the second a descending one would give 6565656789.
    const Case cases[] = {
        {2, 0, 5, "0101234789"}, {0, 2, 5, "2345656789"}, {3, 3, 4, "0123456789"},
        {6, 0, 3, "0123450129"}, {1, 0, 0, "0123456789"},
    };
    for (const Case& c : cases) {
        // A fresh buffer for each case, since the move changes it.
        char buffer[] = "0123456789";
        EXPECT_EQ(DosMemmove(buffer + c.to, buffer + c.from, c.size), buffer + c.to);
        EXPECT_EQ(std::string(buffer), c.expected) << c.to << " " << c.from << " " << c.size;
    }
}

} // namespace
