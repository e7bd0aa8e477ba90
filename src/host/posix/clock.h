// The POSIX clock reading, broken down once in local time.
#pragma once

#include "host/host.h"

#include <ctime>

// False when local time cannot be computed, or its year does not fit 16 bits.
bool LocalReading(const timespec& now, HostClockReading* reading);
