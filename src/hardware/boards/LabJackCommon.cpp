/*
 * Drives LabJack devices through the UD library in steps that queue all requests, run them with
 * one GoOne call and then collect the results. At run start the board opens the device, hands its
 * handle to the ports, sends the timer and counter setup, marks the lines those take as reserved
 * and then starts the ports. In a step, ports queue reads and writes according to their pins'
 * direction and option integers, the board adds the timer and counter requests, and after GoOne
 * both fetch values with the same request type and channel. The pin options are the state shared
 * by the channel dialogs, the reservation and the steps. A flexible board, whose pins can change
 * function, builds on this with a movable first timer line and a stop that switches timers and
 * counters off.
 */
#include "hardware/boards/LabJackCommon.h"

#include <algorithm>
#include <cmath>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_LabJackUD.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

// The position in this list is the mode number that records store, the timer setup sends to the
// device and the code compares against (8 for the quadrature reset, 10 as the default, 0, 1, 6 and
// 7 for value output). Inserting or reordering entries would change the meaning of stored records
// and of those numbers.
const std::vector<std::string>& LabJackTimerModes() {
    static const std::vector<std::string> modes{"16-bit PWM output",
                                                "8-bit PWM output",
                                                "Period input (32-bit, rising edges)",
                                                "Period input (32-bit, falling edges)",
                                                "Duty cycle input",
                                                "Firmware counter input",
                                                "Firmware counter input (with debounce)",
                                                "Frequency output",
                                                "Quadrature input",
                                                "Timer stop input (odd timers only)",
                                                "System timer low read (default mode)",
                                                "System timer high read",
                                                "Period input (16-bit, rising edges)",
                                                "Period input (16-bit, falling edges)"};
    return modes;
}

// Rounds first and then takes the remainder, so the magnitude is below 2^32 and the final cast
// stays defined. For example, 4294967298.0 leaves 2, and -3.0 stays -3 after fmod and becomes
// 4294967293 once the wrap is added.
uint32_t LabJackCount(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double kWrap = 4294967296.0;
    double count = std::fmod(std::nearbyint(value), kWrap);
    if (count < 0.0) count += kWrap;
    return static_cast<uint32_t>(count);
}

// ===================================================================================== ports

bool TLJPort::Serving() const { return Running && Open && LabJackUDLibraryLoaded(); }

// This only queues. Nothing reaches the device until GoOne runs on the same handle, so a request
// added after that call waits for the next batch.
void TLJPort::Request(int32_t ioType, int32_t channel, double value, int32_t x1) {
    labjackud::AddRequest(Handle, ioType, channel, value, x1, 0.0);
}

// ioType and channel must be the pair that was queued with Request, because they select which
// result of the batch is fetched. The call's own return value is not passed on, so a caller cannot
// tell a failed read from a true 0.0.
double TLJPort::Result(int32_t ioType, int32_t channel) {
    // A failing call leaves 0.0, not whatever the stack held.
    double value = 0.0;
    labjackud::GetResult(Handle, ioType, channel, &value);
    return value;
}

TPin& TLJPort::AddChannel(const std::string& description, const std::string& label, long double rangeMin,
                          long double rangeMax, bool editable, int32_t dialogKind, int32_t function, bool output) {
    TPin& pin = AddPin(description, label, rangeMin, rangeMax, editable);
    pin.Options[lj_pin::kDialogKind] = dialogKind;
    pin.Options[lj_pin::kFunction] = function;
    // Derived once from the starting function. The digital channel dialog switches between Digital
    // IN and Digital OUT only, so the flag stays right through such a change.
    pin.Options[lj_pin::kDigital] = function == lj_pin::DigitalIn || function == lj_pin::DigitalOut ? 1 : 0;
    pin.Direction = output ? 1 : 0;
    return pin;
}

TLJDigitalPort::TLJDigitalPort(char letter, int count, int lineOffset) : letter_(letter), lineOffset_(lineOffset) {
    Name = std::string("Port ") + letter;
    // With letter 'F', pin 2 gets the description "FIO 2" and the label "FIO2". All pins start as
    // inputs with dialog kind 1, which offers direction and disabling.
    for (int n = 0; n < count; ++n) {
        const std::string prefix = std::string(1, letter) + "IO";
        AddChannel(prefix + " " + std::to_string(n), prefix + std::to_string(n), 0.0L, 5.0L, true, 1,
                   lj_pin::DigitalIn, false);
    }
    SetIsInput(true);
}

