// The PC text screen as the run sees it: one current attribute, text at the cursor, line ends
// and the bell. Output has no failure path.
#pragma once

#include <cstdint>
#include <string_view>

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
using TextAttribute = std::uint8_t;

// The attribute given to every character written from now on.
extern TextAttribute CurrentAttribute;

// First thing in the run: takes the attribute under the cursor, blink cleared, and decides
// whether the destination is shown colours at all.
void ConsoleStart();

// Replaces foreground and blink by the colour rule; the background survives.
void SetColor(std::uint8_t color);

// Characters at the cursor in CurrentAttribute; character 7 sounds the bell.
void WriteText(std::string_view text);

// WriteText, then a line end (CR LF).
void WriteLine(std::string_view text);

// Sends what is still held and gives the terminal back its own colours.
void ConsoleEnd();

// The colour rule: a number of 16 or more gives its low four bits with blink on.
TextAttribute ApplyColorRule(TextAttribute current, std::uint8_t color);

// Escape sequences only to a terminal that is not dumb, and only while NO_COLOR is unset or empty.
bool ConsoleShowsColor(bool isTerminal, const char* term, const char* noColor);
