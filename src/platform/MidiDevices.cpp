/*
 * Opens MIDI ports on the ALSA sequencer through RtMidi and names them by number handles, with 0
 * for failure. Short messages travel as one 32-bit word with the status in the lowest byte. A
 * received message goes first to the outputs joined to its input and then to the input's callback.
 * In the ALSA class lock_ guards the handle maps and each output has its own send lock, while
 * joinLock_ guards the joins; ports are closed without lock_, because a port's thread may be
 * waiting for it. The fake keeps the same handle and join rules in memory and records what is
 * sent.
 */
#include "platform/MidiDevices.h"

#include <RtMidi.h>
#include <unistd.h>

#include <QtGlobal>
#include <exception>

namespace nemrix::platform {

namespace {

MidiDevices* installed = nullptr;

MidiDevices& AlsaService() {
    static AlsaMidiDevices service;
    return service;
}

constexpr const char* kClientName = "NEMRIX";
constexpr const char* kSequencerDevice = "/dev/snd/seq";

// Once this is set, RtMidi reports errors here instead of throwing, which is why the open methods
// also ask isPortOpen afterwards.
void LogLibraryError(RtMidiError::Type /*type*/, const std::string& text, void* /*user*/) {
    qWarning("MIDI: %s", text.c_str());
}

void LogFailure(const char* what, const std::exception& error) { qWarning("MIDI: %s: %s", what, error.what()); }

// Constructs an RtMidi object on the ALSA sequencer with its errors logged; nullptr when the
// library cannot (no sequencer: the constructor throws before a callback can be set).
template <class T>
std::unique_ptr<T> MakeRtMidi() {
    // Tested first, so a machine without a sequencer gets nullptr without a logged error.
    if (!AlsaMidiDevices::SequencerAvailable()) return nullptr;
    try {
        auto object = std::make_unique<T>(RtMidi::LINUX_ALSA, kClientName);
        object->setErrorCallback(&LogLibraryError, nullptr);
        return object;
    } catch (const std::exception& error) {
        LogFailure("the sequencer cannot be opened", error);
        return nullptr;
    }
}

// Makes a temporary client for each call, so the names reflect the devices present now. An empty
// list can mean no devices or a failure.
template <class T>
std::vector<std::string> PortNames() {
    std::vector<std::string> names;
    std::unique_ptr<T> probe = MakeRtMidi<T>();
    if (!probe) return names;
    try {
        const unsigned count = probe->getPortCount();
        for (unsigned i = 0; i < count; ++i) names.push_back(probe->getPortName(i));
    } catch (const std::exception& error) {
        LogFailure("the device list cannot be read", error);
        // A name's place in the list is its device number, so a list that was only partly read is
        // dropped.
        names.clear();
    }
    return names;
}

}  // namespace

MidiDevices& GetMidiDevices() { return installed != nullptr ? *installed : AlsaService(); }
void SetMidiDevices(MidiDevices* devices) { installed = devices; }

// ===================================================================================== joins

void MidiDevices::Connect(MidiHandle input, MidiHandle output) {
    // 0 is what a failed open returns, so results can be passed on unchecked without creating a
    // join.
    if (input == 0 || output == 0) return;
    std::lock_guard guard(joinLock_);
    joins_.emplace(input, output);
}

// Removes at most one matching pair and does nothing when there is none.
void MidiDevices::Disconnect(MidiHandle input, MidiHandle output) {
    std::lock_guard guard(joinLock_);
    auto [first, last] = joins_.equal_range(input);
    for (auto it = first; it != last; ++it) {
        if (it->second == output) {
            joins_.erase(it);
            return;
        }
    }
}

void MidiDevices::ForwardToJoined(MidiHandle input, uint32_t message) {
    // The targets are copied so that SendShort runs without joinLock_. It takes lock_, and the
    // fake's close methods take joinLock_ while holding lock_; holding both here in the opposite
    // order could deadlock. An output closed in between is simply not found by SendShort.
    std::vector<MidiHandle> targets;
    {
        std::lock_guard guard(joinLock_);
        auto [first, last] = joins_.equal_range(input);
        for (auto it = first; it != last; ++it) targets.push_back(it->second);
    }
    for (MidiHandle output : targets) SendShort(output, message);
}

// Checks both sides of each pair. Inputs and outputs draw their handles from one counter, so a
// number cannot mean one of each.
void MidiDevices::ForgetJoins(MidiHandle handle) {
    std::lock_guard guard(joinLock_);
    for (auto it = joins_.begin(); it != joins_.end();) {
        if (it->first == handle || it->second == handle) {
            it = joins_.erase(it);
        } else {
            ++it;
        }
    }
}

// ===================================================================================== messages

int ShortMessageLength(uint8_t status) {
    // A byte below 0x80 is data, not a status, and gives length 0, which callers treat as not
    // sendable.
    if (status < 0x80) return 0;
    // The upper four bits give the kind, the lower four the channel: 0x93 is tested as 0x90 and
    // has 3 bytes, 0xC5 as 0xC0 and has 2.
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 2;
        case 0xF0:
            break;
        default:
            return 3;
    }
    // System messages have no channel, so the whole byte decides. From 0xF8 up they are a single
    // byte; system-exclusive start and end and the undefined codes give 0.
    switch (status) {
        case 0xF2:
            return 3;
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF6:
            return 1;
        default:
            return status >= 0xF8 ? 1 : 0;
    }
}