void TLJDigitalPort::AddRequests() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        const TPin& pin = *Pins[static_cast<std::size_t>(i)];
        if (!Usable(pin)) continue;
        if (pin.Direction == 1) {
            Request(lj_code::kPutDigitalBit, lineOffset_ + i, pin.IsHigh() ? 1.0 : 0.0);
        } else {
            Request(lj_code::kGetDigitalBit, lineOffset_ + i);
        }
    }
}

// Must run after GoOne and must pick the same pins as AddRequests, since a result exists only for
// a line that was queued. Output pins are passed over before the usable test, so a disabled output
// keeps its own value while a disabled input is set to 0.
void TLJDigitalPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        if (pin.Direction == 1) continue;
        if (!Usable(pin)) {
            pin.SetValue(0.0L);
            continue;
        }
        pin.SetDigital(Result(lj_code::kGetDigitalBit, lineOffset_ + i) > 0.5);
    }
}

// The order in which the pins are added is a contract with the index arithmetic of CounterPin,
// ResetPin, TimerReadPin and TimerValuePin. With two timers the counters are pins 0 and 1, the
// resets 2 and 3, the timer reads 4 and 5, and the timer values 6 and 7.
TLJTimerCounterPort::TLJTimerCounterPort(int timers) : timers_(timers) {
    Name = "Timer/Counter";
    for (int c = 0; c < 2; ++c) {
        AddChannel("Counter " + std::to_string(c) + " Read", "CNT" + std::to_string(c), 0.0L, 0.0L, false,
                   lj_pin::kNoDialog, lj_pin::TimerCounter, false);
    }
    for (int c = 0; c < 2; ++c) {
        AddChannel("Counter " + std::to_string(c) + " Reset", "|RST" + std::to_string(c), 0.0L, 5.0L, false,
                   lj_pin::kNoDialog, lj_pin::TimerCounter, true);
    }
    for (int i = 0; i < timers; ++i) {
        AddChannel("Timer " + std::to_string(i) + " Read", "T" + std::to_string(i) + "R", 0.0L, 0.0L, false,
                   lj_pin::kNoDialog, lj_pin::TimerCounter, false);
    }
    for (int i = 0; i < timers; ++i) {
        AddChannel("Timer " + std::to_string(i) + " Value", "T" + std::to_string(i) + "V", 0.0L, 255.0L, false,
                   lj_pin::kNoDialog, lj_pin::TimerCounter, true);
    }
    IsInputPort = true;
}

void TLJTimerCounterPort::SimStart() {
    TIOPort::SimStart();
    for (int i = 0; i < timers_; ++i) {
        // -99 lies outside the pin's range of 0 to 255, so the first comparison in a run finds a
        // difference and the starting value is sent even when it is 0.
        if (TPin* pin = TimerValuePin(i)) pin->ScratchValue = -99.0L;
    }
}

TLJFlexiblePort::TLJFlexiblePort(char letter, std::string caption, int lineOffset, bool forceDigitalOut)
    : letter_(letter), lineOffset_(lineOffset), forceDigitalOut_(forceDigitalOut) {
    Name = std::move(caption);
}

