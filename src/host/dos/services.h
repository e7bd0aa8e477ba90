// The DOS and video BIOS calls the DOS programs make, one plain function each, so that a test
// can stand in for DOS and make any call fail. Real mode, tiny model: every pointer is an
// offset in the one segment that DS, ES and SS all hold. Each call that can fail returns false
// when DOS set the carry flag; the host decides what is a failure.
#pragma once

#include "host/dos/clock.h"

#include <cstdint>

// DOS's error code for a name that is not there (its directory is).
constexpr std::uint16_t DosFileNotFound = 2;

// 3Dh: opens `name` write-only in compatibility mode, at offset 0. `result` is the handle, or
// DOS's error code when it failed.
bool DosOpenToWrite(const char* name, std::uint16_t* result);

// 3Ch with the normal attribute: creates `name`, emptying a file of that name. `result` is the
// handle, or DOS's error code.
bool DosCreate(const char* name, std::uint16_t* result);

// 40h at the file's position. `written` is what DOS says it stored. A count of 0 cuts the file
// where it stands.
bool DosWrite(std::uint16_t handle, const void* bytes, std::uint16_t count, std::uint16_t* written);

// 68h: what DOS holds of the file goes to the disk. DOS 3.3 and later.
bool DosCommit(std::uint16_t handle);

bool DosClose(std::uint16_t handle);

// 30h: the major version in the high byte, the minor (10 for 3.10) in the low one.
std::uint16_t DosVersion();

// One call each: DosClockReading makes one reading of the clock from the two.
DosDate DosReadDate();
DosTime DosReadTime();

// `status` is what a batch file's IF ERRORLEVEL reads. DOS puts INT 22h to 24h back from the
// PSP, so the start-up's handlers go with the program.
[[noreturn]] void DosExit(std::uint8_t status);

// INT 10h with these registers; AX as it comes back, and DX and BX where asked for.
std::uint16_t Video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx,
                    std::uint16_t* dxOut = nullptr, std::uint16_t* bxOut = nullptr);

// A byte outside the segment.
std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset);
