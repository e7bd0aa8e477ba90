// The POSIX clock reading, broken down once in local time.
#pragma once

#include "host/host.h"

#include <ctime>

HostClockReading LocalReading(const timespec& now);