// Relies on the reserved flags being current, which is why the board assigns the lines before it
// starts its ports. A reserved line is left alone here, so the timer or counter setup already sent
// for it is not overwritten by an analog or digital setting.
void TLJFlexiblePort::SimStart() {
    TIOPort::SimStart();
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        // Done before the switch, so the line is configured by its new function. The change is
        // written into the pin's options and therefore outlasts the run.
        if (forceDigitalOut_ && pin.Direction == 1) pin.Options[lj_pin::kFunction] = lj_pin::DigitalOut;
        if (Serving() && !Reserved(pin)) {
            switch (pin.Options[lj_pin::kFunction]) {
                case lj_pin::DigitalIn:
                case lj_pin::DigitalOut:
                    labjackud::ePut(Handle, lj_code::kPutAnalogEnableBit, Line(i), 0.0, 0);
                    break;
                case lj_pin::AnalogIn:
                    labjackud::ePut(Handle, lj_code::kPutAnalogEnableBit, Line(i), 1.0, 0);
                    break;
                case lj_pin::Dac:
                    // DAC channels are addressed by the plain pin index, not by Line(i), here and
                    // in AddRequests. A disabled DAC pin is switched off explicitly instead of
                    // being skipped.
                    labjackud::ePut(Handle, lj_code::kPutDacEnable, i, Disabled(pin) ? 0.0 : 1.0, 0);
                    break;
                default:
                    break;
            }
        }
        // The two memories start differently on purpose: -99 makes a first DAC or buzzer value
        // count as changed, while the digital state takes the present level. A digital output that
        // is high at the start is thus first sent when it goes low.
        pin.ScratchValue = -99.0L;
        pin.ScratchState = pin.IsHigh() ? 1 : 0;
    }
}

void TLJFlexiblePort::AddRequests() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        if (!Usable(pin)) continue;
        switch (pin.Options[lj_pin::kFunction]) {
            case lj_pin::DigitalIn:
                Request(lj_code::kGetDigitalBit, Line(i));
                break;
            case lj_pin::DigitalOut: {
                const uint8_t level = pin.IsHigh() ? 1 : 0;
                if (level == pin.ScratchState) break;
                Request(lj_code::kPutDigitalBit, Line(i), level == 1 ? 1.0 : 0.0);
                pin.ScratchState = level;
                break;
            }
            case lj_pin::AnalogIn: {
                int32_t x1 = 0;
                // NegativeChannel both decides between the two request types and fills x1 for the
                // differential one. MachEsJetzt asks it again, so its answer must not change
                // between queuing and reading.
                if (NegativeChannel(pin, i, x1)) {
                    Request(lj_code::kGetAinDiff, Line(i), 0.0, x1);
                } else {
                    Request(lj_code::kGetAin, Line(i));
                }
                break;
            }
            case lj_pin::Dac: {
                const long double value = pin.GetValue();
                if (value == pin.ScratchValue) break;
                Request(lj_code::kPutDac, i, static_cast<double>(value));
                pin.ScratchValue = value;
                break;
            }
            case lj_pin::Buzzer: {
                const long double value = pin.GetValue();
                if (value == pin.ScratchValue) break;
                // The pin's rounded value times ten selects the request: 5 gives 50 and sends
                // channel 0 with 0.0, 0 sends channel 1 with 50.0, and 7 sends channel 1 with
                // 70.0. The change test above uses the unrounded value, so a small change can
                // repeat the same request.
                const int32_t e = 10 * pin.GetRoundedValue();
                if (e == 50) {
                    Request(lj_code::kBuzzer, 0, 0.0);
                } else {
                    Request(lj_code::kBuzzer, 1, e == 0 ? 50.0 : static_cast<double>(e));
                }
                pin.ScratchValue = value;
                break;
            }
            default:
                break;
        }
    }
}

void TLJFlexiblePort::MachEsJetzt() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        if (pin.Direction == 1) continue;
        if (!Usable(pin)) {
            pin.SetValue(0.0L);
            continue;
        }
        const int32_t function = pin.Options[lj_pin::kFunction];
        if (function == lj_pin::DigitalIn) {
            pin.SetDigital(Result(lj_code::kGetDigitalBit, Line(i)) > 0.5);
        } else if (function == lj_pin::AnalogIn) {
            int32_t x1 = 0;
            // The result is filed under the request type that was queued, so a differential input
            // has to be fetched as kGetAinDiff. Asking for kGetAin would not match the queued
            // request.
            const int32_t io = NegativeChannel(pin, i, x1) ? lj_code::kGetAinDiff : lj_code::kGetAin;
            pin.SetValue(static_cast<long double>(Result(io, Line(i))));
        }
    }
}

// ===================================================================================== board

TLabJackBoard::TLabJackBoard(const std::string& name, int32_t deviceType, std::string address, double waitMs)
    : Address(std::move(address)), deviceType_(deviceType), waitMs_(waitMs) {
    LoadLabJackUDLibrary();
    Name = name;
}

