#include "run/messages.h"

#include "console/console.h"
#include "run/state.h"

namespace {

constexpr std::string_view ProgramName = "DOVRIN.EXE v2.0";
constexpr std::string_view MakerNotice = " - Copyright (C) the dovrin developers.";
constexpr std::string_view Purpose = "Creates a clone of PostLink's LASTTIME.TXT file.";

static_assert(ProgramName.size() + MakerNotice.size() <= 80, "the banner's first line fits");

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

void ReportWriteFailure(std::string_view path, std::string_view pathEnd) {
    SetColor(140);
    WriteText("Unable to write ");
    WriteName(path);
    WriteName(pathEnd);
    WriteLine("!");
    CurrentAttribute = SavedAttribute;
    WriteLine("\a");
    EndRun(1);
}
