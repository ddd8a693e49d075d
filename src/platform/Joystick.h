#pragma once
// Joysticks and game pads in the terms of a classic multimedia joystick interface: a device count
// and, per device, a query of six axes (0..65535), the point-of-view hat (hundredths of degrees,
// 65535 centred) and a 32-bit button mask.
//
// Linux (LinuxJoysticks): the kernel's input event devices (/dev/input/event*). Joysticks are the
// devices with absolute X and Y axes and joystick or game-pad buttons, in the order of their event
// device numbers, at most 16, numbered from 0 without gaps (the list is taken at each count and
// kept for the queries). A query reads the present state
// (EVIOCGABS per axis, EVIOCGKEY) and never waits. X, Y, Z, R, U, V are ABS_X, ABS_Y, ABS_Z (else
// ABS_THROTTLE), ABS_RZ (else ABS_RUDDER), ABS_RX, ABS_RY, scaled from the device's range onto
// 0..65535; a missing axis or one of zero width reads 32767. The hat comes from ABS_HAT0X and
// ABS_HAT0Y. Button bit i is the i-th key the device has in the order of the kernel's joystick
// interface (codes from BTN_JOYSTICK upwards, then from BTN_MISC upwards).
//
// The service is installed like the clock: GetJoysticks / SetJoysticks / ScopedJoysticks.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix::platform {

inline constexpr uint32_t kJoyAxisCentre = 32767;
inline constexpr uint32_t kJoyAxisMax = 65535;
inline constexpr uint32_t kJoyPovCentred = 65535;
inline constexpr int kMaxJoysticks = 16;

struct JoystickState {
    std::array<uint32_t, 6> axes{kJoyAxisCentre, kJoyAxisCentre, kJoyAxisCentre,
                                 kJoyAxisCentre, kJoyAxisCentre, kJoyAxisCentre};  // X Y Z R U V
    uint32_t pov = kJoyPovCentred;
    uint32_t buttons = 0;
};

class Joysticks {
public:
    virtual ~Joysticks() = default;
    // Devices present (the query of index 0 .. count - 1 may still fail).
    virtual int DeviceCount() = 0;
    // The present state of a device; false when it is missing or cannot be read.
    virtual bool Query(int index, JoystickState& state) = 0;
    // The device's name; empty when missing.
    virtual std::string DeviceName(int index) = 0;
};

// The installed service (the Linux one unless a test installed another).
Joysticks& GetJoysticks();
// Installs a service; nullptr restores the Linux one. The caller keeps ownership.
void SetJoysticks(Joysticks* joysticks);

class ScopedJoysticks {
public:
    explicit ScopedJoysticks(Joysticks& joysticks) { SetJoysticks(&joysticks); }
    ~ScopedJoysticks() { SetJoysticks(nullptr); }
    ScopedJoysticks(const ScopedJoysticks&) = delete;
    ScopedJoysticks& operator=(const ScopedJoysticks&) = delete;
};

class LinuxJoysticks final : public Joysticks {
public:
    // The event devices of a folder (the tests' own; /dev/input by default).
    explicit LinuxJoysticks(std::string folder = "/dev/input");
    int DeviceCount() override;
    bool Query(int index, JoystickState& state) override;
    std::string DeviceName(int index) override;

private:
    // The joystick event devices, in the order of their numbers.
    std::vector<std::string> Devices() const;
    std::string PathOf(int index);
    std::string folder_;
    std::vector<std::string> found_;
};

// Joysticks in memory for the tests: a device list the test fills, and the queries counted.
class FakeJoysticks final : public Joysticks {
public:
    struct Device {
        std::string name;
        JoystickState state;
        bool fails = false;
    };
    std::vector<Device> devices;
    int queries = 0;

    int DeviceCount() override { return static_cast<int>(devices.size()); }
    bool Query(int index, JoystickState& state) override;
    std::string DeviceName(int index) override;
};

// The evdev mapping, as pure functions.
// value in min..max onto 0..65535 (nearest); a range of zero width (or reversed) gives 32767.
uint32_t ScaleJoystickAxis(int32_t value, int32_t min, int32_t max);
// The hat angle of the two hat axes (negative left/up, positive right/down): up 0, up-right
// 4500, right 9000 ... up-left 31500; centred 65535.
uint32_t JoystickHatAngle(int32_t x, int32_t y);
// The key codes a device has, in the order of its button bits (at most 32 count).
std::vector<int> JoystickButtonCodes(const std::vector<int>& keyCodesPresent);
// The button mask of the pressed keys among the codes in bit order.
uint32_t JoystickButtonMask(const std::vector<int>& buttonCodes, const std::vector<int>& pressed);

}  // namespace nemrix::platform
