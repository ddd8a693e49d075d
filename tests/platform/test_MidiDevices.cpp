// The MIDI layer: the wire length of every status byte, the packing of received bytes, and the fake
// devices' opening, sending, joining and closing as the drivers rely on them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/MidiDevices.h"

namespace nemrix::platform {
namespace {

TEST(MidiMessages, EveryStatusHasItsWireLength) {
    struct Case {
        uint8_t status;
        int length;
    };
    // Length 0 marks what cannot be a short message: data bytes below 0x80, the system exclusive
    // bytes 0xF0 and 0xF7, and the undefined 0xF4 and 0xF5. For channel messages the low four bits
    // are the channel and do not change the length.
    const Case cases[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2},
                          {0xDF, 2}, {0xE0, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 0},
                          {0xF5, 0}, {0xF6, 1}, {0xF7, 0}, {0xF8, 1}, {0xFA, 1}, {0xFE, 1}, {0xFF, 1}};
    for (const Case& c : cases) EXPECT_EQ(ShortMessageLength(c.status), c.length) << int{c.status};
    // The status is the lowest byte and the data follow upwards. The status also sets how many
    // bytes are taken, so 0x0064C0 gives two bytes, without a trailing zero.
    EXPECT_EQ(ShortMessageBytes(0x643C90), (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(ShortMessageBytes(0x0064C0), (std::vector<uint8_t>{0xC0, 0x64}));
    EXPECT_EQ(ShortMessageBytes(0x0000F6), (std::vector<uint8_t>{0xF6}));
    EXPECT_TRUE(ShortMessageBytes(0x3C).empty());
}

TEST(MidiMessages, ReceivedBytesPackStatusFirst) {
    const uint8_t note[] = {0x90, 0x3C, 0x64};
    const uint8_t clock[] = {0xF8};
    const uint8_t sysex[] = {0xF0, 1, 2, 0xF7};
    EXPECT_EQ(PackReceivedBytes(note, 3), 0x643C90u);
    EXPECT_EQ(PackReceivedBytes(clock, 1), 0xF8u);
    // Four bytes do not fit a packed message; they give 0, as do an empty and a null input.
    EXPECT_EQ(PackReceivedBytes(sysex, 4), 0u);
    EXPECT_EQ(PackReceivedBytes(note, 0), 0u);
    EXPECT_EQ(PackReceivedBytes(nullptr, 2), 0u);
}

TEST(FakeMidi, OpensKnownDevicesSendsJoinsAndCloses) {
    FakeMidiDevices devices;
    devices.inputs = {"Keys"};
    devices.outputs = {"Synth", "Sampler"};
    std::vector<uint32_t> received;
    const MidiHandle in = devices.OpenInput(0, [&](int device, uint32_t message) {
        EXPECT_EQ(device, 0);
        received.push_back(message);
    });
    const MidiHandle out = devices.OpenOutput(1);
    ASSERT_NE(in, 0u);
    ASSERT_NE(out, 0u);
    // Handle 0 reports a failed open, here for an index past the end.
    EXPECT_EQ(devices.OpenInput(1, nullptr), 0u);
    EXPECT_EQ(devices.OpenOutput(2), 0u);
    EXPECT_EQ(devices.OpenOutput(-1), 0u);

    // While joined, a message goes both to the callback and to the output. After Disconnect only
    // the callback gets it, so 0xF8 is received but not sent.
    devices.Connect(in, out);
    devices.Inject(0, 0x643C90);
    devices.Disconnect(in, out);
    devices.Inject(0, 0xF8);
    EXPECT_EQ(received, (std::vector<uint32_t>{0x643C90, 0xF8}));
    EXPECT_EQ(devices.SentBytes(1), (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_FALSE(devices.SendShort(out, 0xF0));  // no short message

    devices.Connect(in, out);
    devices.CloseOutput(out);
    devices.Inject(0, 0xFE);  // the join ended with the output
    EXPECT_EQ(devices.Sent(1).size(), 1u);
    EXPECT_FALSE(devices.SendShort(out, 0xF8));
    devices.CloseInput(in);
    // Closing twice is allowed, and the second call is not counted.
    devices.CloseInput(in);
    devices.Inject(0, 0xFE);
    // The third message is the 0xFE injected while the input was still open; the one after
    // CloseInput is not delivered.
    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(devices.InputOpens(), 1);
    EXPECT_EQ(devices.InputCloses(), 1);
    EXPECT_EQ(devices.OutputCloses(), 1);
}

}  // namespace
}  // namespace nemrix::platform
