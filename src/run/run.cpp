#include "run/run.h"

#include "host/host.h"
#include "record/last_time_file.h"
#include "run/command_line.h"

FixedText<79> TargetPath;
TextAttribute SavedAttribute = 0x07;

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
}

void ShowSuccess() {
    SetColor(10);
    WriteLine("Successful!");
    CurrentAttribute = SavedAttribute;
}

void EndRun(int status) {
    ConsoleEnd();
    HostEndProcess(status);
}

void RunSequence() {
    ConsoleStart();
    ShowBanner();
    ReadCommandLine();
    WriteLastTimeFile(TargetPath.View());
    ShowSuccess();
    EndRun(0);
}