// Unpacks from the lowest byte up: 0x643C90 has status 0x90, so length 3, and gives 90 3C 64.
// Bytes above the length are ignored, and an invalid status gives an empty list.
std::vector<uint8_t> ShortMessageBytes(uint32_t message) {
    const int length = ShortMessageLength(static_cast<uint8_t>(message & 0xFF));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < length; ++i) bytes.push_back(static_cast<uint8_t>((message >> (8 * i)) & 0xFF));
    return bytes;
}

// The reverse of ShortMessageBytes: 90 3C 64 becomes 0x643C90. 0 stands for nothing usable, as
// with data longer than three bytes; a real message cannot pack to 0 because its status has the
// top bit set.
uint32_t PackReceivedBytes(const uint8_t* bytes, std::size_t count) {
    if (bytes == nullptr || count == 0 || count > 3) return 0;
    uint32_t message = 0;
    for (std::size_t i = 0; i < count; ++i) message |= uint32_t{bytes[i]} << (8 * i);
    return message;
}

// ===================================================================================== ALSA

struct AlsaMidiDevices::Input {
    // The address of this object is handed to RtMidi as callback data, so it stays in one place on
    // the heap and only the pointer to it moves between owners.
    AlsaMidiDevices* owner = nullptr;
    MidiHandle handle = 0;
    int device = 0;
    MidiInputCallback callback;
    // Declared last and so destroyed first: the port's thread ends while the callback and the
    // other fields still exist.
    std::unique_ptr<RtMidiIn> port;

    // Runs on RtMidi's input thread, so the callback does too. It reads the fields without a lock
    // because OpenInput fills them before the port opens.
    static void Receive(double /*stamp*/, std::vector<unsigned char>* bytes, void* user) {
        auto* input = static_cast<Input*>(user);
        if (input == nullptr || bytes == nullptr) return;
        const uint32_t message = PackReceivedBytes(bytes->data(), bytes->size());
        if (message == 0) return;
        input->owner->ForwardToJoined(input->handle, message);
        if (input->callback) input->callback(input->device, message);
    }
};

struct AlsaMidiDevices::Output {
    std::unique_ptr<RtMidiOut> port;
    // Held during a send and during closing, so the port is used by one thread at a time.
    std::mutex sendLock;
};

AlsaMidiDevices::AlsaMidiDevices() = default;

AlsaMidiDevices::~AlsaMidiDevices() {
    std::map<MidiHandle, std::unique_ptr<Input>> inputs;
    {
        // The inputs are taken out under the lock but destroyed without it, since a thread being
        // waited for may itself need lock_ in SendShort. Outputs go last, when no input can
        // forward to them.
        std::lock_guard guard(lock_);
        inputs.swap(inputs_);
    }
    inputs.clear();  // each input's thread ends before its callback's data goes
    std::lock_guard guard(lock_);
    outputs_.clear();
}

bool AlsaMidiDevices::SequencerAvailable() { return ::access(kSequencerDevice, R_OK | W_OK) == 0; }