void TLabJackBoard::FinishPorts() {
    BuildPinTable();
    UpdatePorts();
}

// Sizes the mode list, and with it the number of mode integers in the stream record, so it has to
// run before a record is read or written. Each timer starts in mode 10, the list's default mode,
// and a negative timer limit counts as 0.
void TLabJackBoard::SetTimerSetup(TTimerSetup setup) {
    setup_ = std::move(setup);
    TimerModes.assign(static_cast<std::size_t>(std::max(setup_.maxTimers, 0)), 10);
    TimerLines.assign(TimerModes.size(), -1);
}

bool TLabJackBoard::CheckLibrary() { return LabJackUDLibrary().LoadOrReport(Name, CalledEntries()); }

std::vector<std::string> TLabJackBoard::CalledEntries() const {
    return {"OpenLabJack", "AddRequest", "GoOne", "GetResult", "ePut"};
}

int TLabJackBoard::RunConfigDialog() {
    if (!CheckLibrary()) return 2;
    return TIOInterface::RunConfigDialog();
}

void TLabJackBoard::ApplyConfig() {
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TLabJackBoard::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "ADDRESS", Address);
}

// A section without an address entry yields "0". The name that WriteSettings stores is not taken
// back here.
void TLabJackBoard::ReadSettings(TIniFile& ini, const std::string& section) {
    Address = ini.ReadString(section, "ADDRESS", "0");
}

// The field order and both conditions must match ReadRecord exactly, because nothing in the record
// marks which fields are there. A board without timers ends after the address.
void TLabJackBoard::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteString(Address);
    if (setup_.maxTimers == 0) return;
    writer.WriteInteger(TimerCount);
    if (setup_.pinOffset) writer.WriteInteger(PinOffset);
    writer.WriteInteger(ClockBase);
    writer.WriteInteger(Divisor);
    // The number of modes is not stored. The reader takes as many as its own setup has timers, so
    // changing a board's maxTimers shifts everything that follows in existing records.
    for (int32_t mode : TimerModes) writer.WriteInteger(mode);
    writer.WriteBoolean(CounterEnabled[0]);
    writer.WriteBoolean(CounterEnabled[1]);
}

void TLabJackBoard::readFromStream(QIODevice* stream, TReader& reader) {
    // A record that breaks off leaves the driver as it was.
    ReadDriverRecordOrRestore(*this, stream, reader,
                              [this](QIODevice* s, TReader& r) { ReadRecord(s, r); });
}

void TLabJackBoard::ReadRecord(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // A record older than the driver's version 2 has no address text: the base address stands in.
    std::string address = RecordVersion >= 2 && ReadVersion < 2 ? std::to_string(BaseAddress) : reader.ReadString();
    if (setup_.maxTimers == 0) {
        Address = std::move(address);
        UpdatePorts();
        return;
    }
    // The timer fields are first read into locals, since each read may fail on a short record. A
    // board without a pin offset has no such integer in its record and keeps its present value.
    const int32_t timers = reader.ReadInteger();
    const int32_t offset = setup_.pinOffset ? reader.ReadInteger() : PinOffset;
    const int32_t clock = reader.ReadInteger();
    const int32_t divisor = reader.ReadInteger();
    std::vector<int32_t> modes(TimerModes.size());
    for (int32_t& mode : modes) mode = reader.ReadInteger();
    const bool counter0 = reader.ReadBoolean();
    const bool counter1 = reader.ReadBoolean();
    // Values a damaged file puts outside their rows are kept within them.
    Address = std::move(address);
    TimerCount = std::clamp(timers, 0, setup_.maxTimers);
    PinOffset = std::clamp(offset, 0, 15);
    // Seven clock texts allow 0 to 6. The inner max keeps the upper bound at 0 when there are no
    // texts, because std::clamp requires that the upper bound is not below the lower one.
    ClockBase = std::clamp(clock, 0, std::max(static_cast<int32_t>(setup_.clockTexts.size()) - 1, 0));
    Divisor = std::clamp(divisor, 1, 255);
    const int32_t lastMode = static_cast<int32_t>(LabJackTimerModes().size()) - 1;
    for (std::size_t i = 0; i < modes.size(); ++i) TimerModes[i] = std::clamp(modes[i], 0, lastMode);
    CounterEnabled[0] = counter0;
    CounterEnabled[1] = counter1;
    UpdatePorts();
}

