// The run's fixed order of steps.
#pragma once

// Console, banner, command line, record, success; ends the process.
[[noreturn]] void RunSequence();