std::vector<std::string> AlsaMidiDevices::InputNames() { return PortNames<RtMidiIn>(); }
std::vector<std::string> AlsaMidiDevices::OutputNames() { return PortNames<RtMidiOut>(); }

MidiHandle AlsaMidiDevices::OpenInput(int device, MidiInputCallback callback) {
    if (device < 0) return 0;
    auto input = std::make_unique<Input>();
    input->port = MakeRtMidi<RtMidiIn>();
    if (!input->port) return 0;
    input->owner = this;
    input->device = device;
    input->callback = std::move(callback);
    {
        // The handle is set before the port opens, because a message may arrive at once. The
        // callback can therefore run before OpenInput has returned the handle.
        std::lock_guard guard(lock_);
        input->handle = next_++;
    }
    try {
        RtMidiIn& port = *input->port;
        // The device may have gone since the names were read, so the number is checked against the
        // current count.
        if (static_cast<unsigned>(device) >= port.getPortCount()) return 0;
        // System-exclusive data stays out; timing clock and active sensing are message kinds.
        port.ignoreTypes(true, false, false);
        // Set before opening, so that no early message ends up in RtMidi's own queue instead.
        port.setCallback(&Input::Receive, input.get());
        port.openPort(static_cast<unsigned>(device), "NEMRIX In");
        if (!port.isPortOpen()) return 0;
    } catch (const std::exception& error) {
        LogFailure("an input cannot be opened", error);
        return 0;
    }
    // Copied first, as the move into the map leaves input empty.
    const MidiHandle handle = input->handle;
    std::lock_guard guard(lock_);
    inputs_.emplace(handle, std::move(input));
    return handle;
}

void AlsaMidiDevices::CloseInput(MidiHandle input) {
    // Taken out of the map under lock_ and closed after it is released: closePort waits for the
    // input's thread, which may be forwarding a message and need lock_. An unknown or already
    // closed handle does nothing.
    std::unique_ptr<Input> closing;
    {
        std::lock_guard guard(lock_);
        auto it = inputs_.find(input);
        if (it == inputs_.end()) return;
        closing = std::move(it->second);
        inputs_.erase(it);
    }
    ForgetJoins(input);
    try {
        closing->port->closePort();  // joins the input's thread
    } catch (const std::exception& error) {
        LogFailure("an input cannot be closed", error);
    }
    closing.reset();
}

MidiHandle AlsaMidiDevices::OpenOutput(int device) {
    if (device < 0) return 0;
    auto output = std::make_unique<Output>();
    output->port = MakeRtMidi<RtMidiOut>();
    if (!output->port) return 0;
    try {
        RtMidiOut& port = *output->port;
        if (static_cast<unsigned>(device) >= port.getPortCount()) return 0;
        port.openPort(static_cast<unsigned>(device), "NEMRIX Out");
        if (!port.isPortOpen()) return 0;
    } catch (const std::exception& error) {
        LogFailure("an output cannot be opened", error);
        return 0;
    }
    std::lock_guard guard(lock_);
    const MidiHandle handle = next_++;
    outputs_.emplace(handle, std::move(output));
    return handle;
}

void AlsaMidiDevices::CloseOutput(MidiHandle output) {
    // Declared before the send lock's guard, so the mutex is unlocked before the object holding it
    // is destroyed.
    std::unique_ptr<Output> closing;
    {
        std::lock_guard guard(lock_);
        auto it = outputs_.find(output);
        if (it == outputs_.end()) return;
        closing = std::move(it->second);
        outputs_.erase(it);
    }
    ForgetJoins(output);
    std::lock_guard sending(closing->sendLock);  // a forwarding send on an input's thread ends first
    try {
        closing->port->closePort();
    } catch (const std::exception& error) {
        LogFailure("an output cannot be closed", error);
    }
}

bool AlsaMidiDevices::SendShort(MidiHandle output, uint32_t message) {
    const std::vector<uint8_t> bytes = ShortMessageBytes(message);
    if (bytes.empty()) return false;
    // The send lock is taken while lock_ is still held, so CloseOutput cannot remove and destroy
    // the output in between. lock_ is then let go, so that it is not held during the send itself.
    std::unique_lock guard(lock_);
    auto it = outputs_.find(output);
    if (it == outputs_.end()) return false;
    Output& out = *it->second;
    std::lock_guard sending(out.sendLock);
    guard.unlock();
    try {
        out.port->sendMessage(bytes.data(), bytes.size());
        return true;
    } catch (const std::exception& error) {
        LogFailure("a message cannot be sent", error);
        return false;
    }
}

