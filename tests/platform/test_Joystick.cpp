// The joystick service: the evdev mapping (axis ranges, hat positions, button order), the
// installed service, and, where the kernel lets a test create an input device, a game pad made
// through uinput and read back through the Linux service.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/Joystick.h"

namespace nemrix::platform {
namespace {

TEST(JoystickMapping, AxisRangesOntoTheFullScale) {
    // The offset from the minimum is scaled to 0..65535: 128 in 0..255 gives 128 * 65535 / 255 =
    // 32896. Values outside the range are clamped, so 300 gives 65535 and -5 gives 0. A range that
    // is empty or reversed cannot be divided by and yields the middle, 32767.
    const struct {
        int32_t value, min, max;
        uint32_t expected;
    } cases[] = {
        {-32768, -32768, 32767, 0}, {32767, -32768, 32767, 65535}, {0, -32768, 32767, 32768},
        {-1, -32768, 32767, 32767}, {0, 0, 255, 0},                {255, 0, 255, 65535},
        {128, 0, 255, 32896},       {300, 0, 255, 65535},          {-5, 0, 255, 0},
        {7, 7, 7, 32767},           {3, 10, 0, 32767},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleJoystickAxis(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
    }
}

TEST(JoystickMapping, HatPositions) {
    // Angles are hundredths of a degree, clockwise from up, and negative y is up: (1, -1) is 45
    // degrees, 4500. A centred hat gives 65535, which is no angle. Only the sign of each direction
    // counts, so -127 acts like -1.
    const struct {
        int32_t x, y;
        uint32_t angle;
    } cases[] = {{0, -1, 0},      {1, -1, 4500},  {1, 0, 9000},  {1, 1, 13500}, {0, 1, 18000},
                 {-1, 1, 22500},  {-1, 0, 27000}, {-1, -1, 31500}, {0, 0, 65535}, {0, -127, 0}};
    for (const auto& c : cases) EXPECT_EQ(JoystickHatAngle(c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST(JoystickMapping, ButtonOrderOfTheJoystickInterface) {
    // The result is ordered by code, whatever order the device lists its keys in. The place in
    // that order is the bit number in the mask, so BTN_EAST in second place gives 2.
    EXPECT_EQ(JoystickButtonCodes({BTN_EAST, BTN_SOUTH}), (std::vector<int>{BTN_SOUTH, BTN_EAST}));
    EXPECT_EQ(JoystickButtonMask(JoystickButtonCodes({BTN_SOUTH, BTN_EAST}), {BTN_EAST}), 2u);
    EXPECT_EQ(JoystickButtonCodes({BTN_SOUTH, BTN_TRIGGER, BTN_THUMB}),
              (std::vector<int>{BTN_TRIGGER, BTN_THUMB, BTN_SOUTH}));
    // BTN_TRIGGER is bit 0, BTN_THUMB bit 1 and BTN_SOUTH bit 2; the first and last pressed make 1
    // + 4 = 5.
    EXPECT_EQ(JoystickButtonMask(JoystickButtonCodes({BTN_SOUTH, BTN_TRIGGER, BTN_THUMB}), {BTN_SOUTH, BTN_TRIGGER}),
              5u);
    // Codes below BTN_JOYSTICK follow those above it; keys that are no buttons are left out.
    EXPECT_EQ(JoystickButtonCodes({BTN_0, BTN_TRIGGER, KEY_A}), (std::vector<int>{BTN_TRIGGER, BTN_0}));
}

TEST(JoystickService, InstalledServiceAndFake) {
    FakeJoysticks fake;
    // The last field makes queries of that device fail although it is present in the list.
    fake.devices.push_back({"Pad", {}, false});
    fake.devices.push_back({"Broken", {}, true});
    {
        ScopedJoysticks scope(fake);
        EXPECT_EQ(&GetJoysticks(), &fake);
        JoystickState state;
        EXPECT_TRUE(GetJoysticks().Query(0, state));
        EXPECT_FALSE(GetJoysticks().Query(1, state));
        EXPECT_FALSE(GetJoysticks().Query(2, state));
        EXPECT_EQ(GetJoysticks().DeviceName(0), "Pad");
        // Failed queries count as well, both the broken device and the index past the end.
        EXPECT_EQ(fake.queries, 3);
    }
    EXPECT_NE(&GetJoysticks(), &fake);
}

TEST(JoystickService, FolderWithoutEventDevicesHasNone) {
    LinuxJoysticks none("/nonexistent-input-folder");
    EXPECT_EQ(none.DeviceCount(), 0);
    JoystickState state;
    EXPECT_FALSE(none.Query(0, state));
    EXPECT_EQ(none.DeviceName(0), "");
}

// A game pad made through uinput, read back through the Linux service.
class UinputPad {
public:
    // The event types, keys and axes must be declared before UI_DEV_CREATE, which fixes the device
    // as the kernel shows it. After the first refusal the && chain issues no more ioctls, so none
    // of them can overwrite its errno.
    UinputPad() {
        fd_ = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            reason_ = std::string("/dev/uinput cannot be opened: ") + std::strerror(errno);
            return;
        }
        // The process number sets this pad apart from one made by another test run; the test finds
        // its device by this name.
        name_ = "NEMRIX test pad " + std::to_string(::getpid());
        bool ok = ::ioctl(fd_, UI_SET_EVBIT, EV_KEY) >= 0 && ::ioctl(fd_, UI_SET_EVBIT, EV_ABS) >= 0 &&
                  ::ioctl(fd_, UI_SET_KEYBIT, BTN_SOUTH) >= 0 && ::ioctl(fd_, UI_SET_KEYBIT, BTN_EAST) >= 0;
        for (int code : {ABS_X, ABS_Y, ABS_HAT0X, ABS_HAT0Y}) {
            ok = ok && ::ioctl(fd_, UI_SET_ABSBIT, code) >= 0;
            uinput_abs_setup abs{};
            abs.code = static_cast<uint16_t>(code);
            // The sticks get the full signed 16-bit range, the hat axes just -1, 0 and 1.
            abs.absinfo.minimum = code == ABS_X || code == ABS_Y ? -32768 : -1;
            abs.absinfo.maximum = code == ABS_X || code == ABS_Y ? 32767 : 1;
            ok = ok && ::ioctl(fd_, UI_ABS_SETUP, &abs) >= 0;
        }
        uinput_setup setup{};
        setup.id.bustype = BUS_VIRTUAL;
        setup.id.vendor = 0x1234;
        setup.id.product = 0x5678;
        std::snprintf(setup.name, sizeof setup.name, "%s", name_.c_str());
        ok = ok && ::ioctl(fd_, UI_DEV_SETUP, &setup) >= 0 && ::ioctl(fd_, UI_DEV_CREATE) >= 0;
        if (!ok) reason_ = std::string("uinput refuses the device: ") + std::strerror(errno);
        created_ = ok;
    }
    ~UinputPad() {
        // The descriptor can be open without a device, when the kernel refused the setup, so the
        // two are undone separately and the device goes first.
        if (created_) ::ioctl(fd_, UI_DEV_DESTROY);
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return created_; }
    const std::string& Reason() const { return reason_; }
    const std::string& Name() const { return name_; }

    void Emit(int type, int code, int value) {
        input_event event{};
        event.type = static_cast<uint16_t>(type);
        event.code = static_cast<uint16_t>(code);
        event.value = value;
        // The kernel takes whole input_event records, so a shorter write counts as a failure.
        EXPECT_EQ(::write(fd_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

private:
    int fd_ = -1;
    bool created_ = false;
    std::string name_;
    std::string reason_;
};

TEST(JoystickService, UinputGamePadReadsBackThroughTheLinuxService) {
    UinputPad pad;
    if (!pad.Ok()) GTEST_SKIP() << pad.Reason();
    LinuxJoysticks joysticks;
    int index = -1;
    // The event device appears some time after the pad's creation and may not be readable for this
    // user. After 3 seconds without it the test is skipped, not failed.
    QDeadlineTimer deadline(3000);
    while (index < 0 && !deadline.hasExpired()) {
        const int count = joysticks.DeviceCount();
        for (int i = 0; i < count; ++i) {
            if (joysticks.DeviceName(i) == pad.Name()) index = i;
        }
        if (index < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (index < 0) GTEST_SKIP() << "the event device of the uinput pad did not appear or cannot be opened";

    pad.Emit(EV_ABS, ABS_X, 32767);
    pad.Emit(EV_ABS, ABS_Y, -32768);
    pad.Emit(EV_ABS, ABS_HAT0X, 1);
    pad.Emit(EV_ABS, ABS_HAT0Y, -1);
    pad.Emit(EV_KEY, BTN_EAST, 1);
    // The events before this one form a single frame, which readers may act on once the SYN_REPORT
    // arrives.
    pad.Emit(EV_SYN, SYN_REPORT, 0);
    JoystickState state;
    QDeadlineTimer settled(3000);
    do {
        ASSERT_TRUE(joysticks.Query(index, state));
        // The button is the last change in the frame, so seeing it means that the axes and the hat
        // have been read too. If it never shows, the loop ends after 3 seconds and the checks
        // below report what is there.
        if (state.buttons == 2u) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (!settled.hasExpired());
    // Both ends of the stick range are covered: 32767 becomes 65535 and -32768 becomes 0. The hat
    // at (1, -1) reads 4500, and BTN_EAST is bit 1, so the mask is 2.
    EXPECT_EQ(state.axes[0], 65535u);
    EXPECT_EQ(state.axes[1], 0u);
    EXPECT_EQ(state.axes[2], kJoyAxisCentre);  // no Z axis
    EXPECT_EQ(state.pov, 4500u);
    EXPECT_EQ(state.buttons, 2u);
}

}  // namespace
}  // namespace nemrix::platform
