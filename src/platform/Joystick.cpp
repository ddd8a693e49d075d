/*
 * Turns the kernel's event devices into joystick states, behind a service pointer that a fake can
 * replace. Devices opens each candidate, reads its capability bitmaps and keeps the paths that
 * look like joysticks. DeviceCount stores that list, and PathOf resolves an index against it for
 * Query and DeviceName, so an index keeps its device until the list is taken again. Query opens
 * the device anew, fetches axes, hat and keys by ioctl, and passes them through the pure mapping
 * functions. No descriptor outlives a call.
 */
#include "platform/Joystick.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace nemrix::platform {

namespace {

Joysticks* installed = nullptr;

Joysticks& LinuxService() {
    static LinuxJoysticks service;
    return service;
}

// Codes run from 0 to the maximum inclusive, hence one bit more than the maximum, rounded up to
// whole bytes: KEY_MAX 767 gives 775 / 8 = 96 bytes.
constexpr std::size_t kKeyBytes = (KEY_MAX + 8) / 8;
constexpr std::size_t kAbsBytes = (ABS_MAX + 8) / 8;

bool TestBit(const uint8_t* bits, int bit) { return (bits[bit / 8] >> (bit % 8)) & 1; }

struct DeviceBits {
    // Zeroed so that codes the kernel does not fill in read as absent.
    uint8_t keys[kKeyBytes] = {};
    uint8_t abs[kAbsBytes] = {};
};

bool ReadBits(int fd, DeviceBits& bits) {
    return ::ioctl(fd, EVIOCGBIT(EV_KEY, sizeof bits.keys), bits.keys) >= 0 &&
           ::ioctl(fd, EVIOCGBIT(EV_ABS, sizeof bits.abs), bits.abs) >= 0;
}

std::vector<int> KeysPresent(const DeviceBits& bits) {
    std::vector<int> keys;
    for (int code = BTN_MISC; code <= KEY_MAX; ++code) {
        if (TestBit(bits.keys, code)) keys.push_back(code);
    }
    return keys;
}

// Both conditions are needed: mice have buttons but sit below BTN_JOYSTICK, and the range ends
// before the tablet and touchpad tool codes, so a touchpad with absolute X and Y is not taken.
bool IsJoystick(const DeviceBits& bits) {
    if (!TestBit(bits.abs, ABS_X) || !TestBit(bits.abs, ABS_Y)) return false;
    for (int code = BTN_JOYSTICK; code <= BTN_THUMBR; ++code) {
        if (TestBit(bits.keys, code)) return true;
    }
    return false;
}

// The event device number of "eventN"; -1 for other names.
int EventNumber(const QString& name) {
    if (!name.startsWith(QLatin1String("event"))) return -1;
    bool ok = false;
    // A bare "event" leaves an empty string, which toInt rejects through ok.
    const int n = name.mid(5).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// Closes the descriptor on every return path. It must not be copied, since each copy would close
// the same number.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Joysticks& GetJoysticks() { return installed != nullptr ? *installed : LinuxService(); }
void SetJoysticks(Joysticks* joysticks) { installed = joysticks; }

// ===================================================================================== mapping

uint32_t ScaleJoystickAxis(int32_t value, int32_t min, int32_t max) {
    if (max <= min) return kJoyAxisCentre;
    // Doubles throughout: max - min can exceed int32_t. The check above also gives clamp the
    // ordered bounds it requires. For -128..127, value 0 becomes 128 * 65535 / 255 = 32896.
    const double clamped = std::clamp<double>(value, min, max);
    const double scaled = (clamped - min) * kJoyAxisMax / (static_cast<double>(max) - min);
    return static_cast<uint32_t>(std::nearbyint(scaled));
}

uint32_t JoystickHatAngle(int32_t x, int32_t y) {
    // Only the sign counts, so a hat of any range works. x = 1, y = -1 picks row 0, column 2:
    // 4500.
    const int dx = (x > 0) - (x < 0);
    const int dy = (y > 0) - (y < 0);
    // Rows: up, middle, down; columns: left, middle, right.
    static constexpr uint32_t kAngles[3][3] = {
        {31500, 0, 4500}, {27000, kJoyPovCentred, 9000}, {22500, 18000, 13500}};
    return kAngles[dy + 1][dx + 1];
}

// Codes below BTN_MISC are ordinary keys and get no bit. A device with 0x100, 0x130 and 0x131
// yields 0x130, 0x131, 0x100, so 0x100 is bit 2.
std::vector<int> JoystickButtonCodes(const std::vector<int>& keyCodesPresent) {
    std::vector<int> sorted = keyCodesPresent;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<int> order;
    for (int code : sorted) {
        if (code >= BTN_JOYSTICK && code <= KEY_MAX) order.push_back(code);
    }
    for (int code : sorted) {
        if (code >= BTN_MISC && code < BTN_JOYSTICK) order.push_back(code);
    }
    // The mask has 32 bits; Query shifts by the position in this list and relies on the cut.
    if (order.size() > 32) order.resize(32);
    return order;
}

uint32_t JoystickButtonMask(const std::vector<int>& buttonCodes, const std::vector<int>& pressed) {
    uint32_t mask = 0;
    for (std::size_t i = 0; i < buttonCodes.size() && i < 32; ++i) {
        if (std::find(pressed.begin(), pressed.end(), buttonCodes[i]) != pressed.end()) mask |= 1u << i;
    }
    return mask;
}

// ===================================================================================== Linux

LinuxJoysticks::LinuxJoysticks(std::string folder) : folder_(std::move(folder)) {}

std::vector<std::string> LinuxJoysticks::Devices() const {
    QDir dir(QString::fromStdString(folder_));
    std::vector<std::pair<int, std::string>> numbered;
    // QDir::System is what lets device nodes through; QDir::Files alone covers regular files.
    for (const QString& name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const int n = EventNumber(name);
        if (n >= 0) numbered.emplace_back(n, dir.filePath(name).toStdString());
    }
    // Sorted by number, not name, so event2 comes before event10.
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> devices;
    for (const auto& [n, path] : numbered) {
        if (static_cast<int>(devices.size()) >= kMaxJoysticks) break;
        FileCloser file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
        // A device that cannot be opened takes no index; the next joystick moves up.
        if (file.fd < 0) continue;
        DeviceBits bits;
        if (ReadBits(file.fd, bits) && IsJoystick(bits)) devices.push_back(path);
    }
    return devices;
}

int LinuxJoysticks::DeviceCount() {
    found_ = Devices();
    return static_cast<int>(found_.size());
}

std::string LinuxJoysticks::PathOf(int index) {
    // The list of the last count serves until an index lies beyond it.
    if (index >= static_cast<int>(found_.size())) found_ = Devices();
    return index >= 0 && index < static_cast<int>(found_.size()) ? found_[static_cast<std::size_t>(index)] : "";
}

bool LinuxJoysticks::Query(int index, JoystickState& state) {
    const std::string path = PathOf(index);
    if (path.empty()) return false;
    FileCloser file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return false;
    DeviceBits bits;
    if (!ReadBits(file.fd, bits)) return false;

    // False means a failed read only. A missing axis succeeds with present false and leaves out at
    // its centred default.
    auto axis = [&](int code, uint32_t& out, bool& present) {
        present = TestBit(bits.abs, code);
        if (!present) return true;
        input_absinfo info{};
        if (::ioctl(file.fd, EVIOCGABS(code), &info) < 0) return false;
        out = ScaleJoystickAxis(info.value, info.minimum, info.maximum);
        return true;
    };
    JoystickState read;
    // Each axis with the code it falls back to when the device lacks the first.
    static constexpr int kAxes[6][2] = {{ABS_X, -1},        {ABS_Y, -1},  {ABS_Z, ABS_THROTTLE},
                                        {ABS_RZ, ABS_RUDDER}, {ABS_RX, -1}, {ABS_RY, -1}};
    for (std::size_t i = 0; i < 6; ++i) {
        bool present = false;
        if (!axis(kAxes[i][0], read.axes[i], present)) return false;
        // The fallback is tried only when the first code is absent; a code of -1 means there is
        // none.
        if (!present && kAxes[i][1] >= 0 && !axis(kAxes[i][1], read.axes[i], present)) return false;
    }
    // A missing hat axis stays 0, so a device without a hat reads as centred.
    int32_t hat[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (!TestBit(bits.abs, ABS_HAT0X + k)) continue;
        input_absinfo info{};
        if (::ioctl(file.fd, EVIOCGABS(ABS_HAT0X + k), &info) < 0) return false;
        hat[k] = info.value;
    }
    read.pov = JoystickHatAngle(hat[0], hat[1]);

    uint8_t pressedBits[kKeyBytes] = {};
    if (::ioctl(file.fd, EVIOCGKEY(sizeof pressedBits), pressedBits) < 0) return false;
    // Bit positions come from the keys the device has, not those held down, so a button keeps its
    // bit whatever else is pressed.
    const std::vector<int> codes = JoystickButtonCodes(KeysPresent(bits));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (TestBit(pressedBits, codes[i])) read.buttons |= 1u << i;
    }
    // Copied only once every read has succeeded; on failure the caller's state is untouched.
    state = read;
    return true;
}

std::string LinuxJoysticks::DeviceName(int index) {
    const std::string path = PathOf(index);
    if (path.empty()) return {};
    FileCloser file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return {};
    char name[256] = {};
    // One byte less than the zeroed buffer, so the name stays terminated even when cut.
    if (::ioctl(file.fd, EVIOCGNAME(sizeof name - 1), name) < 0) return {};
    return name;
}

// ===================================================================================== fake

bool FakeJoysticks::Query(int index, JoystickState& state) {
    // Counted before any check, so failed queries count too.
    ++queries;
    if (index < 0 || index >= static_cast<int>(devices.size())) return false;
    const Device& device = devices[static_cast<std::size_t>(index)];
    if (device.fails) return false;
    state = device.state;
    return true;
}

std::string FakeJoysticks::DeviceName(int index) {
    if (index < 0 || index >= static_cast<int>(devices.size())) return {};
    return devices[static_cast<std::size_t>(index)].name;
}

}  // namespace nemrix::platform
