/*
 * Turns pin levels into MIDI short messages and received messages back into pin levels. A send
 * port clamps and packs its pin values in its step and sends on a change of its value or a falling
 * clock, the Others port on the clock alone. A receive port filters messages in AcceptMessage and
 * queues them; its step takes one at a time, presents it on the pins and then lowers its clock
 * output. The queue is locked and the filter word atomic, so messages can arrive while a step
 * runs. The clock must be the last pin of a port.
 */
#include "hardware/protocols/MidiPorts.h"

#include <QtGlobal>
#include <cmath>

namespace nemrix {

namespace {

// The published filter word: bit 0 channel filter, bit 1 data filter, bits 8-15 the channel,
// bits 16-23 the data value.
constexpr uint32_t kChannelFilterBit = 1;
constexpr uint32_t kDataFilterBit = 2;

// The status is the lowest byte, followed by the two data bytes: 0x643C90 splits into 0x90, 0x3C
// (60) and 0x64 (100).
uint8_t StatusOf(uint32_t message) { return static_cast<uint8_t>(message & 0xFF); }
uint8_t FirstOf(uint32_t message) { return static_cast<uint8_t>((message >> 8) & 0xFF); }
uint8_t SecondOf(uint32_t message) { return static_cast<uint8_t>((message >> 16) & 0xFF); }

// NaN needs its own test, because it fails both comparisons and would reach the callers' integer
// casts. Anything above top becomes top. In the default rounding mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
long double ClampRound(long double value, long double top) {
    if (std::isnan(value) || value < 0.0L) return 0.0L;
    if (value > top) return top;
    return std::nearbyint(value);
}

// The Others kinds (low nibble of 0xFn) with their list names.
const char* OthersName(int kind) {
    switch (kind) {
        case 2: return "Song Position";
        case 3: return "Song Select";
        case 6: return "Tune Request";
        case 8: return "Timing Clock";
        case 10: return "Start";
        case 11: return "Continue";
        case 12: return "Stop";
        case 14: return "Active Sensing";
        case 15: return "System Reset";
        default: return "";
    }
}

// Indexed by the position in MidiKindNames, so both lists must keep the same order. The six
// channel kinds have -1 here and take their status from kKindStatus instead.
constexpr int kOthersKinds[kMidiKindCount] = {-1, -1, -1, -1, -1, -1, 6, 8, 10, 11, 12, 14, 15, 3, 2};
constexpr uint8_t kKindStatus[6] = {0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};

// Direction 1 is a pin the circuit drives and the port reads; 0 is a pin the port drives.
TPin& AddMidiPin(TIOPort& port, const std::string& description, const std::string& label, long double top,
                 uint8_t direction) {
    TPin& pin = port.AddPin(description, label, 0.0L, top, false);
    pin.Direction = direction;
    return pin;
}

// Call this after all other pins are added, since TMidiPort::MachEsJetzt takes the last pin for
// the clock.
void AddClockPin(TIOPort& port, long double top, uint8_t direction) {
    AddMidiPin(port, "Clock", "|CLK", top, direction);
}

}  // namespace

// ===================================================================================== helpers

uint32_t PackShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    return uint32_t{status} | (uint32_t{data1} << 8) | (uint32_t{data2} << 16);
}

uint8_t ClampChannel(long double value) { return static_cast<uint8_t>(ClampRound(value, 15.0L)); }
uint8_t ClampData7(long double value) { return static_cast<uint8_t>(ClampRound(value, 127.0L)); }

// Splits a value of 0..16383 into two 7-bit halves, as MIDI data bytes must keep their top bit
// clear: 1000 gives high 7 and low 104 (7 * 128 + 104). The whole clamped value is returned for
// comparison with the last one sent.
uint16_t SplitData14(long double value, uint8_t& low, uint8_t& high) {
    const auto packed = static_cast<uint16_t>(ClampRound(value, 16383.0L));
    low = static_cast<uint8_t>(packed & 0x7F);
    high = static_cast<uint8_t>(packed >> 7);
    return packed;
}

