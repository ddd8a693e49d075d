// The MIDI port objects: the number clamps, the kinds' status bytes, what the send ports put on the
// wire (changes, clock edges, run start) and how the receive ports filter, queue and present
// messages with their clock output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "hardware/protocols/MidiPorts.h"
#include "platform/MidiDevices.h"

namespace nemrix {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the MIDI number helpers first and then single port objects, without a circuit around
// them. Ports come from CreateMidiPort by kind number, are started with SimStart and advance one
// step per MachEsJetzt, with pins found by label. For a send port the test sets input pins and
// compares the bytes that the fake output collected in that step. For a receive port it hands
// packed messages to AcceptMessage, steps until the clock output falls, and then reads the data
// pins.
TEST(MidiNumbers, ClampsRoundHalvesToEvenAndSplitFourteenBits) {
    struct Case {
        long double value;
        int data7;
        int channel;
    };
    // Both clamps round before they limit. 2.5 goes to 2 and 3.5 to 4, as halves go to the even
    // number; 127.5 becomes 128 and is then limited to 127. Not-a-number gives 0.
    const Case cases[] = {{200.0L, 127, 15}, {-3.0L, 0, 0},   {2.5L, 2, 2},    {3.5L, 4, 4},
                          {16.7L, 17, 15},   {127.5L, 127, 15}, {std::numeric_limits<long double>::quiet_NaN(), 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClampData7(c.value), c.data7) << static_cast<double>(c.value);
        EXPECT_EQ(ClampChannel(c.value), c.channel) << static_cast<double>(c.value);
    }
    // 0xFF cannot be a 7-bit half, so a byte left unwritten would show up.
    uint8_t low = 0xFF;
    uint8_t high = 0xFF;
    // The value is split as high * 128 + low: 8192 is 64 * 128 + 0, and 300 is 2 * 128 + 44, which
    // gives 0x02 and 0x2C. Values above the range stop at 16383, where both halves are 0x7F.
    EXPECT_EQ(SplitData14(8192.0L, low, high), 8192);
    EXPECT_EQ(low, 0x00);
    EXPECT_EQ(high, 0x40);
    EXPECT_EQ(SplitData14(99999.0L, low, high), 16383);
    EXPECT_EQ(low, 0x7F);
    EXPECT_EQ(high, 0x7F);
    EXPECT_EQ(SplitData14(300.0L, low, high), 300);
    EXPECT_EQ(low, 0x2C);
    EXPECT_EQ(high, 0x02);
    // The status byte is the lowest one, followed by the first and the second data byte: 0x90,
    // 0x3C, 0x64 pack to 0x643C90.
    EXPECT_EQ(PackShortMessage(0x90, 60, 100), 0x643C90u);
}

TEST(MidiNumbers, KindsHaveTheirStatusBytesAndOthersKinds) {
    const uint8_t status[kMidiKindCount] = {0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF6, 0xF8,
                                            0xFA, 0xFB, 0xFC, 0xFE, 0xFF, 0xF3, 0xF2};
    ASSERT_EQ(MidiKindNames().size(), static_cast<std::size_t>(kMidiKindCount));
    for (int kind = 0; kind < kMidiKindCount; ++kind) {
        EXPECT_EQ(MidiKindStatus(kind), status[kind]) << kind;
        // Kinds 0 to 5 are channel messages and have no system kind, hence -1. From kind 6 on it
        // is the low half of the status byte, for example 6 for 0xF6.
        EXPECT_EQ(MidiOthersKind(kind), kind < 6 ? -1 : status[kind] & 0x0F) << kind;
        std::unique_ptr<TMidiPort> send = CreateMidiPort(kind, false);
        std::unique_ptr<TMidiPort> receive = CreateMidiPort(kind, true);
        ASSERT_TRUE(send && receive) << kind;
        // The clock is the last pin in both directions of port: an input (1) when sending, an
        // output (0) when receiving.
        EXPECT_EQ(send->Pins.back()->Label, "|CLK");
        EXPECT_EQ(send->Pins.back()->Direction, 1);
        EXPECT_EQ(receive->Pins.back()->Direction, 0);
    }
    EXPECT_EQ(MidiKindNames()[7], "Timing Clock");
    // Kind 14 is the last one, so 15 must give status 0 and no port instead of reading past the
    // table.
    EXPECT_EQ(MidiKindStatus(15), 0);
    EXPECT_EQ(CreateMidiPort(15, false), nullptr);
    EXPECT_EQ(CreateMidiPort(6, false)->Name, "Send Tune Request");
    EXPECT_EQ(CreateMidiPort(14, true)->Name, "Receive Song Position");
}

// A send port on an output of the fake devices, stepped by hand.
class SendPortTest : public ::testing::Test {
protected:
    SendPortTest() : scope_(devices) { devices.outputs = {"Synth"}; }

