// The PC text screen as the DOS tests read it back: 80 x 25 cells of character and attribute,
// what DOVRIN.EXE's endings leave there, and a comparison cell by cell with a dump that
// SCREEN.EXE wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int Columns = 80;
constexpr int Rows = 25;
// A dump: the cells, the cursor's row and column, the count of bells.
constexpr std::size_t DumpSize = Rows * Columns * 2 + 3;

struct ScreenCell {
    unsigned char glyph;
    std::uint8_t attribute;
    bool operator==(const ScreenCell&) const = default;
};

struct Screen {
    ScreenCell cells[Rows][Columns];
    int row = 0;
    int column = 0;
};

// The screen as CLS leaves it, the cell under the cursor given the start attribute, and what
// the PC screen does with each character and line end written into it.
struct ScreenModel {
    Screen screen;

    ScreenModel(int row, std::uint8_t start);
    void LineFeed(std::uint8_t attribute);
    void Put(std::string_view text, std::uint8_t attribute);
    void LineEnd(std::uint8_t attribute);
};

enum class Ending { Success, Failure, Help };

// The attributes a run's lines are written in: the banner's three, the ending's line, and
// what the failure ending restores for its empty line.
struct Attributes {
    std::uint8_t name;
    std::uint8_t notice;
    std::uint8_t purpose;
    std::uint8_t ending;
    std::uint8_t restored;
};

constexpr Attributes Grey{0x0B, 0x0E, 0x0D, 0x0A, 0x07};
constexpr Attributes GreyFailure{0x0B, 0x0E, 0x0D, 0x8C, 0x07};
constexpr Attributes GreyHelp{0x0B, 0x0E, 0x0D, 0x0F, 0x0F};
constexpr Attributes Blue{0x1B, 0x1E, 0x1D, 0x1A, 0x17};
constexpr Attributes BlueFailure{0x1B, 0x1E, 0x1D, 0x9C, 0x17};
constexpr Attributes BlueHelp{0x1B, 0x1E, 0x1D, 0x1F, 0x1F};

// The attributes of an ending on a screen that starts light grey on black.
Attributes GreyOf(Ending ending);

// Lines DOS writes itself during a run, such as its disk-swap prompt or the ^C it echoes for a
// Ctrl-C, each on rows of its own in the attribute the cells had: before the banner, between
// the banner and the ending, and after the ending.
struct DosLines {
    std::vector<std::string> before = {};
    std::vector<std::string> between = {};
    std::vector<std::string> after = {};
};

// What the screen shows after a run that starts at `row` in `start` and ends as `ending`;
// `path` is the path a failure shows.
Screen ExpectedScreen(int row, std::uint8_t start, Ending ending, const Attributes& attributes,
                      const std::string& path = {}, const DosLines& dos = {});

// Checks a dump against the screen expected, reporting the first cells that differ.
void ExpectScreen(std::string_view dump, const Screen& expected);

// The text of a row of a dump, its characters as bytes, trailing blanks dropped.
std::string DumpRow(std::string_view dump, int row);