const std::vector<std::string>& MidiKindNames() {
    static const std::vector<std::string> names = {
        "Note On/Off",    "Poly Aftertouch", "Control Change", "Program Change", "Channel Aftertouch",
        "Pitchwheel",     "Tune Request",    "Timing Clock",   "Start",          "Continue",
        "Stop",           "Active Sensing",  "System Reset",   "Song Select",    "Song Position"};
    return names;
}

// Position 5 gives 0xE0 from the table, position 8 gives 0xF0 + 10 = 0xFA. A position outside the
// list gives 0, which is no status byte.
uint8_t MidiKindStatus(int kind) {
    if (kind < 0 || kind >= kMidiKindCount) return 0;
    if (kind < 6) return kKindStatus[kind];
    return static_cast<uint8_t>(0xF0 + kOthersKinds[kind]);
}

int MidiOthersKind(int kind) { return kind < 0 || kind >= kMidiKindCount ? -1 : kOthersKinds[kind]; }

// ===================================================================================== TMidiPort

TMidiPort::TMidiPort() {
    Name = "MIDI";
    SetIsInput(false);
}

// Does nothing by default; the receive ports override it to filter and queue.
void TMidiPort::AcceptMessage(uint32_t /*message*/) {}
void TMidiPort::PresentMessage(uint32_t /*message*/) {}
void TMidiPort::SetChannelFilter(bool on) { ChannelFilter = on; }
void TMidiPort::SetDataFilter(bool on) { DataFilter = on; }

void TMidiPort::MachEsJetzt() {
    // The edge lasts for one step only. Send ports therefore call this method first and test
    // ClockEdge straight after it.
    ClockEdge = false;
    if (Pins.empty()) return;
    // Taken anew in each step, so that a pin list rebuilt by SetKind is followed.
    ClockPin = Pins.back().get();
    // A clock driven by the circuit: only the change from high to low sets ClockEdge; a rise just
    // updates the stored level.
    if (ClockPin->Direction == 1) {
        const uint8_t level = ClockPin->IsHigh() ? 1 : 0;
        if (level == LastClockLevel) return;
        LastClockLevel = level;
        if (level == 0) ClockEdge = true;
        return;
    }
    // A clock driven by the port: a message is presented as the clock falls, and the clock stays
    // low and then high for the countdown. With a countdown of N, two waiting messages are
    // presented 2 * (N + 1) steps apart, which lets the circuit see each pulse. When the port has
    // idled high with the countdown used up, a new message is shown in the next step.
    if (ClockPin->Value > TPin::kThreshold) {
        if (Countdown > 0) {
            --Countdown;
            return;
        }
        uint32_t message = 0;
        {
            // The lock covers only the removal from the queue; the pins are written after it is
            // released, so a message arriving meanwhile does not wait for them.
            std::lock_guard guard(queueLock_);
            if (queue_.empty()) return;
            message = queue_.front();
            queue_.pop_front();
        }
        // The data pins are set before the clock falls, so the values are in place when the edge
        // appears.
        PresentMessage(message);
        ClockPin->SetValue(TPin::kLow);
        Countdown = kMidiClockCountdown;
    } else if (Countdown > 0) {
        --Countdown;
    } else {
        ClockPin->SetValue(TPin::kHigh);
        Countdown = kMidiClockCountdown;
    }
}

void TMidiPort::SimStart() {
    // Because the last level starts as high, a clock input that is low in the first step counts as
    // a falling edge.
    LastClockLevel = 1;
    Countdown = 0;
    {
        std::lock_guard guard(queueLock_);
        // Messages left over from an earlier run must not appear in the new one.
        queue_.clear();
    }
    dropped_ = 0;
    PublishFilters();
    TIOPort::SimStart();
}

void TMidiPort::SimStop() {
    TIOPort::SimStop();
    // Reading and clearing in one atomic operation reports each dropped message once, even if
    // Enqueue counts another at the same moment.
    const uint64_t dropped = dropped_.exchange(0);
    if (dropped > 0) {
        qWarning("MIDI: %s dropped %llu received messages (more than %zu waiting)", Name.c_str(),
                 static_cast<unsigned long long>(dropped), kMidiQueueLimit);
    }
}

