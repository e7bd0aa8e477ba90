// The screen texts every suite expects, read from the files beside this one, so that each
// text is stated once in the tests.
#pragma once

#include <string>
#include <vector>

// The lines of tests/expected/NAME.txt, without their line ends.
std::vector<std::string> ExpectedLines(const std::string& name);

// The banner's first line in its two colours: the program's name, and the maker's notice
// (which begins with " - ").
std::string ProgramName();
std::string MakerNotice();
// The banner's second line.
std::string Purpose();
// The banner's two lines.
std::vector<std::string> BannerLines();

// The help screen after the banner, its leading empty line included.
std::vector<std::string> HelpLines();
// What --help prints on POSIX: the same lines without the leading empty one, each ended by LF.
std::string HelpText();

std::string SuccessLine();

// "Unable to write " + path + "!", the path as it is shown.
std::string FailureLine(const std::string& path);

// What --version prints on standard output: the line with the package's version, and LF.
std::string VersionLine();

// The record file: what comes before the stamp, and the whole 64 bytes for a stamp
// (Www Mmm DD HH:MM:SS YYYY), its two lines each ended by CR LF.
std::string RecordStart();
std::string RecordOf(const std::string& stamp);
// The record of 1992-03-03 09:05:07, the moment the suites fake and the record they start from.
std::string Record1992();
