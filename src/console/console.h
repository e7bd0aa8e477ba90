// The PC text screen as the run sees it: one current attribute, text at the cursor, line ends
// and the bell. Output has no failure path.
#pragma once

#include "console/attribute.h"
#include "host/host.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The attribute given to every character written from now on.
extern TextAttribute CurrentAttribute;

// First thing in the run: takes the attribute the host reports (the cell under the cursor on
// the PC screen, the text attribute on a Windows console), blink cleared, and decides what
// the destination gets: colours or none, CR LF and the bell (a terminal) or LF alone (a log).
void ConsoleStart();

// Replaces foreground and blink by the colour rule; the background survives.
void SetColor(std::uint8_t color);

// Characters at the cursor in CurrentAttribute; character 7 sounds the bell. A control
// character, C1 ones included, or a byte that is not part of well-formed UTF-8 shows as "?". On
// a screen that shows every byte, each from 32 up goes out as it is, DEL included.
void WriteText(std::string_view text);

// WriteText for a name the user gave, such as a path: character 7 in it is part of the name and
// shows as "?", like every other control, instead of sounding the bell.
void WriteName(std::string_view name);

// WriteText, then a line end: CR LF on a terminal, LF in a log.
void WriteLine(std::string_view text);

// Sends what is held so far, so that it shows while the run waits on something slow.
void FlushConsole();

// Sends what is still held and gives the terminal back its own colours.
void ConsoleEnd();

// Colours only while NO_COLOR is unset or empty, never in a log, and on a terminal only where
// TERM is not dumb.
bool ConsoleShowsColor(HostConsoleKind kind, const char* term, const char* noColor);

// How many bytes from the start of `text` (not empty) form one character to send as it is: 1
// for a printable ASCII byte, 2 to 4 for a well-formed UTF-8 character that is not a C1 control;
// 0 when the first byte is to be shown as "?" instead.
std::size_t ShownLength(std::string_view text);
