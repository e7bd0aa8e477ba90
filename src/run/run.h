// The run's fixed order of steps.
#pragma once

// The command line decided and acted on (--help and --version answered there, before anything
// shows; else the console and banner first); record; success. Ends the process.
[[noreturn]] void RunSequence();
