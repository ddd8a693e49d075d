// What the Kivra modules share: the request spacing on the tick count (also across its wrap), pin
// values on the wire, the ports made from letter codes and their bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hardware/modules/VolqurCommon.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using VolqurCommonTest = HardwareTest;

// A true answer restarts the interval from the moment of the call, not from when it fell due.
// After the 450 ms step the request is 250 ms late; 199 ms later it is still not due, although
// counting from the missed time would give 449.
TEST_F(VolqurCommonTest, RequestsAreSpacedByTheDelayAndAWrappedTickRestartsIt) {
    TVolqurRequestTimer timer;
    const struct {
        int64_t advanceMs;
        bool due;
    } steps[] = {{0, false}, {199, false}, {1, true}, {0, false}, {199, false}, {1, true}, {450, true}, {199, false}};
    for (const auto& s : steps) {
        clock.AdvanceMs(s.advanceMs);
        EXPECT_EQ(timer.Due(200), s.due) << "tick " << clock.TickCount();
    }

    // Close to the 32-bit wrap: the tick count that went back starts the interval again.
    clock.SetTickBase(0xFFFFFFFFull - clock.TickCount() - 9);  // tick 2^32 - 10
    timer.LastRequest = clock.TickCount();
    // Just 15 ms have passed, but tick 5 is below the stored tick. The call answers false and
    // stores 5, so the next request is due at tick 205.
    clock.AdvanceMs(15);  // tick 5
    EXPECT_FALSE(timer.Due(200));
    EXPECT_EQ(timer.LastRequest, 5u);
    clock.AdvanceMs(199);
    EXPECT_FALSE(timer.Due(200));
    clock.AdvanceMs(1);
    EXPECT_TRUE(timer.Due(200));
    // A delay of 0 is met at once, even straight after a request with no time passed.
    EXPECT_TRUE(timer.Due(0));
}

// 1e18 still fits a signed 64-bit integer, whose limit is about 9.22e18; 1e19, infinity and NaN do
// not and become 0.
TEST(VolqurWire, ValuesAreRoundedHalvesToEvenAndOddOnesCountAsZero) {
    const struct {
        long double value;
        int64_t wire;
    } cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-1.5L, -2},
        {255.4L, 255},
        {1e18L, 1000000000000000000LL},
        {1e19L, 0},
        {-1e19L, 0},
        {std::numeric_limits<long double>::infinity(), 0},
        {std::nanl(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VolqurWireValue(c.value), c.wire) << static_cast<double>(c.value);
    EXPECT_EQ(VolqurReferenceCode(0), 0);
    EXPECT_EQ(VolqurReferenceCode(1), 1);
    // The code skips 2: index 2 gives 3, and so does the invalid index -1.
    EXPECT_EQ(VolqurReferenceCode(2), 3);
    EXPECT_EQ(VolqurReferenceCode(-1), 3);
}

// Pins are indexed from 0 in the port, but the D codes start at bit 2 on the wire. Pins 0 and 5
// are then bits 2 and 7, 0x04 + 0x80 = 0x84, while unshifted ports give 0x01 + 0x20 = 0x21.
TEST(VolqurPorts, LetterCodesMakeNamesLabelsAndShiftedBytes) {
    const struct {
        char code;
        const char* name;
        const char* firstDescription;
        const char* lastLabel;
        uint8_t pinsHigh;  // pins 0 and 5 high
    } cases[] = {
        {'B', "Port B (read) ", "Port B (read) 0", "B5", 0x21},
        {'D', "Port D (read) ", "Port D (read) 2", "D7", 0x84},
        {'I', "Port C (write) ", "Port C (write) 0", "C5", 0x21},
        {'J', "Port D (write) ", "Port D (write) 2", "D7", 0x84},
        {'K', "Data Direction B (HI=INPUT)", "Data Direction B0", "DRB5", 0x21},
        {'M', "Data Direction D (HI=INPUT)", "Data Direction D2", "DRD7", 0x84},
    };
    for (const auto& c : cases) {
        TVOLQUR_DigitalPort port(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(port.Name, c.name);
        ASSERT_EQ(port.Pins.size(), 6u);
        EXPECT_EQ(port.PinAt(0).Description, c.firstDescription);
        EXPECT_EQ(port.PinAt(5).Label, c.lastLabel);
        EXPECT_EQ(port.PinAt(5).RangeMax, 5.0L);
        port.PinAt(0).SetDigital(true);
        port.PinAt(5).SetDigital(true);
        EXPECT_EQ(port.WireByte(), c.pinsHigh);
        // Lowers the pins first, so that the next check depends on the byte taken and not on pins
        // left high.
        port.TakeWireByte(0);
        EXPECT_EQ(port.WireByte(), 0);
        port.TakeWireByte(c.pinsHigh);
        // Read without the wire shift, so both kinds of port give 0x21 for pins 0 and 5.
        EXPECT_EQ(port.GetPinsAsWord(), 0x21);
    }
    EXPECT_TRUE(TVOLQUR_DigitalPort('X').Pins.empty());
}

}  // namespace
}  // namespace nemrix::hwtest
