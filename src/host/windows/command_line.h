// The Windows command line as the program gets it: its own name first, quoted or not.
#pragma once

// What follows the program's name: the command tail.
const char* SkipProgramName(const char* line);
