#include "fake_services.h"

#include "host/dos/services.h"
#include "host/dos/start.h"

#include <cstring>

std::uint8_t DosTailLength = 0;
char DosCommandTail[128] = {};

namespace {

constexpr std::uint16_t Handle = 5;

// Logs the call before deciding, so a failing step still shows in `calls`. `result` is set only on
// failure; on success the caller fills it.
bool Succeeds(DosStep step, const std::string& call, std::uint16_t* result) {
    Dos().calls += call + "\n";
    if (Dos().failing == step) {
        *result = Dos().error;
        return false;
    }
    return true;
}

} // namespace

FakeDos& Dos() {
    static FakeDos dos;
    return dos;
}

void SetTail(std::uint8_t length, const std::string& characters) {
    // As the start-up copies it: what the PSP holds of the characters, then a NUL.
    std::memset(DosCommandTail, 0, sizeof DosCommandTail);
    // At most 127 characters, so that a NUL still ends them. The length byte is set apart from
    // them and may disagree.
    std::memcpy(DosCommandTail, characters.data(), characters.size());
    DosTailLength = length;
}

bool DosOpenToWrite(const char* name, std::uint16_t* result) {
    // A missing file is reported ahead of any step set to fail, which lets a test reach a failing
    // create.
    if (!Dos().exists) {
        Dos().calls += std::string("open ") + name + "\n";
        *result = DosFileNotFound;
        return false;
    }
    if (!Succeeds(DosStep::Open, std::string("open ") + name, result)) {
        return false;
    }
    Dos().open = true;
    Dos().position = 0;
    *result = Handle;
    return true;
}

bool DosCreate(const char* name, std::uint16_t* result) {
    if (!Succeeds(DosStep::Create, std::string("create ") + name, result)) {
        return false;
    }
    Dos().exists = true;
    Dos().open = true;
    Dos().file.clear();
    Dos().position = 0;
    *result = Handle;
    return true;
}

bool DosWrite(std::uint16_t handle, const void* bytes, std::uint16_t count,
              std::uint16_t* written) {
    const DosStep step = count == 0 ? DosStep::Cut : DosStep::Write;
    // A wrong handle or a closed file fails before anything is logged, and leaves `written` as it
    // was.
    if (handle != Handle || !Dos().open ||
        !Succeeds(step, "write " + std::to_string(count), written)) {
        return false;
    }
    FakeDos& dos = Dos();
    if (count == 0) {
        // Cuts at the position: 100 old bytes after a write of 64 become 64.
        dos.file.resize(dos.position);
        *written = 0;
        return true;
    }
    // A short write: the call succeeds and says it stored one byte less, as on a full disk.
    *written = dos.failing == DosStep::ShortWrite ? count - 1 : count;
    const std::string stored(static_cast<const char*>(bytes), *written);
    // Overwrites in place and grows the file as needed: 64 bytes over 5 give 64, over 100 leave
    // the last 36 until the cut.
    dos.file.replace(dos.position, stored.size(), stored);
    dos.position += stored.size();
    return true;
}

bool DosCommit(std::uint16_t handle) {
    std::uint16_t error = 0;
    return handle == Handle && Dos().open && Succeeds(DosStep::Commit, "commit", &error);
}

bool DosClose(std::uint16_t handle) {
    std::uint16_t error = 0;
    if (handle != Handle || !Dos().open) {
        return false;
    }
    Dos().open = false; // closed even when DOS reports a failure
    return Succeeds(DosStep::Close, "close", &error);
}

std::uint16_t DosVersion() {
    return Dos().version;
}

// Date and time stand still, so the record a run writes can be compared whole.
DosDate DosReadDate() {
    return {1992, 3, 3, 2};
}

DosTime DosReadTime() {
    return {9, 5, 7, 42};
}

void DosExit(std::uint8_t status) {
    throw DosEnded{status};
}

FakeScreen& PcScreen() {
    static FakeScreen screen;
    return screen;
}

std::string ScreenRow(int row) {
    std::string text;
    for (const unsigned char glyph : PcScreen().glyphs[row]) {
        text.push_back(glyph == 0 ? ' ' : static_cast<char>(glyph));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The calls the host makes, as a colour text mode of 80 columns answers them on page 0. The
// cells on the screen are the DOSBox and FreeDOS suites' to check; scrolling is theirs too.
std::uint16_t Video(std::uint16_t ax, std::uint16_t bx, std::uint16_t /*cx*/, std::uint16_t dx,
                    std::uint16_t* dxOut, std::uint16_t* bxOut) {
    FakeScreen& screen = PcScreen();
    switch (ax >> 8) {
    case 0x0F: // the mode: 80 columns, mode 3, page 0
        if (bxOut != nullptr) {
            *bxOut = 0;
        }
        return 80 << 8 | 3;
    case 0x02:
        screen.row = static_cast<std::uint8_t>(dx >> 8);
        screen.column = static_cast<std::uint8_t>(dx);
        return ax;
    case 0x03:
        if (dxOut != nullptr) {
            *dxOut = static_cast<std::uint16_t>(screen.row << 8 | screen.column);
        }
        return ax;
    case 0x08:
        return static_cast<std::uint16_t>(screen.attributes[screen.row][screen.column] << 8 |
                                          screen.glyphs[screen.row][screen.column]);
    case 0x09: // once, at the cursor, which stays
        screen.glyphs[screen.row][screen.column] = static_cast<unsigned char>(ax);
        screen.attributes[screen.row][screen.column] = static_cast<std::uint8_t>(bx);
        return ax;
    case 0x0E:
        screen.bells += (ax & 0xFF) == 7 ? 1 : 0;
        return ax;
    default:
        return ax;
    }
}

// The BIOS's last row, at 40:84.
std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset) {
    return segment == 0x40 && offset == 0x84 ? 24 : 0;
}
