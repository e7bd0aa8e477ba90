// Runs dovrin in the pseudo-terminal and writes the screen it leaves as an SVG, cell by cell with
// its colours; blinking cells blink. Usage: screenshot OUT.svg [ARGUMENT ...]
// Or draws the PC text screen that DOVRIN.EXE left in DOSBox, from the cells of video memory
// (a dump of SCREEN.EXE): screenshot --dos-cells DUMP OUT.svg
#include "harness.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int CellWidth = 9;
constexpr int CellHeight = 18;

// The xterm palette for indices 0-15, and the default colours of a dark terminal.
const char* const Palette[16] = {"#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd",
                                 "#00cdcd", "#e5e5e5", "#7f7f7f", "#ff0000", "#00ff00", "#ffff00",
                                 "#5c5cff", "#ff00ff", "#00ffff", "#ffffff"};
const char* const DefaultForeground = "#d0d0d0";
const char* const DefaultBackground = "#101010";

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char* Foreground(const Cell& cell) {
    if (cell.foreground >= 0 && cell.foreground < 16) {
        return Palette[cell.foreground];
    }
    return cell.bold ? "#ffffff" : DefaultForeground;
}

// The argument as it would be typed in a POSIX shell: quoted when the shell would change it, so
// the prompt in the picture can be typed as shown (an unquoted "/?" is a glob pattern).
std::string ShellWord(const std::string& argument) {
    const bool plain =
        !argument.empty() &&
        argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789_-./:,+=@%") == std::string::npos;
    if (plain) {
        return argument;
    }
    std::string word = "'";
    for (const char c : argument) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

bool SameLook(const Cell& a, const Cell& b) {
    return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
           a.blink == b.blink;
}

using Screen = std::vector<std::vector<Cell>>;

// The PC's colour order (black, blue, green, cyan, red, magenta, brown, grey) in the palette's.
constexpr int PaletteIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// 80 x 25 cells of character and attribute; bits 0-3 foreground, 4-6 background, 7 blink. A
// black background is drawn as the pictures' own dark one.
Screen DosScreen(const std::string& cells) {
    Screen screen(25, std::vector<Cell>(80));
    for (std::size_t i = 0; i < 80 * 25 && 2 * i + 1 < cells.size(); ++i) {
        const auto glyph = static_cast<unsigned char>(cells[2 * i]);
        const auto attribute = static_cast<unsigned char>(cells[2 * i + 1]);
        const int background = (attribute >> 4) & 7;
        Cell& cell = screen[i / 80][i % 80];
        cell.text = glyph > ' ' && glyph < 127 ? std::string(1, static_cast<char>(glyph)) : "";
        cell.foreground = PaletteIndex[attribute & 7] + (attribute & 8);
        cell.background = background == 0 ? -1 : PaletteIndex[background];
        cell.bold = false;
        cell.blink = (attribute & 0x80) != 0;
    }
    return screen;
}

bool WriteSvg(const Screen& screen, const char* path) {
    int rows = 0;
    for (int row = 0; row < static_cast<int>(screen.size()); ++row) {
        if (!RowText(screen[row]).empty()) {
            rows = row + 1;
        }
    }
    const int width = 80 * CellWidth + 2 * CellWidth;
    const int height = rows * CellHeight + CellHeight;
    std::ofstream svg(path);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"15\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"" << DefaultBackground << "\"/>\n";
    for (int row = 0; row < rows; ++row) {
        const std::vector<Cell>& cells = screen[row];
        for (int column = 0; column < 80;) {
            int end = column + 1;
            while (end < 80 && SameLook(cells[end], cells[column])) {
                ++end;
            }
            std::string text;
            for (int i = column; i < end; ++i) {
                text += cells[i].text.empty() ? " " : cells[i].text;
            }
            const Cell& look = cells[column];
            const int x = CellWidth + column * CellWidth;
            const int y = CellHeight / 2 + row * CellHeight;
            if (look.background >= 0 && look.background < 16) {
                svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\""
                    << (end - column) * CellWidth << "\" height=\"" << CellHeight << "\" fill=\""
                    << Palette[look.background] << "\"/>\n";
            }
            const std::size_t shown = text.find_last_not_of(' ') + 1; // 0 when all blank
            const int shownCells =
                static_cast<int>(shown) - static_cast<int>(text.size()) + (end - column);
            text.resize(shown);
            if (shown > 0) {
                svg << "<text x=\"" << x << "\" y=\"" << y + CellHeight - 5
                    << "\" xml:space=\"preserve\" textLength=\"" << shownCells * CellWidth
                    << "\" fill=\"" << Foreground(look) << "\""
                    << (look.bold ? " font-weight=\"bold\"" : "") << ">" << Escape(text);
                if (look.blink) {
                    svg << "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"1s\" "
                           "calcMode=\"discrete\" repeatCount=\"indefinite\"/>";
                }
                svg << "</text>\n";
            }
            column = end;
        }
    }
    svg << "</svg>\n";
    return svg.good();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--dos-cells") {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string cells((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        return cells.size() >= 80 * 25 * 2 && WriteSvg(DosScreen(cells), argv[3]) ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot OUT.svg [ARGUMENT ...]\n"
                             "       screenshot --dos-cells DUMP OUT.svg\n");
        return 2;
    }
    TempDir dir;
    RunOptions options{.directory = dir.path};
    std::string prompt = "$ dovrin";
    for (int i = 2; i < argc; ++i) {
        options.args.emplace_back(argv[i]);
        prompt += ' ';
        prompt += ShellWord(argv[i]);
    }
    RunResult run = RunDovrin(options);
    run.raw = prompt + "\r\n" + run.raw + "$ ";
    ReadScreen(run);

    return WriteSvg(run.screen, argv[1]) ? 0 : 1;
}