// Sub-ports of other kinds are left out. The pointers do not own the ports and are good only as
// long as SubPorts holds them.
std::vector<TLJPort*> TLabJackBoard::LJPorts() const {
    std::vector<TLJPort*> ports;
    for (const auto& port : SubPorts) {
        if (auto* lj = dynamic_cast<TLJPort*>(port.get())) ports.push_back(lj);
    }
    return ports;
}

// The order matters: old handles are cleared first, so that a missing library leaves each port
// closed, and the ports start last, when handle, counter flags and reserved lines are settled.
void TLabJackBoard::SimStart() {
    LastResetHigh[0] = LastResetHigh[1] = false;
    open_ = false;
    Handle = 0;
    UpdatePorts();
    for (TLJPort* port : LJPorts()) {
        port->Open = false;
        port->Handle = 0;
    }
    if (CheckLibrary()) {
        int32_t handle = 0;
        // A dot in the address text is what selects Ethernet. A plain local ID such as "1" opens
        // the device over USB.
        const int32_t connection = Address.find('.') != std::string::npos ? lj_code::kEthernet : lj_code::kUSB;
        labjackud::OpenLabJack(deviceType_, connection, Address.c_str(), 0, &handle);
        Handle = handle;
        open_ = true;
        for (TLJPort* port : LJPorts()) {
            port->Handle = handle;
            port->Open = true;
        }
        // ePut acts at once, outside the batch, so the old pin configuration is gone before the
        // new one is sent. Placed after GoOne it would undo the setup below.
        labjackud::ePut(Handle, lj_code::kPinConfigurationReset, 0, 0.0, 0);
        // A clock base "/ Divisor" leaves no line for counter 0.
        if (setup_.pinOffset && ClockBase > 2) CounterEnabled[0] = false;
        auto request = [this](int32_t ioType, int32_t channel, double value) {
            labjackud::AddRequest(Handle, ioType, channel, value, 0, 0.0);
        };
        if (setup_.pinOffset) request(lj_code::kPutConfig, lj_code::kTimerCounterPinOffset, PinOffset);
        for (int c = 0; c < 2; ++c) {
            if (CounterEnabled[c]) request(lj_code::kPutCounter, c, 1.0);
        }
        const int timers = std::min<int>(TimerCount, static_cast<int>(TimerModes.size()));
        for (int i = 0; i < timers; ++i) request(lj_code::kPutTimerMode, i, TimerModes[static_cast<std::size_t>(i)]);
        request(lj_code::kPutConfig, lj_code::kTimerClockDivisor, Divisor);
        // Boards with a pin offset number their clock bases from 20: the list index 2 ("48 MHz")
        // is sent as 22. Other boards send the index unchanged.
        request(lj_code::kPutConfig, lj_code::kTimerClockBase, setup_.pinOffset ? ClockBase + 20 : ClockBase);
        request(lj_code::kPutConfig, lj_code::kNumberTimersEnabled, TimerCount);
        request(lj_code::kPutDacEnable, 1, 1.0);
        // A derived board's start requests join the same batch and follow the timer setup, so they
        // need no GoOne of their own.
        StartRequests();
        labjackud::GoOne(Handle);
    }
    // Runs without the library too, so the pins show the same reservations either way. It has to
    // follow the decision above about counter 0, since switching that counter off moves counter 1
    // down one line.
    ReserveLines();
    TIOInterface::SimStart();
}

void TLabJackBoard::SimStop() {
    TIOInterface::SimStop();
    open_ = false;
    for (TLJPort* port : LJPorts()) port->Open = false;
}

