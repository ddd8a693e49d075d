#pragma once
// The MIDI port objects: one kind of MIDI message made from the pins of a hardware component, or
// one kind of received message laid onto its pins. Each MIDI driver (IO_MIDI) owns one.
//
// Send ports write their message when its value changes or on a falling edge of their clock input
// |CLK. Receive ports queue the messages that pass their filters and present one at a time on their
// pins, pulsing their clock output once per message (at most one message every 12 steps).
//
// A short message is 32 bits: status byte in bits 0-7, first data byte in 8-15, second in 16-23.
//
// Threads: AcceptMessage runs on the MIDI input's thread. It reads only what the step published
// (filter flags and the clamped filter values, in one atomic word) and appends to the queue under
// the port's lock; the queue holds at most kMidiQueueLimit messages, further ones are dropped and
// counted, and the count goes to the log at run stop. Everything else runs in the GUI thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"
#include "platform/MidiDevices.h"

namespace nemrix {

inline constexpr int kMidiKindCount = 15;
inline constexpr std::size_t kMidiQueueLimit = 4096;
// Steps the clock output of a receive port stays low, and high, after a change (5 + this step).
inline constexpr uint8_t kMidiClockCountdown = 5;

uint32_t PackShortMessage(uint8_t status, uint8_t data1, uint8_t data2);
// Pin values to MIDI numbers: NaN and below 0 give 0, above the top the top, then the nearest
// integer (halves to even).
uint8_t ClampChannel(long double value);
uint8_t ClampData7(long double value);
// 0..16383 the same way, split into its low and high 7 bits; the packed 14-bit value.
uint16_t SplitData14(long double value, uint8_t& low, uint8_t& high);

// The list names of the 15 message kinds ("Note On/Off" ... "Song Position").
const std::vector<std::string>& MidiKindNames();
// The status byte of a kind on channel 0 (Note: 0x90); 0 outside 0..14.
uint8_t MidiKindStatus(int kind);
// The Others ports' kind (the low nibble of the system status byte) of the kinds 6..14; -1 for
// the others.
int MidiOthersKind(int kind);

class TMidiPort : public TIOPort {
    NEMRIX_CLASS(TMidiPort, TIOPort)

public:
    TMidiPort();

    // Fields in declared order.
    bool ChannelFilter = false;
    bool DataFilter = false;  // on the note, control or program number
    TPin* ClockPin = nullptr;  // the last pin, taken afresh in every step
    platform::MidiHandle DeviceHandle = 0;  // the output the send ports write to
    bool ClockEdge = false;
    uint8_t LastClockLevel = 1;
    uint8_t Countdown = 0;

    // Offered each received message of the port's device (MIDI input thread): filters and queues.
    virtual void AcceptMessage(uint32_t message);
    // Writes the message (the oldest of the queue) to the output pins.
    virtual void PresentMessage(uint32_t message);
    virtual void SetChannelFilter(bool on);
    virtual void SetDataFilter(bool on);

    // The clock handling; the send ports run it first in their step.
    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;

    // Whether the port receives (has a clock output).
    bool Receives() const { return !Pins.empty() && Pins.back()->Direction == 0; }
    std::size_t QueueLength() const;
    uint64_t DroppedMessages() const { return dropped_.load(); }

protected:
    // Sends on the device handle (none: nothing).
    void Send(uint32_t message) const;
    // Appends to the queue unless it is full.
    void Enqueue(uint32_t message);
    // Publishes the filter flags and the clamped values of the filter pins for AcceptMessage.
    virtual void PublishFilters() {}