std::size_t TMidiPort::QueueLength() const {
    std::lock_guard guard(queueLock_);
    return queue_.size();
}

void TMidiPort::Send(uint32_t message) const {
    // Handle 0 means that no device is open, and the message is discarded. The send ports record
    // the value as sent all the same, so it is not repeated when a device is opened later.
    if (DeviceHandle != 0) platform::GetMidiDevices().SendShort(DeviceHandle, message);
}

// When the queue is full the newest message is dropped and counted; those already waiting keep
// their order. SimStop reports the count.
void TMidiPort::Enqueue(uint32_t message) {
    std::lock_guard guard(queueLock_);
    if (queue_.size() >= kMidiQueueLimit) {
        ++dropped_;
        return;
    }
    queue_.push_back(message);
}

// ===================================================================================== send ports

void TMidiSendPort::SendOnChange(uint8_t status, uint8_t first, uint8_t second, int32_t value) {
    // Only value is compared. A new channel or note number alone sends nothing until the value
    // changes too or the clock falls; the clock repeats an unchanged value.
    if (value == LastValue && !ClockEdge) return;
    Send(PackShortMessage(status, first, second));
    LastValue = value;
}

TMidiSendNotePort::TMidiSendNotePort() {
    Name = "Send Note ON/OFF";
    AddMidiPin(*this, "ON/OFF", "ON", 5.0L, 1);
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 1);
    AddMidiPin(*this, "Note", "NOTE", 127.0L, 1);
    AddMidiPin(*this, "Velocity", "VEL", 127.0L, 1);
    AddClockPin(*this, 5.0L, 1);
}

// The ON pin is the value watched here: a change sends Note On or Note Off with the channel, note
// and velocity of this step. Moving the note pin while ON stays high sends nothing without a clock
// edge.
void TMidiSendNotePort::MachEsJetzt() {
    TMidiPort::MachEsJetzt();
    if (PinCount() < 5) return;
    const int32_t on = Pins[0]->IsHigh() ? 1 : 0;
    if (on == LastValue && !ClockEdge) return;
    LastValue = on;
    const uint8_t channel = ClampChannel(Pins[1]->GetValue());
    // ON high on channel 2 with note 60 and velocity 100 sends 0x92, 60, 100; when ON falls, the
    // status is 0x82.
    Send(PackShortMessage(static_cast<uint8_t>((on != 0 ? 0x90 : 0x80) + channel), ClampData7(Pins[2]->GetValue()),
                          ClampData7(Pins[3]->GetValue())));
}

TMidiSendPolyAftertouchPort::TMidiSendPolyAftertouchPort() {
    Name = "Send Poly Aftertouch";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 1);
    AddMidiPin(*this, "Note", "NOTE", 127.0L, 1);
    AddMidiPin(*this, "Polyphonic Aftertouch", "PAT", 127.0L, 1);
    AddClockPin(*this, 0.0L, 1);
}

void TMidiSendPolyAftertouchPort::MachEsJetzt() {
    TMidiPort::MachEsJetzt();
    if (PinCount() < 4) return;
    const uint8_t value = ClampData7(Pins[2]->GetValue());
    // The value is passed twice, once as the second data byte and once as the number to compare.
    // Channel 3 gives status 0xA3.
    SendOnChange(static_cast<uint8_t>(0xA0 + ClampChannel(Pins[0]->GetValue())), ClampData7(Pins[1]->GetValue()),
                 value, value);
}

TMidiSendControlChangePort::TMidiSendControlChangePort() {
    Name = "Send Control Change";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 1);
    AddMidiPin(*this, "Control", "CTL", 127.0L, 1);
    AddMidiPin(*this, "Value", "VAL", 127.0L, 1);
    AddClockPin(*this, 0.0L, 1);
}