void TLabJackBoard::ReserveLines() {
    TIOPort* f = FlexLinesF();
    TIOPort* e = FlexLinesE();
    for (TIOPort* port : {f, e}) {
        if (port == nullptr) continue;
        // Clears the marks of the previous run first, otherwise a line freed by a smaller timer
        // count or another offset would stay blocked.
        for (auto& pin : port->Pins) pin->Options[lj_pin::kReserved] = 0;
    }
    auto reserve = [f, e](int line) {
        TIOPort* port = line < 8 ? f : e;
        const int index = line < 8 ? line : line - 8;
        if (port != nullptr && line >= 0 && port->IsPinIndex(index)) {
            port->Pins[static_cast<std::size_t>(index)]->Options[lj_pin::kReserved] = 1;
        }
    };
    const int first = setup_.pinOffset ? PinOffset : 0;
    const int timers = std::min<int>(TimerCount, static_cast<int>(TimerModes.size()));
    TimerLines.assign(TimerModes.size(), -1);
    for (int i = 0; i < timers; ++i) {
        TimerLines[static_cast<std::size_t>(i)] = first + i;
        reserve(first + i);
    }
    const int counter0 = first + timers;
    const int counter1 = CounterEnabled[0] ? counter0 + 1 : counter0;
    CounterLines[0] = CounterEnabled[0] ? counter0 : -1;
    CounterLines[1] = CounterEnabled[1] ? counter1 : -1;
    for (int c = 0; c < 2; ++c) {
        if (CounterLines[c] >= 0) reserve(CounterLines[c]);
    }
}

// One step, skipped altogether while the board or one of its ports is busy. All queuing has to
// come before GoOne and all reading after it, because the ports' MachEsJetzt only fetches results
// and sends nothing itself.
void TLabJackBoard::MachEsJetzt() {
    if (!open_ || !Running || Busy || !LabJackUDLibraryLoaded()) return;
    for (const auto& port : SubPorts) {
        if (port->Busy) return;
    }
    try {
        const std::vector<TLJPort*> ports = LJPorts();
        for (TLJPort* port : ports) port->AddRequests();
        TLJTimerCounterPort* timerPort = TimerCounterPort();
        if (timerPort != nullptr) TimerCounterRequests(*timerPort);
        labjackud::GoOne(Handle);
        if (timerPort != nullptr) TimerCounterResults(*timerPort);
        for (TLJPort* port : ports) port->MachEsJetzt();
        Delay(waitMs_);
    } catch (...) {
        // A failed step ends silently; the next one tries again.
    }
}

// Reset pins act on the change from high to low: for the levels low, high, high, low over four
// steps, one reset is queued, in the fourth. The remembered level starts low, so a pin that is low
// at the start triggers nothing.
void TLabJackBoard::TimerCounterRequests(TLJTimerCounterPort& port) {
    for (int c = 0; c < 2; ++c) {
        if (!CounterEnabled[c]) continue;
        port.Request(lj_code::kGetCounter, c);
        const TPin* reset = port.ResetPin(c);
        const bool high = reset != nullptr && reset->IsHigh();
        if (high == LastResetHigh[c]) continue;
        LastResetHigh[c] = high;
        if (high) continue;
        // The falling edge resets the counter.
        port.Request(lj_code::kPutCounterReset, c, 1.0);
        // Counter c is paired with timer c here: when timer 1 runs in mode 8 (quadrature), a reset
        // through |RST1 also writes 0 to timer 1.
        if (setup_.quadratureReset && c < static_cast<int>(TimerModes.size()) &&
            TimerModes[static_cast<std::size_t>(c)] == 8) {
            port.Request(lj_code::kPutTimerValue, c, 0.0);
        }
    }
    // Three limits apply: the number enabled, the stored modes and the pins the port really has.
    // The smallest keeps the indexing below in range.
    const int timers = std::min({static_cast<int>(TimerCount), static_cast<int>(TimerModes.size()), port.Timers()});
    for (int i = 0; i < timers; ++i) {
        const int32_t mode = TimerModes[static_cast<std::size_t>(i)];
        TPin* value = port.TimerValuePin(i);
        if (value != nullptr &&
            std::find(setup_.valueModes.begin(), setup_.valueModes.end(), mode) != setup_.valueModes.end()) {
            const long double v = value->GetValue();
            // Without valueOnChange the value is sent in each step. With it, the scratch value set
            // to -99 at the port's start lets the first one through, and later ones only when they
            // differ.
            if (!setup_.valueOnChange || v != value->ScratchValue) {
                port.Request(lj_code::kPutTimerValue, i, static_cast<double>(v));
                value->ScratchValue = v;
            }
        }
        // Queued whatever the mode is, because TimerCounterResults fetches a reading for each
        // enabled timer.
        port.Request(lj_code::kGetTimer, i);
    }
}