// ===================================================================================== fake

std::vector<std::string> FakeMidiDevices::InputNames() {
    std::lock_guard guard(lock_);
    return inputs;
}

std::vector<std::string> FakeMidiDevices::OutputNames() {
    std::lock_guard guard(lock_);
    return outputs;
}

MidiHandle FakeMidiDevices::OpenInput(int device, MidiInputCallback callback) {
    std::lock_guard guard(lock_);
    if (device < 0 || device >= static_cast<int>(inputs.size())) return 0;
    // Devices listed as failing refuse to open although they appear among the names.
    for (int failing : failingInputs) {
        if (failing == device) return 0;
    }
    const MidiHandle handle = next_++;
    openInputs_.emplace(handle, OpenIn{device, std::move(callback)});
    ++inputOpens_;
    return handle;
}

void FakeMidiDevices::CloseInput(MidiHandle input) {
    // A running callback ends before the input is gone.
    std::lock_guard running(callbackLock_);
    // Taken after callbackLock_, in the same order as in Inject; the reverse order could deadlock
    // the two.
    std::lock_guard guard(lock_);
    // Only a handle that was open counts as a close, so closing twice is counted once.
    if (openInputs_.erase(input) == 0) return;
    ++inputCloses_;
    ForgetJoins(input);
}

MidiHandle FakeMidiDevices::OpenOutput(int device) {
    std::lock_guard guard(lock_);
    if (device < 0 || device >= static_cast<int>(outputs.size())) return 0;
    const MidiHandle handle = next_++;
    openOutputs_.emplace(handle, device);
    ++outputOpens_;
    return handle;
}

void FakeMidiDevices::CloseOutput(MidiHandle output) {
    std::lock_guard guard(lock_);
    if (openOutputs_.erase(output) == 0) return;
    ++outputCloses_;
    ForgetJoins(output);
}

bool FakeMidiDevices::SendShort(MidiHandle output, uint32_t message) {
    std::lock_guard guard(lock_);
    auto it = openOutputs_.find(output);
    if (it == openOutputs_.end() || ShortMessageLength(static_cast<uint8_t>(message & 0xFF)) == 0) return false;
    // Recorded by device, not by handle: two handles on one device share a record, and it stays
    // readable after they are closed.
    sent_[it->second].push_back(message);
    return true;
}

void FakeMidiDevices::Inject(int device, uint32_t message) {
    std::lock_guard running(callbackLock_);
    // The callbacks are copied so that they run without lock_ and may send to an output. An input
    // device opened twice receives the message once for each handle.
    std::vector<std::pair<MidiHandle, MidiInputCallback>> targets;
    {
        std::lock_guard guard(lock_);
        for (const auto& [handle, in] : openInputs_) {
            if (in.device == device) targets.emplace_back(handle, in.callback);
        }
    }
    for (const auto& [handle, callback] : targets) {
        // Joined outputs come before the callback, as in the ALSA class.
        ForwardToJoined(handle, message);
        if (callback) callback(device, message);
    }
}

std::vector<uint32_t> FakeMidiDevices::Sent(int device) const {
    std::lock_guard guard(lock_);
    auto it = sent_.find(device);
    return it == sent_.end() ? std::vector<uint32_t>{} : it->second;
}

// Strings the messages together as they would go over the wire: 0x643C90 and then 0x07C5 give 90
// 3C 64 C5 07. Sent does the locking and returns a copy.
std::vector<uint8_t> FakeMidiDevices::SentBytes(int device) const {
    std::vector<uint8_t> bytes;
    for (uint32_t message : Sent(device)) {
        for (uint8_t byte : ShortMessageBytes(message)) bytes.push_back(byte);
    }
    return bytes;
}

void FakeMidiDevices::ClearSent() {
    std::lock_guard guard(lock_);
    sent_.clear();
}

int FakeMidiDevices::OpenInputCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(openInputs_.size());
}

}  // namespace nemrix::platform