void TMidiSendControlChangePort::MachEsJetzt() {
    TMidiPort::MachEsJetzt();
    if (PinCount() < 4) return;
    const uint8_t value = ClampData7(Pins[2]->GetValue());
    SendOnChange(static_cast<uint8_t>(0xB0 + ClampChannel(Pins[0]->GetValue())), ClampData7(Pins[1]->GetValue()),
                 value, value);
}

TMidiSendPrgChangePort::TMidiSendPrgChangePort() {
    Name = "Send Program Change";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 1);
    AddMidiPin(*this, "Program", "PRG", 127.0L, 1);
    AddClockPin(*this, 0.0L, 1);
}

void TMidiSendPrgChangePort::MachEsJetzt() {
    TMidiPort::MachEsJetzt();
    if (PinCount() < 3) return;
    const uint8_t value = ClampData7(Pins[1]->GetValue());
    // This message has a single data byte, so the second is sent as 0.
    SendOnChange(static_cast<uint8_t>(0xC0 + ClampChannel(Pins[0]->GetValue())), value, 0, value);
}

TMidiSendChannelAftertouchPort::TMidiSendChannelAftertouchPort() {
    Name = "Send Channel Aftertouch";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 1);
    AddMidiPin(*this, "Channel Aftertouch", "CAT", 127.0L, 1);
    AddClockPin(*this, 0.0L, 1);
}

void TMidiSendChannelAftertouchPort::MachEsJetzt() {
    TMidiPort::MachEsJetzt();
    if (PinCount() < 3) return;
    const uint8_t value = ClampData7(Pins[1]->GetValue());
    SendOnChange(static_cast<uint8_t>(0xD0 + ClampChannel(Pins[0]->GetValue())), value, 0, value);
}

TMidiSendPitchwheelPort::TMidiSendPitchwheelPort() {
    Name = "Send Pitchwheel";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 1);
    AddMidiPin(*this, "Pitchwheel", "PTCH", 16383.0L, 1);
    AddClockPin(*this, 0.0L, 1);
}

void TMidiSendPitchwheelPort::MachEsJetzt() {
    TMidiPort::MachEsJetzt();
    if (PinCount() < 3) return;
    uint8_t low = 0;
    uint8_t high = 0;
    const uint16_t packed = SplitData14(Pins[1]->GetValue(), low, high);
    // The comparison uses the full 14-bit value; comparing one half would miss changes that affect
    // only the other.
    SendOnChange(static_cast<uint8_t>(0xE0 + ClampChannel(Pins[0]->GetValue())), low, high, packed);
}

TMidiSendOthersPort::TMidiSendOthersPort() { SetKind(10); }

void TMidiSendOthersPort::SetKind(int kind) {
    // LastValue holds the kind in this port and is no last value sent, so the port must not use
    // SendOnChange, which would overwrite it.
    LastValue = kind;
    ClearPinList();
    Name = std::string("Send ") + OthersName(kind);
    if (kind == 2) AddMidiPin(*this, "Position", "POS", 0.0L, 1);
    if (kind == 3) AddMidiPin(*this, "Song", "SONG", 0.0L, 1);
    AddClockPin(*this, 0.0L, 1);
}

void TMidiSendOthersPort::MachEsJetzt() {
    TMidiPort::MachEsJetzt();
    // There is no value to watch here, so a message goes out only on the falling clock.
    if (!ClockEdge) return;
    const int kind = LastValue & 0x0F;
    // Two pins mean one data pin and the clock. Position 1000 is sent as 0xF2, 104, 7, low half
    // first.
    if (kind == 2 && PinCount() >= 2) {
        uint8_t low = 0;
        uint8_t high = 0;
        SplitData14(Pins[0]->GetValue(), low, high);
        Send(PackShortMessage(0xF2, low, high));
    } else if (kind == 3 && PinCount() >= 2) {
        Send(PackShortMessage(0xF3, ClampData7(Pins[0]->GetValue()), 0));
    } else {
        // The remaining kinds consist of the status byte alone, for example 0xFA for kind 10.
        Send(PackShortMessage(static_cast<uint8_t>(0xF0 + kind), 0, 0));
    }
}