// Walks all timers of the port, not just the enabled ones, so that the read pins of unused timers
// and switched-off counters fall back to 0 instead of keeping an old reading.
void TLabJackBoard::TimerCounterResults(TLJTimerCounterPort& port) {
    for (int i = 0; i < port.Timers(); ++i) {
        TPin* read = port.TimerReadPin(i);
        if (read == nullptr) continue;
        const bool used = i < TimerCount && i < static_cast<int>(TimerModes.size());
        read->SetValue(used ? LabJackCount(port.Result(lj_code::kGetTimer, i)) : 0.0L);
    }
    for (int c = 0; c < 2; ++c) {
        TPin* count = port.CounterPin(c);
        if (count == nullptr) continue;
        count->SetValue(CounterEnabled[c] ? LabJackCount(port.Result(lj_code::kGetCounter, c)) : 0.0L);
    }
}

// ===================================================================================== page

void TLabJackBoard::AddAddressRows(const std::string& heading) {
    TPropScrollbox& page = ConfigPage();
    ShowPortsInPinEditor();
    InstallChannelHandler();
    page.AddCaptionRow(heading);
    page.AddEditRow(Translate("Adresse") + " (->LJControlPanel)", Address, 15, 120);
    AddTimerRows();
}

void TLabJackBoard::AddTimerRows() {
    if (setup_.maxTimers == 0) return;
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("Timers");
    page.AddSpinRow("Number of timers enabled", TimerCount, 0, setup_.maxTimers, 60);
    if (setup_.pinOffset) {
        std::vector<std::string> lines;
        // Builds 16 entries whose index is the line number ReserveLines works with: index 8 is
        // "EIO0", the first line of the second port. The same 0 to 15 is the range ReadRecord
        // allows.
        for (const char* port : {"FIO", "EIO"}) {
            for (int n = 0; n < 8; ++n) lines.push_back(port + std::to_string(n));
        }
        page.AddComboRow("Pin offset", PinOffset, lines, 60);
    }
    page.AddCaptionRow("Timer clock");
    page.AddComboRow("Base", ClockBase, setup_.clockTexts, 120);
    page.AddSpinRow("Divisor", Divisor, 1, 255, 60);
    page.AddCaptionRow("Timer mode");
    // Each possible timer gets a row, including those beyond the enabled number, matching the full
    // mode list that the record stores.
    for (std::size_t i = 0; i < TimerModes.size(); ++i) {
        page.AddComboRow("Timer " + std::to_string(i), TimerModes[i], LabJackTimerModes(), 220);
    }
    page.AddCaptionRow("Counter");
    page.AddCheckRow("Counter 0 enabled", CounterEnabled[0]);
    page.AddCheckRow("Counter 1 enabled", CounterEnabled[1]);
}

void TLabJackBoard::InstallChannelHandler() {
    // The handler captures this board, so it must not be called once the board is gone.
    PinEdit().OnPinSettings = [this](TPin& pin) { ChannelDialog(pin); };
}

TPropDialog& TLabJackBoard::OpenChannelDialog(const TPin& pin) {
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    return dialog;
}

void TLabJackBoard::ChannelDialogDone(TPin& pin) {
    PinEdit().ShowPin(&pin);
    InstallChannelHandler();
}

// Works on local copies and writes them to the pin only when the dialog returns 1; any other
// result leaves the pin unchanged, while the editor is refreshed in both cases.
void TLabJackBoard::DigitalChannelDialog(TPin& pin, bool setFunction) {
    TPropDialog& dialog = OpenChannelDialog(pin);
    int direction = pin.Direction == 1 ? 1 : 0;
    bool disabled = TLJPort::Disabled(pin);
    dialog.Page().AddComboRow(Translate("Richtung"), direction, {Translate("Eingang"), Translate("Ausgang")}, 150);
    dialog.Page().AddCheckRow(Translate("Kanal deaktivieren"), disabled);
    if (dialog.ShowModal() == 1) {
        pin.Direction = direction == 1 ? 1 : 0;
        // Direction and function have to agree on a flexible port: AddRequests goes by the
        // function, whereas MachEsJetzt skips pins by direction. An output still marked Digital IN
        // would be read from the device and never driven.
        if (setFunction) pin.Options[lj_pin::kFunction] = pin.Direction == 1 ? lj_pin::DigitalOut : lj_pin::DigitalIn;
        pin.Options[lj_pin::kDisabled] = disabled ? 1 : 0;
    }
    ChannelDialogDone(pin);
}

