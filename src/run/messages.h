// The banner and the messages of the success and failure endings.
#pragma once

#include <string_view>

// The two banner lines, sent at once so that they show while the rest of the run waits.
void ShowBanner();

void ShowSuccess();

// "Unable to write " + path + "!" in blinking light red, the bell and an empty line. The path is
// shown as the host opens it, each "\" as its separator; one too long to be built comes in two
// parts, path and pathEnd, and is shown whole.
void ShowFailure(std::string_view path, std::string_view pathEnd = {});

// ShowFailure, then status 1.
[[noreturn]] void ReportWriteFailure(std::string_view path, std::string_view pathEnd = {});