// ===================================================================================== receive ports

void TMidiReceivePort::AcceptMessage(uint32_t message) {
    // The filters are read once from the atomic word and not from the pins, which the step may be
    // changing at the same time.
    if (Accepts(message, filters_.load(std::memory_order_acquire))) Enqueue(message);
}

// The high nibble of the status must match the port's own. With the filters on for channel 3 and
// data 60 the word is 0x3C0303: 0x93 with note 60 passes a port for nibble 9, while 0x94 or note
// 61 is refused.
bool TMidiReceivePort::Accepts(uint32_t message, uint32_t filters) const {
    const uint8_t status = StatusOf(message);
    if ((status >> 4) != statusNibble_) return false;
    if ((filters & kChannelFilterBit) != 0 && (status & 0x0F) != ((filters >> 8) & 0xFF)) return false;
    if ((filters & kDataFilterBit) != 0 && FirstOf(message) != ((filters >> 16) & 0xFF)) return false;
    return true;
}

// Collects the filter pins into one word, so that a reader sees channel and data value from the
// same step. A filter that is off, or whose pin does not exist, leaves its bit clear and lets
// every value pass. Clamping keeps each value inside its own byte of the word.
void TMidiReceivePort::PublishFilters() {
    uint32_t word = 0;
    if (ChannelFilter && IsPinIndex(channelPin_)) {
        word |= kChannelFilterBit | (uint32_t{ClampChannel(Pins[static_cast<std::size_t>(channelPin_)]->GetValue())} << 8);
    }
    if (DataFilter && IsPinIndex(dataPin_)) {
        word |= kDataFilterBit | (uint32_t{ClampData7(Pins[static_cast<std::size_t>(dataPin_)]->GetValue())} << 16);
    }
    filters_.store(word, std::memory_order_release);
}

void TMidiReceivePort::SetChannelFilter(bool on) {
    TMidiPort::SetChannelFilter(on);
    // With the filter on, the pin becomes an input from which the wanted channel is read; with it
    // off, an output that shows the received channel.
    if (IsPinIndex(channelPin_)) Pins[static_cast<std::size_t>(channelPin_)]->Direction = on ? 1 : 0;
    PublishFilters();
}

void TMidiReceivePort::SetDataFilter(bool on) {
    TMidiPort::SetDataFilter(on);
    if (IsPinIndex(dataPin_)) Pins[static_cast<std::size_t>(dataPin_)]->Direction = on ? 1 : 0;
    // Publishing at once makes the change effective for messages that arrive before the next step.
    PublishFilters();
}

void TMidiReceivePort::MachEsJetzt() {
    // The filter pins may change in any step, so the word is renewed each time. Messages already
    // queued were checked on arrival and are not filtered again.
    PublishFilters();
    TMidiPort::MachEsJetzt();
}

void TMidiReceivePort::SimStart() { TMidiPort::SimStart(); }

void TMidiReceivePort::SetPin(int index, long double value) {
    if (IsPinIndex(index)) Pins[static_cast<std::size_t>(index)]->SetValue(value);
}

// A filtered pin is an input holding the wanted value; writing the received one to it would
// disturb the setting that PublishFilters reads. A negative dataPin_ stands for a port without a
// data filter pin.
void TMidiReceivePort::PresentChannelAndData(uint32_t message) {
    if (!ChannelFilter) SetPin(channelPin_, StatusOf(message) & 0x0F);
    if (!DataFilter && dataPin_ >= 0) SetPin(dataPin_, FirstOf(message));
}

TMidiReceiveNotePort::TMidiReceiveNotePort() {
    Name = "Receive Note ON/OFF";
    AddMidiPin(*this, "ON/OFF", "ON", 5.0L, 0);
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 0);
    AddMidiPin(*this, "Note", "NOTE", 127.0L, 0);
    AddMidiPin(*this, "Velocity", "VEL", 127.0L, 0);
    AddClockPin(*this, 5.0L, 0);
    IsInputPort = true;
    statusNibble_ = 0x9;
    // These indices must follow the order in which the pins were added above: channel is pin 1 and
    // note is pin 2.
    channelPin_ = 1;
    dataPin_ = 2;
}