    // Replaces the current port with a fresh one. The cast is unchecked, so Port must be the send
    // class that belongs to the kind.
    template <class Port>
    Port& Make(int kind) {
        port = CreateMidiPort(kind, false);
        port->DeviceHandle = devices.OpenOutput(0);
        port->Pins.back()->SetValue(5.0L);  // an unconnected clock input reads high
        port->SimStart();
        return static_cast<Port&>(*port);
    }
    void Set(const char* label, long double value) {
        for (auto& pin : port->Pins) {
            if (pin->Label == label) return pin->SetValue(value);
        }
        ADD_FAILURE() << label;
    }
    // Clears the record first, so the result holds the bytes of this one step only.
    Bytes Step() {
        devices.ClearSent();
        port->MachEsJetzt();
        return devices.SentBytes(0);
    }

    platform::FakeMidiDevices devices;
    std::unique_ptr<TMidiPort> port;

private:
    // Declared after devices, so it is built later and destroyed earlier; the fake outlives the
    // scope that refers to it.
    platform::ScopedMidiDevices scope_;
};

TEST_F(SendPortTest, NoteFollowsOnEdgesAndRepeatsOnTheClock) {
    Make<TMidiSendNotePort>(0);
    Set("CHN", 1);
    Set("NOTE", 60);
    Set("VEL", 100);
    EXPECT_EQ(Step(), Bytes{});
    Set("ON", 5);
    EXPECT_EQ(Step(), (Bytes{0x91, 0x3C, 0x64}));
    // While ON stays high, a new note number alone sends nothing; it goes out with the next
    // falling clock edge.
    Set("NOTE", 61);
    EXPECT_EQ(Step(), Bytes{});
    Set("|CLK", 0);
    EXPECT_EQ(Step(), (Bytes{0x91, 0x3D, 0x64}));
    Set("|CLK", 5);
    EXPECT_EQ(Step(), Bytes{});
    Set("ON", 0);
    // The note-off (0x81) carries the NOTE pin's value of that step, 60, and not the 61 sent last.
    Set("NOTE", 60);
    EXPECT_EQ(Step(), (Bytes{0x81, 0x3C, 0x64}));
    // The note state survives a stop and a start.
    Set("ON", 5);
    EXPECT_EQ(Step(), (Bytes{0x91, 0x3C, 0x64}));
    port->SimStop();
    port->SimStart();
    // ON is still high and the port remembers it across the restart, so no second note-on is sent.
    EXPECT_EQ(Step(), Bytes{});
}

TEST_F(SendPortTest, ControlChangeSendsOnValueChangesAndClockEdgesOnly) {
    Make<TMidiSendControlChangePort>(2);
    EXPECT_EQ(Step(), Bytes{});  // a new port's value 0 counts as sent

    // A fresh port starts again from value 0, so 64 counts as a change.
    Make<TMidiSendControlChangePort>(2);
    Set("CTL", 7);
    Set("VAL", 64);
    EXPECT_EQ(Step(), (Bytes{0xB0, 0x07, 0x40}));
    EXPECT_EQ(Step(), Bytes{});
    // Controller number and channel do not trigger by themselves; their new values travel with the
    // next message, here the one from the clock edge.
    Set("CTL", 8);
    Set("CHN", 3);
    EXPECT_EQ(Step(), Bytes{});
    Set("|CLK", 0);
    EXPECT_EQ(Step(), (Bytes{0xB3, 0x08, 0x40}));
    // The clock is still low, so this message comes from the value change alone. 200 is limited to
    // 0x7F.
    Set("VAL", 200);
    EXPECT_EQ(Step(), (Bytes{0xB3, 0x08, 0x7F}));
}

TEST_F(SendPortTest, ProgramPressurePitchAndSystemMessagesHaveTheirBytes) {
    Make<TMidiSendPrgChangePort>(3);
    Set("PRG", 100);
    EXPECT_EQ(Step(), (Bytes{0xC0, 0x64}));

    Make<TMidiSendChannelAftertouchPort>(4);
    Set("CHN", 2);
    // 3.5 rounds to the even 4, the same rule as in the clamp test.
    Set("CAT", 3.5L);
    EXPECT_EQ(Step(), (Bytes{0xD2, 0x04}));

    Make<TMidiSendPitchwheelPort>(5);
    // Pitch is sent low half first: 8192 gives 0x00, 0x40.
    Set("PTCH", 8192);
    EXPECT_EQ(Step(), (Bytes{0xE0, 0x00, 0x40}));
    Set("PTCH", 16383);
    EXPECT_EQ(Step(), (Bytes{0xE0, 0x7F, 0x7F}));

    Make<TMidiSendOthersPort>(6);
    EXPECT_EQ(Step(), Bytes{});  // system messages go out on clock edges only
    Set("|CLK", 0);
    EXPECT_EQ(Step(), Bytes{0xF6});

    Make<TMidiSendOthersPort>(14);
    // 300 is 2 * 128 + 44, sent as 0x2C and then 0x02.
    Set("POS", 300);
    Set("|CLK", 0);
    EXPECT_EQ(Step(), (Bytes{0xF2, 0x2C, 0x02}));

    Make<TMidiSendOthersPort>(13);
    Set("SONG", 5);
    Set("|CLK", 0);
    EXPECT_EQ(Step(), (Bytes{0xF3, 0x05}));
}

TEST_F(SendPortTest, AClockLowInTheFirstStepTriggersOnceAndAHighOneNever) {
    Make<TMidiSendOthersPort>(7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Step(), Bytes{});
    Make<TMidiSendOthersPort>(7);
    // The level before the first step counts as high, so a clock that is low from the beginning
    // makes one falling edge. The second step sees no change and stays silent.
    Set("|CLK", 0);
    EXPECT_EQ(Step(), Bytes{0xF8});
    EXPECT_EQ(Step(), Bytes{});
}

TEST_F(SendPortTest, APortWithoutDeviceSendsNothing) {
    Make<TMidiSendPrgChangePort>(3);
    // Handle 0 stands for no device. The program change below would otherwise send 0xC0, 0x64.
    port->DeviceHandle = 0;
    Set("PRG", 100);
    EXPECT_EQ(Step(), Bytes{});
}

// ===================================================================================== receive

class ReceivePortTest : public ::testing::Test {
protected:
    // No input device is opened: the tests play its part by calling AcceptMessage themselves.
    TMidiPort& Make(int kind) {
        port = CreateMidiPort(kind, true);
        port->SimStart();
        return *port;
    }
    long double Pin(const char* label) const {
        for (const auto& pin : port->Pins) {
            if (pin->Label == label) return pin->Value;
        }
        ADD_FAILURE() << label;
        return -1.0L;
    }
    void Set(const char* label, long double value) {
        for (auto& pin : port->Pins) {
            if (pin->Label == label) return pin->SetValue(value);
        }
        ADD_FAILURE() << label;
    }
    // Steps until the clock output falls; the steps taken (-1 when it never does).
    int StepsToFall(int limit = 100) {
        for (int n = 1; n <= limit; ++n) {
            // The level is taken before the step, so a fall within this very step is noticed. A
            // clock that is low at the start has to rise first, which adds steps to the count.
            const bool wasHigh = Pin("|CLK") > 2.5L;
            port->MachEsJetzt();
            if (wasHigh && Pin("|CLK") < 2.5L) return n;
        }
        return -1;
    }

