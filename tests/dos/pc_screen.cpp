/*
 * Builds the text screen a run should leave behind and compares it, cell by cell and with the
 * cursor, to a dump of the real one. ExpectedScreen replays the DOS lines and the program's lines
 * in order through a ScreenModel, whose one cursor carries over from each call to the next.
 * ExpectScreen then checks a dump against the result.
 */
#include "pc_screen.h"

#include "expected.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

ScreenModel::ScreenModel(int row, std::uint8_t start) {
    for (auto& line : screen.cells) {
        for (ScreenCell& cell : line) {
            cell = {' ', 0x07};
        }
    }
    // Only the colour of this cell differs from the blank screen; text put here later replaces it.
    screen.cells[row][0].attribute = start;
    screen.row = row;
}

// Keeps the column. On the last row the cursor stays and the content moves up, the new row taking
// the colour of the text that caused it.
void ScreenModel::LineFeed(std::uint8_t attribute) {
    if (screen.row + 1 < Rows) {
        ++screen.row;
        return;
    }
    // Goes from the top down, so each row is copied before it is overwritten.
    for (int row = 0; row + 1 < Rows; ++row) {
        std::copy(std::begin(screen.cells[row + 1]), std::end(screen.cells[row + 1]),
                  screen.cells[row]);
    }
    for (ScreenCell& cell : screen.cells[Rows - 1]) {
        cell = {' ', attribute};
    }
}

void ScreenModel::Put(std::string_view text, std::uint8_t attribute) {
    for (const char glyph : text) {
        screen.cells[screen.row][screen.column] = {static_cast<unsigned char>(glyph), attribute};
        // Wraps as soon as the last column is filled: a text of exactly Columns glyphs followed by
        // LineEnd leaves an empty row below it.
        if (++screen.column == Columns) {
            screen.column = 0;
            LineFeed(attribute);
        }
    }
}

void ScreenModel::LineEnd(std::uint8_t attribute) {
    screen.column = 0;
    LineFeed(attribute);
}

Attributes GreyOf(Ending ending) {
    return ending == Ending::Success ? Grey : ending == Ending::Failure ? GreyFailure : GreyHelp;
}

Screen ExpectedScreen(int row, std::uint8_t start, Ending ending, const Attributes& a,
                      const std::string& path, const DosLines& dos) {
    ScreenModel model(row, start);
    const auto dosLines = [&model](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            model.Put(line, 0x07);
            model.LineEnd(0x07);
        }
    };
    dosLines(dos.before);
    model.Put(ProgramName(), a.name);
    model.Put(MakerNotice(), a.notice);
    model.LineEnd(a.notice);
    model.Put(Purpose(), a.purpose);
    model.LineEnd(a.purpose);
    dosLines(dos.between);
    if (ending == Ending::Success) {
        model.Put(SuccessLine(), a.ending);
        model.LineEnd(a.ending);
    } else if (ending == Ending::Failure) {
        model.Put(FailureLine(path), a.ending);
        model.LineEnd(a.ending);
        // This colour shows only if the line feed scrolls.
        model.LineEnd(a.restored); // after the bell, which shows nothing
    } else {
        const std::vector<std::string> help = HelpLines();
        model.Put(help.at(0), a.purpose); // the first line comes before the colour changes
        model.LineEnd(a.purpose);
        for (std::size_t i = 1; i < help.size(); ++i) {
            model.Put(help[i], a.ending);
            model.LineEnd(a.ending);
        }
    }
    dosLines(dos.after);
    return model.screen;
}

void ExpectScreen(std::string_view dump, const Screen& expected) {
    ASSERT_GE(dump.size(), DumpSize - 1);
    int mismatches = 0;
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            // Two bytes a cell, glyph first: row 0, column 3 is at bytes 6 and 7.
            const std::size_t at = (row * Columns + column) * 2u;
            const ScreenCell shown{static_cast<unsigned char>(dump[at]),
                                   static_cast<std::uint8_t>(dump[at + 1])};
            const ScreenCell& wanted = expected.cells[row][column];
            // Only mismatches are counted, and the first five reported, so a shifted screen
            // doesn't flood the log.
            if (shown != wanted && ++mismatches <= 5) {
                ADD_FAILURE() << "row " << row << " column " << column << std::hex << ": glyph "
                              << int(shown.glyph) << " attribute " << int(shown.attribute)
                              << ", expected glyph " << int(wanted.glyph) << " attribute "
                              << int(wanted.attribute) << "; the row shows \"" << DumpRow(dump, row)
                              << "\"";
            }
        }
    }
    // The cursor's row and column follow the cells.
    EXPECT_EQ(static_cast<unsigned char>(dump[Rows * Columns * 2]), expected.row);
    EXPECT_EQ(static_cast<unsigned char>(dump[Rows * Columns * 2 + 1]), expected.column);
}

std::string DumpRow(std::string_view dump, int row) {
    std::string text;
    for (int column = 0; column < Columns; ++column) {
        const std::size_t at = (row * Columns + column) * 2u;
        text += at < dump.size() ? dump[at] : ' ';
    }
    // For a blank row, npos + 1 wraps to 0 and the text is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
