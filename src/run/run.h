// The run's fixed order of steps.
#pragma once

// The command line decided (the version answered there, before anything shows); console,
// banner, command line acted on, record, success; ends the process.
[[noreturn]] void RunSequence();
