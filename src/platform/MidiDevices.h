#pragma once
// The MIDI devices of the system in the terms of a classic multimedia MIDI interface: input and
// output devices by number, a 32-bit short message (status byte in bits 0-7, first data byte in
// bits 8-15, second in bits 16-23), inputs that call back with (device number, short message) on a
// thread of their own, outputs that take short messages, and the join of an input to an output.
//
// Linux (AlsaMidiDevices): librtmidi over the ALSA sequencer, all ports under one client named
// "NEMRIX". Inputs let timing clock and active sensing through but no system-exclusive data; a
// received message of one to three bytes is packed status first. A short message goes out with
// the bytes its status has (ShortMessageLength). Joining forwards every short message an input
// receives to the joined outputs from the input's callback (librtmidi has no join inside the
// system). A missing sequencer or a failing library call gives empty lists or a failed open,
// never an exception; the library's reasons go to the log.
//
// Closing an input returns only when no callback of it runs any more.
//
// The service is installed like the clock: GetMidiDevices / SetMidiDevices / ScopedMidiDevices.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nemrix::platform {

// An open device: 0 is none.
using MidiHandle = uint32_t;
// Called on the device's own thread for every short message of an open input.
using MidiInputCallback = std::function<void(int device, uint32_t message)>;

class MidiDevices {
public:
    virtual ~MidiDevices() = default;
    // The device names in device order (empty when the system has none or cannot be asked).
    virtual std::vector<std::string> InputNames() = 0;
    virtual std::vector<std::string> OutputNames() = 0;
    // Opens and starts an input; 0 when it cannot be opened.
    virtual MidiHandle OpenInput(int device, MidiInputCallback callback) = 0;
    // Stops and closes an input; returns when no callback of it runs any more. 0 or an unknown
    // handle: nothing.
    virtual void CloseInput(MidiHandle input) = 0;
    // 0 when it cannot be opened.
    virtual MidiHandle OpenOutput(int device) = 0;
    virtual void CloseOutput(MidiHandle output) = 0;
    // Sends a short message; false on a handle that is not open or a failed send.
    virtual bool SendShort(MidiHandle output, uint32_t message) = 0;
    // Every short message the input receives also goes to the output, until parted. Either
    // handle 0: nothing.
    void Connect(MidiHandle input, MidiHandle output);
    void Disconnect(MidiHandle input, MidiHandle output);

protected:
    // For the implementations, on an input's thread: the message to every joined output.
    void ForwardToJoined(MidiHandle input, uint32_t message);
    // An input or output is closed: its joins end.
    void ForgetJoins(MidiHandle handle);

private:
    std::mutex joinLock_;
    std::multimap<MidiHandle, MidiHandle> joins_;
};

// The installed service (the ALSA one unless a test installed another).
MidiDevices& GetMidiDevices();
// Installs a service; nullptr restores the ALSA one. The caller keeps ownership.
void SetMidiDevices(MidiDevices* devices);

class ScopedMidiDevices {
public:
    explicit ScopedMidiDevices(MidiDevices& devices) { SetMidiDevices(&devices); }
    ~ScopedMidiDevices() { SetMidiDevices(nullptr); }
    ScopedMidiDevices(const ScopedMidiDevices&) = delete;
    ScopedMidiDevices& operator=(const ScopedMidiDevices&) = delete;
};

// The bytes a status byte's message has on the wire: 3 for 8n-Bn, En and F2; 2 for Cn, Dn, F1 and
// F3; 1 for F6 and F8-FF; 0 for what is no short message (data bytes, F0, F7, F4, F5).
int ShortMessageLength(uint8_t status);
// The wire bytes of a short message (ShortMessageLength of its status byte).
std::vector<uint8_t> ShortMessageBytes(uint32_t message);
// One to three received bytes packed status first; 0 for none or more than three.
uint32_t PackReceivedBytes(const uint8_t* bytes, std::size_t count);

class AlsaMidiDevices final : public MidiDevices {
public:
    AlsaMidiDevices();
    ~AlsaMidiDevices() override;
    std::vector<std::string> InputNames() override;
    std::vector<std::string> OutputNames() override;
    MidiHandle OpenInput(int device, MidiInputCallback callback) override;
    void CloseInput(MidiHandle input) override;
    MidiHandle OpenOutput(int device) override;
    void CloseOutput(MidiHandle output) override;
    bool SendShort(MidiHandle output, uint32_t message) override;

    // Whether the ALSA sequencer can be opened here.
    static bool SequencerAvailable();

    struct Input;
    struct Output;

private:
    std::mutex lock_;
    MidiHandle next_ = 1;
    std::map<MidiHandle, std::unique_ptr<Input>> inputs_;
    std::map<MidiHandle, std::unique_ptr<Output>> outputs_;
};

// MIDI devices in memory for the tests: named devices, the short messages sent per output
// device, input injected from any thread, open and close counts. A device that is not in the
// lists (or is marked failing) does not open.
class FakeMidiDevices final : public MidiDevices {
public:
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<int> failingInputs;

    std::vector<std::string> InputNames() override;
    std::vector<std::string> OutputNames() override;
    MidiHandle OpenInput(int device, MidiInputCallback callback) override;
    void CloseInput(MidiHandle input) override;
    MidiHandle OpenOutput(int device) override;
    void CloseOutput(MidiHandle output) override;
    bool SendShort(MidiHandle output, uint32_t message) override;

    // A message of input device n: to every open input of it (as its thread would), then to the
    // joined outputs. Any thread.
    void Inject(int device, uint32_t message);
    // The wire bytes sent to output device n so far, in order.
    std::vector<uint8_t> SentBytes(int device) const;
    // The short messages sent to output device n so far, in order.
    std::vector<uint32_t> Sent(int device) const;
    void ClearSent();

    int InputOpens() const { return inputOpens_; }
    int InputCloses() const { return inputCloses_; }
    int OutputOpens() const { return outputOpens_; }
    int OutputCloses() const { return outputCloses_; }
    // Inputs open now.
    int OpenInputCount() const;

private:
    struct OpenIn {
        int device;
        MidiInputCallback callback;
    };
    mutable std::mutex lock_;     // the lists below
    std::mutex callbackLock_;     // held while a callback runs: a close waits for it
    MidiHandle next_ = 1;
    std::map<MidiHandle, OpenIn> openInputs_;
    std::map<MidiHandle, int> openOutputs_;
    std::map<int, std::vector<uint32_t>> sent_;
    std::atomic<int> inputOpens_{0};
    std::atomic<int> inputCloses_{0};
    std::atomic<int> outputOpens_{0};
    std::atomic<int> outputCloses_{0};
};

}  // namespace nemrix::platform
