/*
 * Writes the run's coloured messages through the console. ShowBanner saves the attribute it finds
 * and both endings put it back, so the banner has to come first. ReportWriteFailure also ends the
 * run, so its callers need no return after it.
 */
#include "run/messages.h"

#include "console/console.h"
#include "host/host.h"
#include "run/state.h"

namespace {

constexpr std::string_view ProgramName = "DOVRIN.EXE v2.0";
constexpr std::string_view MakerNotice = " - Copyright (C) the dovrin developers.";
constexpr std::string_view Purpose = "Creates a clone of PostLink's LASTTIME.TXT file.";

static_assert(ProgramName.size() + MakerNotice.size() <= 80, "the banner's first line fits");

// A path as the host opens it: each "\" as the host's separator, so that the message names the
// file that was tried.
void WritePath(std::string_view path) {
    const char separator = HostPathSeparator();
    // "C:\NONE" goes out as "C:", the separator and, after the loop, "NONE".
    for (std::size_t cut = path.find('\\'); cut != std::string_view::npos; cut = path.find('\\')) {
        WriteName(path.substr(0, cut));
        WriteName({&separator, 1});
        path.remove_prefix(cut + 1);
    }
    WriteName(path);
}

} // namespace

void ShowBanner() {
    SavedAttribute = CurrentAttribute;
    SetColor(11);
    WriteText(ProgramName);
    SetColor(14);
    WriteLine(MakerNotice);
    SetColor(13);
    WriteLine(Purpose);
    FlushConsole();
}

void ShowSuccess() {
    SetColor(10);
    WriteLine("Successful!");
    CurrentAttribute = SavedAttribute;
}

void ShowFailure(std::string_view path, std::string_view pathEnd) {
    // 140 is 0x8C: the blink bit, 0x80, plus light red, 12.
    SetColor(140);
    WriteText("Unable to write ");
    WritePath(path);
    WritePath(pathEnd);
    WriteLine("!");
    // Put back before the last line, so the bell and the empty line no longer carry the blinking
    // red.
    CurrentAttribute = SavedAttribute;
    WriteLine("\a");
}

void ReportWriteFailure(std::string_view path, std::string_view pathEnd) {
    ShowFailure(path, pathEnd);
    EndRun(1);
}