// ===================================================================================== U3, U6

const std::vector<std::string>& LabJackFlexClockTexts() {
    static const std::vector<std::string> texts{"4 MHz",           "12 MHz",          "48 MHz",
                                                "1 MHz / Divisor", "4 MHz / Divisor", "12 MHz / Divisor",
                                                "48 MHz / Divisor"};
    return texts;
}

TLabJackFlexBoard::TLabJackFlexBoard(const std::string& name, std::string praefix, int32_t deviceType,
                                     int maxTimers, double waitMs, bool valueOnChange, bool quadratureReset)
    : TLabJackBoard(name, deviceType, "1", waitMs), praefix_(std::move(praefix)) {
    TTimerSetup setup;
    setup.maxTimers = maxTimers;
    setup.pinOffset = true;
    setup.clockTexts = LabJackFlexClockTexts();
    // Indexes into LabJackTimerModes: the two PWM outputs, the debounced counter input and the
    // frequency output. Timers in other modes never have their value pin sent.
    setup.valueModes = {0, 1, 6, 7};
    setup.valueOnChange = valueOnChange;
    setup.quadratureReset = quadratureReset;
    SetTimerSetup(setup);
    BaseAddress = 1;
    PinOffset = 4;
    ClockBase = 2;
    // Has to be the first sub-port, since TimerPort casts SubPorts.front() without a check.
    // Derived boards add their ports behind it.
    SubPorts.push_back(std::make_unique<TLJTimerCounterPort>(maxTimers));
}

// The timer/counter port drops out through the failed cast. The result may be null when the board
// has no port of that letter, which ReserveLines allows for.
TLJFlexiblePort* TLabJackFlexBoard::Port(char letter) const {
    for (const auto& port : SubPorts) {
        auto* flexible = dynamic_cast<TLJFlexiblePort*>(port.get());
        if (flexible != nullptr && flexible->Letter() == letter) return flexible;
    }
    return nullptr;
}

// The switching off must come before the base stop, which clears the open flag tested here. ePut
// is used because no further GoOne follows that would carry queued requests out.
void TLabJackFlexBoard::SimStop() {
    if (DeviceOpen() && LabJackUDLibraryLoaded()) {
        for (int c = 0; c < 2; ++c) {
            if (CounterEnabled[c]) labjackud::ePut(Handle, lj_code::kPutCounter, c, 0.0, 0);
        }
        labjackud::ePut(Handle, lj_code::kPutConfig, lj_code::kNumberTimersEnabled, 0.0, 0);
    }
    TLabJackBoard::SimStop();
}

void TLabJackFlexBoard::getKonfigData() {
    TIOInterface::getKonfigData();
    AddAddressRows("Local ID");
}

void TLabJackFlexBoard::ChannelDialog(TPin& pin) {
    switch (pin.Options[lj_pin::kDialogKind]) {
        case 0:
            return FlexibleChannelDialog(pin);
        case 1:
            return DigitalChannelDialog(pin, true);
        case 2: {
            TPropDialog& dialog = OpenChannelDialog(pin);
            bool disabled = TLJPort::Disabled(pin);
            dialog.Page().AddCheckRow(Translate("Kanal deaktivieren"), disabled);
            if (dialog.ShowModal() == 1) pin.Options[lj_pin::kDisabled] = disabled ? 1 : 0;
            return ChannelDialogDone(pin);
        }
        // Timer and counter pins carry kNoDialog (99) and end here, so choosing their settings
        // opens nothing.
        default:
            return;
    }
}

std::vector<std::string> TLabJackBoard::PackageLibraries() const {
    return {LabJackUDLibrary().WindowsName()};
}

}  // namespace nemrix