    std::unique_ptr<TMidiPort> port;
};

TEST_F(ReceivePortTest, NoteMessagesSetVelocityAndOnLevel) {
    struct Case {
        uint32_t message;
        long double on;
        long double velocity;
    };
    // A note-on with velocity 0 counts as note off, while velocity 1 already switches ON to 5 V. A
    // real note-off (0x80) still shows its velocity, 64.
    const Case cases[] = {{PackShortMessage(0x80, 60, 64), 0.0L, 64.0L},
                          {PackShortMessage(0x90, 60, 0), 0.0L, 0.0L},
                          {PackShortMessage(0x90, 60, 1), 5.0L, 1.0L},
                          {PackShortMessage(0x95, 61, 100), 5.0L, 100.0L}};
    for (const Case& c : cases) {
        Make(0);
        port->AcceptMessage(c.message);
        // The pins are compared after the falling edge, which marks the message as presented.
        ASSERT_GT(StepsToFall(), 0);
        EXPECT_EQ(Pin("ON"), c.on) << std::hex << c.message;
        EXPECT_EQ(Pin("VEL"), c.velocity);
        EXPECT_EQ(Pin("NOTE"), (c.message >> 8) & 0xFF);
        EXPECT_EQ(Pin("CHN"), c.message & 0x0F);
    }
}

TEST_F(ReceivePortTest, QueuedMessagesComeOnePerTwelveStepsAndIdleKeepsTheClockHigh) {
    Make(2);
    port->MachEsJetzt();  // the clock goes high
    for (int i = 0; i < 20; ++i) port->MachEsJetzt();
    EXPECT_EQ(Pin("|CLK"), 5.0L);
    // All three arrive between two steps, so they have to wait in the queue and come out in order.
    for (uint8_t value : {10, 20, 30}) port->AcceptMessage(PackShortMessage(0xB0, 7, value));
    // The clock is already high from idling, so the first message needs one step; each following
    // fall comes a full period of 12 steps later.
    EXPECT_EQ(StepsToFall(), 1);
    EXPECT_EQ(Pin("VAL"), 10.0L);
    EXPECT_EQ(StepsToFall(), 12);
    EXPECT_EQ(Pin("VAL"), 20.0L);
    EXPECT_EQ(StepsToFall(), 12);
    EXPECT_EQ(Pin("VAL"), 30.0L);
    // 30 steps are more than two periods, so a repeated or leftover message would be noticed.
    EXPECT_EQ(StepsToFall(30), -1);
    EXPECT_EQ(Pin("|CLK"), 5.0L);
    // Messages of other kinds never queue.
    port->AcceptMessage(PackShortMessage(0x90, 7, 1));
    EXPECT_EQ(port->QueueLength(), 0u);
}

TEST_F(ReceivePortTest, TheDataFilterSelectsTheProgramAndIsNeverWritten) {
    Make(3);
    port->SetDataFilter(true);
    Set("PRG", 100);
    port->MachEsJetzt();
    // Program 99 is refused before it reaches the queue. Program 100 passes although its channel
    // is 4, because only the data filter is on.
    port->AcceptMessage(PackShortMessage(0xC0, 99, 0));
    port->AcceptMessage(PackShortMessage(0xC4, 100, 0));
    ASSERT_EQ(port->QueueLength(), 1u);
    ASSERT_GT(StepsToFall(), 0);
    EXPECT_EQ(Pin("PRG"), 100.0L);
    EXPECT_EQ(Pin("CHN"), 4.0L);
}

TEST_F(ReceivePortTest, TheChannelFilterIgnoresOtherChannelsAndLeavesTheChannelPin) {
    Make(5);
    port->SetChannelFilter(true);
    Set("CHN", 2.4L);  // clamps to channel 2
    port->MachEsJetzt();
    port->AcceptMessage(PackShortMessage(0xE1, 0, 0x40));
    // Channel 2 matches the rounded pin value, and the halves 0x7F and 0x7F join to 127 * 128 +
    // 127 = 16383. The message for channel 1 before it is not queued.
    port->AcceptMessage(PackShortMessage(0xE2, 0x7F, 0x7F));
    ASSERT_EQ(port->QueueLength(), 1u);
    ASSERT_GT(StepsToFall(), 0);
    EXPECT_EQ(Pin("PTCH"), 16383.0L);
    // The pin still reads 2.4; had the port written the received channel, it would be 2.
    EXPECT_EQ(Pin("CHN"), 2.4L);
}

TEST_F(ReceivePortTest, FiltersMoveTheirPinsBetweenOutputAndInput) {
    Make(0);
    TPin& channel = *port->Pins[1];
    TPin& note = *port->Pins[2];
    // Both filters are switched off explicitly, so the test does not depend on their initial
    // state.
    port->SetChannelFilter(false);
    port->SetDataFilter(false);
    EXPECT_EQ(channel.Direction, 0);
    EXPECT_EQ(note.Direction, 0);
    port->SetChannelFilter(true);
    EXPECT_EQ(channel.Direction, 1);
    EXPECT_EQ(note.Direction, 0);
    port->SetDataFilter(true);
    EXPECT_EQ(note.Direction, 1);
    // Ports without a data filter keep their value pin an output.
    Make(4);
    // Make has replaced the port, so the channel and note references above no longer refer to
    // living pins; the pin is looked up again.
    port->SetDataFilter(true);
    EXPECT_EQ(port->Pins[1]->Direction, 0);
}

TEST_F(ReceivePortTest, SystemPortsTakeTheirOwnStatusOnly) {
    Make(14);
    port->AcceptMessage(PackShortMessage(0xF2, 0x2C, 0x02));
    port->AcceptMessage(PackShortMessage(0xF3, 1, 0));
    port->AcceptMessage(PackShortMessage(0xF8, 0, 0));
    ASSERT_EQ(port->QueueLength(), 1u);
    ASSERT_GT(StepsToFall(), 0);
    // The halves are joined again: 0x2C + 0x02 * 128 = 44 + 256 = 300.
    EXPECT_EQ(Pin("POS"), 300.0L);
    Make(7);
    port->AcceptMessage(PackShortMessage(0xF8, 0, 0));
    EXPECT_EQ(port->QueueLength(), 1u);
}

TEST_F(ReceivePortTest, TheQueueStopsAtItsLimitAndRunStartEmptiesIt) {
    Make(7);
    // Ten messages more than the queue holds: they are refused and counted, and the length stays
    // at the limit.
    for (std::size_t i = 0; i < kMidiQueueLimit + 10; ++i) port->AcceptMessage(0xF8);
    EXPECT_EQ(port->QueueLength(), kMidiQueueLimit);
    EXPECT_EQ(port->DroppedMessages(), 10u);
    port->SimStop();
    // Stopping resets the drop counter; the empty queue is checked only after the next start.
    EXPECT_EQ(port->DroppedMessages(), 0u);
    port->SimStart();
    EXPECT_EQ(port->QueueLength(), 0u);
}

}  // namespace
}  // namespace nemrix
