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

// Characters at the cursor in CurrentAttribute; character 7 sounds the bell. One "?" stands for
// each character a destination would obey rather than show, and for each byte that begins no
// well-formed UTF-8 character (see FirstCharacter). On a screen that shows every byte, each from
// 32 up goes out as it is, DEL included.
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

// The first character of `text` (not empty) as a destination that reads UTF-8 takes it.
struct TextCharacter {
    std::size_t length; // its bytes: 1 to 4
    bool asTyped;       // sent as it is; else one "?" shows in its place
};

// One character is a well-formed UTF-8 one, or the three bytes a surrogate has in UTF-8 (the form
// the Windows host gives a lone one), or else a single byte. Only printable ones go as typed:
// not a control (C0, DEL, C1), nor one that changes the direction of text or ends a line, which a
// viewer obeys (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069, U+2028, U+2029), nor a
// surrogate or a byte of its own.
TextCharacter FirstCharacter(std::string_view text);