// Only the copy used for the test has its status changed, for example 0x83 to 0x93, so that
// channel and note filters apply to both kinds. The queue still receives the original message,
// from which PresentMessage tells on from off.
bool TMidiReceiveNotePort::Accepts(uint32_t message, uint32_t filters) const {
    // Note Off (8n) and Note On (9n) both pass the status test.
    const uint32_t asNoteOn = (message & ~uint32_t{0xF0}) | 0x90;
    return (StatusOf(message) >> 4) == 0x8 ? TMidiReceivePort::Accepts(asNoteOn, filters)
                                            : TMidiReceivePort::Accepts(message, filters);
}

void TMidiReceiveNotePort::PresentMessage(uint32_t message) {
    SetPin(3, SecondOf(message));
    // By MIDI convention a Note On with velocity 0 means Note Off, so it sets the ON pin low.
    const bool on = (StatusOf(message) >> 4) == 0x9 && SecondOf(message) > 0;
    SetPin(0, on ? TPin::kHigh : TPin::kLow);
    PresentChannelAndData(message);
}

TMidiReceivePolyAftertouchPort::TMidiReceivePolyAftertouchPort() {
    Name = "Receive Poly Aftertouch";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 0);
    AddMidiPin(*this, "Note", "NOTE", 127.0L, 0);
    AddMidiPin(*this, "PolyAftertouch", "PAT", 127.0L, 0);
    AddClockPin(*this, 5.0L, 0);
    IsInputPort = true;
    statusNibble_ = 0xA;
    channelPin_ = 0;
    dataPin_ = 1;
}

void TMidiReceivePolyAftertouchPort::PresentMessage(uint32_t message) {
    PresentChannelAndData(message);
    SetPin(2, SecondOf(message));
}

TMidiReceiveControlChangePort::TMidiReceiveControlChangePort() {
    Name = "Receive Control Change";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 0);
    AddMidiPin(*this, "Control", "CTL", 127.0L, 0);
    AddMidiPin(*this, "Value", "VAL", 127.0L, 0);
    AddClockPin(*this, 5.0L, 0);
    IsInputPort = true;
    statusNibble_ = 0xB;
    channelPin_ = 0;
    dataPin_ = 1;
}

void TMidiReceiveControlChangePort::PresentMessage(uint32_t message) {
    PresentChannelAndData(message);
    SetPin(2, SecondOf(message));
}

TMidiReceivePrgChangePort::TMidiReceivePrgChangePort() {
    Name = "Receive Program Change";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 0);
    AddMidiPin(*this, "Program", "PRG", 127.0L, 0);
    AddClockPin(*this, 5.0L, 0);
    IsInputPort = true;
    statusNibble_ = 0xC;
    channelPin_ = 0;
    dataPin_ = 1;
}

void TMidiReceivePrgChangePort::PresentMessage(uint32_t message) { PresentChannelAndData(message); }

TMidiReceiveChannelAftertouchPort::TMidiReceiveChannelAftertouchPort() {
    Name = "Receive Channel Aftertouch";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 0);
    AddMidiPin(*this, "Channel Aftertouch", "CAT", 127.0L, 0);
    AddClockPin(*this, 5.0L, 0);
    IsInputPort = true;
    statusNibble_ = 0xD;
    // Only the channel can serve as a filter here: the first data byte is the measured pressure
    // itself, which PresentMessage writes to pin 1.
    channelPin_ = 0;
}

void TMidiReceiveChannelAftertouchPort::PresentMessage(uint32_t message) {
    PresentChannelAndData(message);
    SetPin(1, FirstOf(message));
}