    std::atomic<uint32_t> filters_{0};

private:
    mutable std::mutex queueLock_;
    std::deque<uint32_t> queue_;
    std::atomic<uint64_t> dropped_{0};
};

// ===================================================================================== send ports

class TMidiSendPort : public TMidiPort {
    NEMRIX_CLASS(TMidiSendPort, TMidiPort)

public:
    int32_t LastValue = 0;  // the note state, the last sent value, or the Others kind

protected:
    // Sends (status, first, second) when second differs from the last sent value or on a clock
    // edge; then remembers it.
    void SendOnChange(uint8_t status, uint8_t first, uint8_t second, int32_t value);
};

class TMidiSendNotePort : public TMidiSendPort {
    NEMRIX_CLASS(TMidiSendNotePort, TMidiSendPort)
public:
    TMidiSendNotePort();
    void MachEsJetzt() override;
};

class TMidiSendPolyAftertouchPort : public TMidiSendPort {
    NEMRIX_CLASS(TMidiSendPolyAftertouchPort, TMidiSendPort)
public:
    TMidiSendPolyAftertouchPort();
    void MachEsJetzt() override;
};

class TMidiSendControlChangePort : public TMidiSendPort {
    NEMRIX_CLASS(TMidiSendControlChangePort, TMidiSendPort)
public:
    TMidiSendControlChangePort();
    void MachEsJetzt() override;
};

class TMidiSendPrgChangePort : public TMidiSendPort {
    NEMRIX_CLASS(TMidiSendPrgChangePort, TMidiSendPort)
public:
    TMidiSendPrgChangePort();
    void MachEsJetzt() override;
};

class TMidiSendChannelAftertouchPort : public TMidiSendPort {
    NEMRIX_CLASS(TMidiSendChannelAftertouchPort, TMidiSendPort)
public:
    TMidiSendChannelAftertouchPort();
    void MachEsJetzt() override;
};

class TMidiSendPitchwheelPort : public TMidiSendPort {
    NEMRIX_CLASS(TMidiSendPitchwheelPort, TMidiSendPort)
public:
    TMidiSendPitchwheelPort();
    void MachEsJetzt() override;
};

class TMidiSendOthersPort : public TMidiSendPort {
    NEMRIX_CLASS(TMidiSendOthersPort, TMidiSendPort)
public:
    TMidiSendOthersPort();
    // The kind (low nibble of the system status byte): name and pins of the kind.
    void SetKind(int kind);
    int Kind() const { return LastValue; }
    void MachEsJetzt() override;
};

// ===================================================================================== receive ports

// A receive port: status high nibble, the filter pins it has (-1 none) and the pins it writes.
// A filter pin is a component input while its filter is on and an output while it is off; a new
// port's filters are off, so its filter pins start as outputs (and a record read back keeps the
// pins where they were).
class TMidiReceivePort : public TMidiPort {
    NEMRIX_CLASS(TMidiReceivePort, TMidiPort)

public:
    void AcceptMessage(uint32_t message) override;
    void SetChannelFilter(bool on) override;
    void SetDataFilter(bool on) override;
    void MachEsJetzt() override;
    void SimStart() override;

    int ChannelPin() const { return channelPin_; }
    int DataPin() const { return dataPin_; }

protected:
    // Whether a message of the right status passes; filters as published.
    virtual bool Accepts(uint32_t message, uint32_t filters) const;
    void PublishFilters() override;
    // Writes the channel pin unless filtered, the data pin (first byte) unless filtered.
    void PresentChannelAndData(uint32_t message);
    void SetPin(int index, long double value);

    uint8_t statusNibble_ = 0;
    int channelPin_ = -1;
    int dataPin_ = -1;
};

class TMidiReceiveNotePort : public TMidiReceivePort {
    NEMRIX_CLASS(TMidiReceiveNotePort, TMidiReceivePort)
public:
    TMidiReceiveNotePort();
    void PresentMessage(uint32_t message) override;
protected:
    bool Accepts(uint32_t message, uint32_t filters) const override;
};

class TMidiReceivePolyAftertouchPort : public TMidiReceivePort {
    NEMRIX_CLASS(TMidiReceivePolyAftertouchPort, TMidiReceivePort)
public:
    TMidiReceivePolyAftertouchPort();
    void PresentMessage(uint32_t message) override;
};

class TMidiReceiveControlChangePort : public TMidiReceivePort {
    NEMRIX_CLASS(TMidiReceiveControlChangePort, TMidiReceivePort)
public:
    TMidiReceiveControlChangePort();
    void PresentMessage(uint32_t message) override;
};

class TMidiReceivePrgChangePort : public TMidiReceivePort {
    NEMRIX_CLASS(TMidiReceivePrgChangePort, TMidiReceivePort)
public:
    TMidiReceivePrgChangePort();
    void PresentMessage(uint32_t message) override;
};

class TMidiReceiveChannelAftertouchPort : public TMidiReceivePort {
    NEMRIX_CLASS(TMidiReceiveChannelAftertouchPort, TMidiReceivePort)
public:
    TMidiReceiveChannelAftertouchPort();
    void PresentMessage(uint32_t message) override;
};

class TMidiReceivePitchwheelPort : public TMidiReceivePort {
    NEMRIX_CLASS(TMidiReceivePitchwheelPort, TMidiReceivePort)
public:
    TMidiReceivePitchwheelPort();
    void PresentMessage(uint32_t message) override;
};

class TMidiReceiveOthersPort : public TMidiReceivePort {
    NEMRIX_CLASS(TMidiReceiveOthersPort, TMidiReceivePort)
public:
    TMidiReceiveOthersPort();
    void SetKind(int kind);
    int Kind() const { return kind_; }
    void PresentMessage(uint32_t message) override;
protected:
    bool Accepts(uint32_t message, uint32_t filters) const override;
private:
    uint8_t kind_ = 10;
};

// The port of a message kind (0..14): a send or a receive port; nullptr outside the kinds.
std::unique_ptr<TMidiPort> CreateMidiPort(int kind, bool receive);

}  // namespace nemrix