TMidiReceivePitchwheelPort::TMidiReceivePitchwheelPort() {
    Name = "Receive Pitchwheel";
    AddMidiPin(*this, "Channel", "CHN", 15.0L, 0);
    AddMidiPin(*this, "Pitchwheel", "PTCH", 16383.0L, 0);
    AddClockPin(*this, 5.0L, 0);
    IsInputPort = true;
    statusNibble_ = 0xE;
    channelPin_ = 0;
}

void TMidiReceivePitchwheelPort::PresentMessage(uint32_t message) {
    PresentChannelAndData(message);
    // Reverses SplitData14: a first byte of 0 and a second of 64 give 8192, the middle position;
    // 127 and 127 give 16383.
    SetPin(1, SecondOf(message) * 128 + FirstOf(message));
}

TMidiReceiveOthersPort::TMidiReceiveOthersPort() {
    IsInputPort = true;
    statusNibble_ = 0xF;
    SetKind(10);
}

void TMidiReceiveOthersPort::SetKind(int kind) {
    // Accepts compares the full status with this nibble, so the port receives exactly one kind of
    // message at a time.
    kind_ = static_cast<uint8_t>(kind & 0x0F);
    // The pins are built anew because the kinds differ: Song Position and Song Select have a data
    // pin before the clock, the others have the clock alone.
    ClearPinList();
    Name = std::string("Receive ") + OthersName(kind);
    if (kind == 2) AddMidiPin(*this, "Song Position", "POS", 0.0L, 0);
    if (kind == 3) AddMidiPin(*this, "Song", "SONG", 0.0L, 0);
    AddClockPin(*this, 0.0L, 0);
}

// Replaces the shared test entirely. The low nibble of an 0xFn status names the message and is no
// channel, so the filters do not apply.
bool TMidiReceiveOthersPort::Accepts(uint32_t message, uint32_t /*filters*/) const {
    return StatusOf(message) == 0xF0 + kind_;
}

void TMidiReceiveOthersPort::PresentMessage(uint32_t message) {
    // For kinds without data neither line applies, and the clock pulse alone reports the message.
    if (kind_ == 2) SetPin(0, SecondOf(message) * 128 + FirstOf(message));
    if (kind_ == 3) SetPin(0, FirstOf(message));
}

// ===================================================================================== factory

std::unique_ptr<TMidiPort> CreateMidiPort(int kind, bool receive) {
    switch (kind) {
        case 0:
            // One branch names the base pointer type explicitly, because the conditional operator
            // needs a common type for the two port classes.
            return receive ? std::unique_ptr<TMidiPort>(new TMidiReceiveNotePort) : std::make_unique<TMidiSendNotePort>();
        case 1:
            return receive ? std::unique_ptr<TMidiPort>(new TMidiReceivePolyAftertouchPort)
                           : std::make_unique<TMidiSendPolyAftertouchPort>();
        case 2:
            return receive ? std::unique_ptr<TMidiPort>(new TMidiReceiveControlChangePort)
                           : std::make_unique<TMidiSendControlChangePort>();
        case 3:
            return receive ? std::unique_ptr<TMidiPort>(new TMidiReceivePrgChangePort)
                           : std::make_unique<TMidiSendPrgChangePort>();
        case 4:
            return receive ? std::unique_ptr<TMidiPort>(new TMidiReceiveChannelAftertouchPort)
                           : std::make_unique<TMidiSendChannelAftertouchPort>();
        case 5:
            return receive ? std::unique_ptr<TMidiPort>(new TMidiReceivePitchwheelPort)
                           : std::make_unique<TMidiSendPitchwheelPort>();
        default:
            break;
    }
    // Positions 6 to 14 share one class per direction, and SetKind gives it the right name and
    // pins. Any position outside the list yields a null pointer, which the caller has to check.
    const int others = MidiOthersKind(kind);
    if (others < 0) return nullptr;
    if (receive) {
        auto port = std::make_unique<TMidiReceiveOthersPort>();
        port->SetKind(others);
        return port;
    }
    auto port = std::make_unique<TMidiSendOthersPort>();
    port->SetKind(others);
    return port;
}

}  // namespace nemrix
