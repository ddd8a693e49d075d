/*
 * Holds the pins and ports of hardware drivers: scaling, filtering, streaming, timing and the
 * run's start and stop. A TIOInterface owns sub-ports, and its own pin list is a flat table of
 * copies that tells by PortIndex and PinIndex which sub-port pin a call is meant for. Values live
 * in the sub-ports' pins, so the table has to be rebuilt after ports or pins change. One shared
 * snapshot, taken when a property dialog is prepared, lets a cancelled dialog be undone. Shared
 * state also covers fast mode, the board list and the driver notices given in a run.
 */
#include "hardware/framework/Io_ports.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/model/ValueScope.h"
#include "core/run/RunServices.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/DriverRun.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== run state

namespace {
// Read by TIOPort::Delay in each waiting pass, so a change during a wait takes effect at the next
// pass.
bool g_fastMode = false;
}  // namespace

bool RunFastMode() { return g_fastMode; }
void SetRunFastMode(bool on) { g_fastMode = on; }

// The literal is split after \xFC because a hex escape takes in as many hex digits as follow, and
// the "be" of the next word would be read as part of it.
EListError::EListError(int index)
    : std::out_of_range("Listenindex \xFC" "berschreitet das Maximum (" + std::to_string(index) + ")") {}

// ===================================================================================== TPin

void TPin::Assign(const TPin& other) {
    // Copies settings only. Value, text, time stamp, wiring, filter history and the two table
    // indexes stay as they are in the target. BuildPinTable therefore sets the indexes itself, and
    // PutBackPinSettings can undo a dialog without disturbing the values of a run.
    Description = other.Description;
    Label = other.Label;
    RangeMin = other.RangeMin;
    RangeMax = other.RangeMax;
    RangeEditable = other.RangeEditable;
    RawMin = other.RawMin;
    RawMax = other.RawMax;
    Factor = other.Factor;
    Offset = other.Offset;
    Direction = other.Direction;
    Option1 = other.Option1;
    Option2 = other.Option2;
    DirectionSelectable = other.DirectionSelectable;
    Options = other.Options;
    RunOptions = other.RunOptions;
}

// Stores the value and feeds the median filter. With FilterLength 3, a first value of 5 fills the
// ring with 5, 5, 5; a following 9 gives 9, 5, 5, and GetValue still answers 5, so a single spike
// does not get through. A length of zero or less keeps no history.
void TPin::SetValue(long double x) {
    TimeStamp = platform::GetClock().PerformanceCounter();
    Value = x;
    const std::size_t length = FilterLength > 0 ? static_cast<std::size_t>(FilterLength) : 0;
    // The history is a ring of the last values, newest first; it starts filled with the first
    // value. Growing appends copies at the old end, shrinking drops the newest entries.
    if (history_.size() < length) history_.resize(length, x);
    // Has to come before the rotation, which overwrites the oldest entry and so expects the ring
    // at its final length.
    if (history_.size() > length) history_.erase(history_.begin(), history_.begin() + (history_.size() - length));
    if (!history_.empty()) {
        // Rotating brings the oldest entry to the front, where the new value replaces it; the
        // others move back by one without any allocation.
        std::rotate(history_.begin(), history_.end() - 1, history_.end());
        history_.front() = x;
    }
}

// Works on a scratch copy because nth_element reorders its input, while the history must stay
// ordered by age. For an even count the upper of the two middle values is taken: of 1, 2, 3, 4 it
// is index 2, the value 3.
long double TPin::MedianValue() const {
    if (history_.empty()) return 0.0L;
    scratch_.assign(history_.begin(), history_.end());
    const auto middle = scratch_.begin() + static_cast<std::ptrdiff_t>(scratch_.size() / 2);
    std::nth_element(scratch_.begin(), middle, scratch_.end(), [](long double a, long double b) {
        // Not-a-number values sort last, so the order stays strict and weak.
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    });
    return *middle;
}

// The median is used from three history entries on. With two, the upper middle value would just be
// the larger one, so the last value is returned unfiltered.
long double TPin::GetValue() const {
    return history_.size() > 2 ? MedianValue() : Value;
}

// The size of one count in units of the range: 0 to 10 V over counts 0 to 4095 gives 10 / 4095,
// about 0.00244 V. An empty count range gives 0 in place of a division by zero.
long double TPin::RawStep() const {
    if (RawMax == RawMin) return 0.0L;
    return (RangeMax - RangeMin) / (static_cast<long double>(RawMax) - static_cast<long double>(RawMin));
}

// Converts the filtered value to a device count, limited to RawMin and RawMax. For a range of -10
// to 10 V and counts 0 to 4095, 0 V gives 10 * 4095 / 20 = 2047.5, which the default rounding mode
// takes to the even count 2048.
int32_t TPin::GetRawValue() const {
    if (RawMax == RawMin || RangeMax == RangeMin) return RawMin;
    // (value - range min) / raw step, with the step's division done last: a value that lies
    // exactly half-way between two counts (0 V in a symmetric range) stays a tie.
    const long double r = (GetValue() - RangeMin) * (static_cast<long double>(RawMax) - RawMin) /
                              (RangeMax - RangeMin) + RawMin;
    // Has to precede the limits: comparisons with a not-a-number value are false, so it would pass
    // both of them and reach the integer conversion, which is undefined for it.
    if (std::isnan(r)) return RawMin;
    if (r > RawMax) return RawMax;
    if (r < RawMin) return RawMin;
    return static_cast<int32_t>(std::nearbyint(r));
}

// The inverse of GetRawValue: a count from the device becomes a value in the pin's range. Count
// 2048 of 0 to 4095 over -10 to 10 V gives about 0.0024 V. An empty range or count span gives
// RangeMin.
void TPin::SetRawValue(uint16_t count) {
    TimeStamp = platform::GetClock().PerformanceCounter();
    if (RawMax == RawMin || RangeMax == RangeMin) {
        Value = RangeMin;
        return;
    }
    Value = RangeMin + RawStep() * (static_cast<long double>(count) - static_cast<long double>(RawMin));
}

// Rounds ties to even in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4. Limits are
// applied before the cast because converting a value outside int32_t is undefined; not-a-number
// gives 0.
int32_t TPin::GetRoundedValue() const {
    const long double v = std::nearbyint(GetValue());
    if (std::isnan(v)) return 0;
    if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

namespace {

// Records store a name, "^" and their version, and readers split at the first "^": every caret
// of the name becomes a blank (in the object too), so no name can make its record unreadable.
void BlankCarets(std::string& text) { std::replace(text.begin(), text.end(), '^', ' '); }

}  // namespace

// Splits "Motor^3" into the text "Motor" and version 3. A text without a caret counts as version
// 0, which makes the readers take their path for old records. Anything but a plain integer after
// the caret raises EReadError.
void SplitVersionedText(const std::string& stored, std::string& text, int32_t& version) {
    const auto caret = stored.find('^');
    if (caret == std::string::npos) {
        text = stored;
        version = 0;
        return;
    }
    text = stored.substr(0, caret);
    const std::string number = stored.substr(caret + 1);
    // A decimal integer with an optional sign, nothing else.
    const char* first = number.data();
    const char* last = number.data() + number.size();
    // from_chars accepts a minus sign but not a plus sign, so a leading plus is stepped over here.
    if (first != last && *first == '+') ++first;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The end != last test refuses trailing characters: "3x" would otherwise be read as 3.
    if (first == last || ec != std::errc() || end != last) {
        throw EReadError("'" + number + "' ist kein g\xFCltiger Integerwert");
    }
    version = value;
}

// Field order and types are the record format and must match ReadFromStream step by step; a new
// field needs a higher RecordVersion and a branch on the reading side. The stored value is the
// filtered one from GetValue.
void TPin::WriteToStream(TWriter& writer) {
    BlankCarets(Description);
    writer.WriteString(Description + "^" + std::to_string(RecordVersion));
    writer.WriteString(Label);
    writer.WriteInteger(PortIndex);
    writer.WriteInteger(PinIndex);
    writer.WriteFloat(RangeMin);
    writer.WriteFloat(RangeMax);
    writer.WriteBoolean(RangeEditable);
    // A settings-only record holds 0 here, so two such records compare equal when only the pin's
    // value has changed during a run.
    writer.WriteFloat(RecordingSettingsOnly() ? 0.0L : GetValue());
    writer.WriteInteger(int32_t{RawMin});
    writer.WriteInteger(int32_t{RawMax});
    writer.WriteFloat(Factor);
    writer.WriteFloat(Offset);
    writer.WriteInteger(int32_t{Direction});
    writer.WriteInteger(int32_t{Option1});
    writer.WriteInteger(int32_t{Option2});
    writer.WriteInteger(int32_t{DirectionSelectable});
    const bool settingsOnly = RecordingSettingsOnly();
    for (std::size_t i = 0; i < Options.size(); ++i) {
        // Bit i of RunOptions marks Options[i] as something the run changes. A settings-only
        // record writes 0 for it: with RunOptions 5, options 0 and 2 are blanked and the others
        // are written as they are.
        writer.WriteInteger(settingsOnly && ((RunOptions >> i) & 1u) != 0 ? 0 : Options[i]);
    }
}

// With takeNames false the two strings are still read, since the stream has to advance past them,
// but the pin keeps the description and label it already has.
void TPin::ReadFromStream(TReader& reader, bool takeNames) {
    std::string description;
    int32_t version = 0;
    SplitVersionedText(reader.ReadString(), description, version);
    std::string label = reader.ReadString();
    if (takeNames) {
        Description = std::move(description);
        Label = std::move(label);
    }
    PortIndex = reader.ReadInteger();
    PinIndex = reader.ReadInteger();
    RangeMin = reader.ReadFloat();
    RangeMax = reader.ReadFloat();
    RangeEditable = reader.ReadBoolean();
    SetValue(reader.ReadFloat());
    RawMin = static_cast<uint16_t>(reader.ReadInteger());
    RawMax = static_cast<uint16_t>(reader.ReadInteger());
    // Records of version 0 end after the raw limits. Reading on would take the bytes of the next
    // pin, so the later fields get neutral defaults instead.
    if (version >= 1) {
        Factor = reader.ReadFloat();
        Offset = reader.ReadFloat();
        Direction = static_cast<uint8_t>(reader.ReadInteger());
        Option1 = static_cast<uint8_t>(reader.ReadInteger());
        Option2 = static_cast<uint8_t>(reader.ReadInteger());
        DirectionSelectable = static_cast<uint8_t>(reader.ReadInteger());
        for (int32_t& option : Options) option = reader.ReadInteger();
    } else {
        Factor = 1.0L;
        Offset = 0.0L;
        Direction = 0;
        Option1 = 0;
        Option2 = 0;
        DirectionSelectable = 0;
        Options.fill(0);
    }
}

// ===================================================================================== TIOPort

TIOPort::TIOPort() = default;

// The pin editor may hold a pointer to this port, so it is told before the port's memory goes
// away.
TIOPort::~TIOPort() { PinEdit().ForgetPort(this); }

int TIOPort::PinCount() const { return static_cast<int>(Pins.size()); }

void TIOPort::MachEsJetzt() {}

// The strict access: a bad index raises EListError. GetOutputValue, getStringInput, GetPinTime and
// SetOutputPinWired of a port check the index themselves and answer with 0, an empty text or no
// action.
TPin& TIOPort::PinAt(int index) const {
    if (!IsPinIndex(index)) throw EListError(index);
    return *Pins[static_cast<std::size_t>(index)];
}

void TIOPort::SetPinValue(int index, long double value) { PinAt(index).SetValue(value); }

void TIOPort::SetPinString(int index, const std::string& text) { PinAt(index).TextValue = text; }

long double TIOPort::GetPinValue(int index) { return PinAt(index).GetValue(); }

long double TIOPort::GetOutputValue(int index) {
    return IsPinIndex(index) ? Pins[static_cast<std::size_t>(index)]->GetValue() : 0.0L;
}

std::string TIOPort::getStringInput(int index) {
    return IsPinIndex(index) ? Pins[static_cast<std::size_t>(index)]->TextValue : std::string();
}

int64_t TIOPort::GetPinTime(int index) {
    return IsPinIndex(index) ? Pins[static_cast<std::size_t>(index)]->TimeStamp : 0;
}

void TIOPort::ClearPins() {
    for (int i = 0; i < PinCount(); ++i) SetPinValue(i, 0.0L);
}

void TIOPort::ApplyConfig() { BuildInfoLines(); }

void TIOPort::getKonfigData() {}

// Writes the port's header, then one record per pin. The pin count precedes the pins because
// readFromStream checks it before it creates anything.
void TIOPort::writeToStream(QIODevice* /*stream*/, TWriter& writer) {
    BlankCarets(Name);
    writer.WriteString(Name + "^" + std::to_string(RecordVersion));
    writer.WriteInteger(int32_t{BaseAddress});
    writer.WriteBoolean(IsInputPort);
    writer.WriteInteger(static_cast<int32_t>(Pins.size()));
    for (auto& pin : Pins) pin->WriteToStream(writer);
}

namespace {

// Drivers whose name is the device the user chose: their stored name wins over the constructor's.
bool KeepsStoredName(const std::string& className) {
    static const char* const kNames[] = {"TDMMInterface", "THygrotecInterface",    "THID_DMM",
                                         "TSartoriusInterface", "TMIDIInterface", "TMIDIReceiveInterface",
                                         "TMIDIThruInterface", "TTrumeter",       "TPCEInterface",
                                         // the multimeter with a text pin chooses its meter alike
                                         "TDMMStringInterface",
                                         // a port captioned after the subdevice chosen for it
                                         "TIDSPort"};
    for (const char* name : kNames) {
        if (className == name) return true;
    }
    return false;
}

// The smallest pin record: two strings, eight numbers and a Boolean take well over 16 bytes.
constexpr int64_t kMinPinRecordBytes = 16;

}  // namespace

// Reads the header and then the pins, either into new pins or into those the constructor made. The
// stored name is dropped for most drivers, so the name set at construction stays.
void TIOPort::readFromStream(QIODevice* /*stream*/, TReader& reader) {
    std::string storedName;
    int32_t version = 0;
    SplitVersionedText(reader.ReadString(), storedName, version);
    ReadVersion = version;
    if (KeepsStoredName(ClassName())) Name = storedName;
    BaseAddress = static_cast<uint16_t>(reader.ReadInteger());
    // Sets the direction of the pins present now. It has to come before the pin records, whose own
    // stored directions then replace it.
    SetIsInput(reader.ReadBoolean());
    const int32_t count = reader.ReadInteger();
    if (count < 0) throw InvalidPropertyValue();
    // Bounds the count before memory is reserved for it: with 160 bytes left, at most 10 pins are
    // accepted, so a damaged count cannot cause a huge allocation.
    if (count > reader.BytesLeft() / kMinPinRecordBytes) throw StreamReadError();
    // Existing pins are reused only while a library loads and the count matches; they then keep
    // their names from construction. In the other cases the list is rebuilt and the names come
    // from the record. Rebuilding invalidates references to the old pins.
    if (count != PinCount() || !LibraryLoading()) {
        ClearPinList();
        Pins.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            auto pin = std::make_unique<TPin>();
            pin->ReadFromStream(reader, true);
            Pins.push_back(std::move(pin));
        }
    } else {
        for (auto& pin : Pins) pin->ReadFromStream(reader, false);
    }
    // Port records before version 1 did not settle a direction per pin, so it follows from the
    // port: 0 for an input port, 1 for an output port.
    if (ReadVersion < 1) {
        for (auto& pin : Pins) pin->Direction = IsInputPort ? 0 : 1;
    }
}

void TIOPort::ClearPinList() { Pins.clear(); }

// Shrinks from the end, so the pins that remain keep their index, value and wiring. A negative
// count is treated as zero.
void TIOPort::ResizePins(int count, const std::function<void(int index)>& addPin) {
    count = std::max(count, 0);
    while (PinCount() > count) Pins.pop_back();
    while (PinCount() < count) {
        const int before = PinCount();
        addPin(before);
        // A maker that adds nothing would never end.
        if (PinCount() == before) break;
    }
}

void TIOPort::SimStart() {
    // Must run before Running is set: CountWiredPins returns the stored count while the port runs
    // and would neither count nor clear anything.
    CountWiredPins();
    Running = true;
    // Called for its side effect: with an interval of 0 it moves IntervalStart to the present, so
    // the first interval of the run is measured from the start.
    TimeElapsed(0);
}

void TIOPort::SimStop() { Running = false; }

void TIOPort::SimPrepare() {}

void TIOPort::BuildInfoLines() {
    InfoLines.clear();
    if (BaseAddress <= 254) {
        InfoLines.push_back(Name + ": keine");
    } else {
        InfoLines.push_back(Name + ": " + WordToHex4(BaseAddress));
    }
}

void TIOPort::StartReceive() {}

// The default for drivers that need no port range. The flag tells TIOInterface::SimStart that the
// returned 0 is not a granted access; an override that requests a range leaves the flag alone.
uint32_t TIOPort::RequestPortAccess() {
    portAccessNotRequested_ = true;
    return 0;
}

void TIOPort::SetPinWired(int index, bool wired) { PinAt(index).Wired = wired; }

void TIOPort::SetOutputPinWired(int index, bool wired) {
    if (IsPinIndex(index)) Pins[static_cast<std::size_t>(index)]->Wired = wired;
}

// New pins start with Direction 0 and counts 0 to 255. For an output port SetIsInput(false) has to
// follow once the pins are added. The returned reference lasts as long as the pin itself, since
// the list holds pointers and may grow without moving pins.
TPin& TIOPort::AddPin(const std::string& description, const std::string& label, long double rangeMin,
                      long double rangeMax, bool rangeEditable) {
    auto pin = std::make_unique<TPin>();
    pin->Description = description;
    pin->Label = label;
    pin->RangeMin = rangeMin;
    pin->RangeMax = rangeMax;
    pin->RangeEditable = rangeEditable;
    pin->SetValue(0.0L);
    pin->RawMin = 0;
    pin->RawMax = 255;
    pin->Direction = 0;
    Pins.push_back(std::move(pin));
    return *Pins.back();
}

// Direction 1 marks an output of the hardware, which the flat table lists among the component's
// inputs; 0 marks a hardware input. The call overwrites the direction of every pin the port holds,
// including directions set one by one.
void TIOPort::SetIsInput(bool input) {
    IsInputPort = input;
    for (auto& pin : Pins) pin->Direction = input ? 0 : 1;
}

// Counts the wired pins and sets unwired hardware inputs to 0, so that a value from an earlier run
// does not linger. Output pins keep their value, and during a run only the stored count is
// returned.
int TIOPort::CountWiredPins() {
    if (Running) return WiredCount;
    WiredCount = 0;
    // A port started again inside the run keeps what its pins hold until the device gives more.
    const bool restart = RunRestarting();
    for (auto& pin : Pins) {
        if (pin->Wired) {
            ++WiredCount;
        } else if (pin->Direction != 1 && !restart) {
            pin->SetValue(0.0L);
        }
    }
    return WiredCount;
}

// Waits while the circuit and the events go on. A negative time waits for its absolute length
// without those passes when the performance counter is available. The wait ends early when Running
// becomes false, so on a port that is not running it returns at once.
void TIOPort::Delay(double milliseconds) {
    if (std::isnan(milliseconds)) return;
    // Busy marks the wait; a nested wait of the same port leaves it as the outer one set it.
    const TValueScope<bool> busy(Busy, true);

    platform::Clock& clock = platform::GetClock();
    const double wait = std::fabs(milliseconds);
    // One pass of the waiting loop: step the circuit, process events, sleep outside fast mode. The
    // callback is copied first: a run stop inside it clears the port's own copy.
    auto pass = [&] {
        if (TWaitCallback callback = WaitCallback) callback();
        if (!NoPumping && QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
        if (!RunFastMode()) clock.SleepMs(1);
    };

    const int64_t frequency = clock.PerformanceFrequency();
    if (frequency != 0) {
        const int64_t start = clock.PerformanceCounter();
        for (;;) {
            const int64_t now = clock.PerformanceCounter();
            // Counter ticks to milliseconds: 10000 ticks at 10 MHz are 10000 / 10000000 * 1000 = 1
            // ms.
            const double elapsed = static_cast<double>(now - start) / static_cast<double>(frequency) * 1000.0;
            if (elapsed >= wait || !Running) break;
            if (milliseconds > 0) pass();
        }
    } else {
        const uint32_t start = clock.TickCount();
        for (;;) {
            // Unsigned subtraction stays right across a wrap: from 0xFFFFFFF0 to 0x10 it gives
            // 0x20, or 32 ms.
            const uint32_t elapsed = clock.TickCount() - start;  // wraps like the tick count
            if (elapsed >= wait || !Running) break;
            pass();
        }
    }
}

// True when more than the given time has passed since the last true answer, which also starts the
// next interval. The new interval begins at the call and not at the due time: with 100 ms, a call
// at 130 ms answers true and the next can do so only after 230 ms.
bool TIOPort::TimeElapsed(uint32_t milliseconds) {
    platform::Clock& clock = platform::GetClock();
    const int64_t frequency = clock.PerformanceFrequency();
    const int64_t now = clock.PerformanceCounter();
    // A counter below the stored start would give a negative time and hold the interval back until
    // it caught up, so the start is moved to the present.
    if (now < IntervalStart) IntervalStart = now;
    if (frequency <= 0) return false;
    const long double seconds = static_cast<long double>(now - IntervalStart) / static_cast<long double>(frequency);
    if (seconds > static_cast<long double>(milliseconds) / 1000.0L) {
        IntervalStart = now;
        return true;
    }
    return false;
}

// The mask is widened with zeros, so on a port with more than 16 pins, pins 16 to 31 go low.
void TIOPort::SetPinsFromWord(uint16_t mask) { SetPinsFromLongWord(mask); }

void TIOPort::SetPinsFromLongWord(uint32_t mask) {
    const int64_t stamp = platform::GetClock().PerformanceCounter();
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        // Mask 5 sets pins 0 and 2 high and the others low. The index is taken modulo 32 because a
        // shift by 32 or more is undefined; pins beyond the 32nd repeat the mask from bit 0.
        pin.Value = (mask >> (i % 32)) & 1u ? TPin::kHigh : TPin::kLow;
        pin.TimeStamp = stamp;
    }
}

uint16_t TIOPort::GetPinsAsWord() const { return static_cast<uint16_t>(GetPinsAsLongWord() & 0xFFFFu); }

// Pin 0 becomes bit 0; pins beyond the 32nd are left out. A value exactly at the threshold counts
// as low.
uint32_t TIOPort::GetPinsAsLongWord() const {
    uint32_t mask = 0;
    const std::size_t n = std::min<std::size_t>(Pins.size(), 32);
    for (std::size_t i = 0; i < n; ++i) {
        if (Pins[i]->GetValue() > TPin::kThreshold) mask |= 1u << i;
    }
    return mask;
}

// ---- ready-made ports

TDOutPort::TDOutPort() {
    for (int n = 0; n < 8; ++n) AddPin("Bit " + std::to_string(n), "DO" + std::to_string(n), 0.0L, 5.0L, false);
    // Comes after the pins because AddPin leaves each of them with Direction 0.
    SetIsInput(false);
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
}

TDInPort::TDInPort() {
    for (int n = 0; n < 8; ++n) AddPin("Bit " + std::to_string(n), "DI" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(true);
    Name = ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
}

TAOutPort::TAOutPort() {
    // There are no pins yet, so this sets only the port's flag; pins added later start with
    // Direction 0 from AddPin.
    SetIsInput(false);
    Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
}

TAInPort::TAInPort() {
    SetIsInput(true);
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
}

// ===================================================================================== snapshot

namespace {

// The one cancel snapshot of the driver whose property dialog is open: its record, its record of
// settings only (no values the run keeps in its pins) and the settings of its ports' pins, which
// the pin dialog edits in place.
struct TConfigSnapshot {
    const TIOInterface* owner = nullptr;
    QByteArray data;
    QByteArray settings;
    std::vector<const TIOPort*> ports;
    std::vector<std::vector<std::unique_ptr<TPin>>> pins;  // by port, in pin order
};

TConfigSnapshot& Snapshot() {
    static TConfigSnapshot snapshot;
    return snapshot;
}

void DropSnapshot() {
    Snapshot().owner = nullptr;
    Snapshot().data.clear();
    Snapshot().settings.clear();
    Snapshot().ports.clear();
    Snapshot().pins.clear();
}

// The driver's record of settings, as a window of the run compares it: what the dialog may change.
QByteArray SettingsRecord(TIOInterface& driver) {
    // The scope puts the flag back on leaving, even after an exception; left on, it would make
    // later ordinary records lose their pin values.
    const TValueScope<bool> settingsOnly(RecordingSettingsOnly, SetRecordingSettingsOnly, true);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer, kStreamBufferSize);
        driver.writeToStream(&buffer, writer);
        writer.FlushBuffer();
    }
    return buffer.data();
}

// Gives the ports' pins the settings the snapshot keeps of them (values, wires and times stay);
// false when the ports or their pins are no longer those the snapshot was taken of.
bool PutBackPinSettings(const TIOInterface::TPortList& ports) {
    const TConfigSnapshot& snapshot = Snapshot();
    if (ports.size() != snapshot.ports.size()) return false;
    for (std::size_t p = 0; p < ports.size(); ++p) {
        if (ports[p].get() != snapshot.ports[p] || ports[p]->Pins.size() != snapshot.pins[p].size()) return false;
    }
    for (std::size_t p = 0; p < ports.size(); ++p) {
        for (std::size_t n = 0; n < ports[p]->Pins.size(); ++n) ports[p]->Pins[n]->Assign(*snapshot.pins[p][n]);
    }
    return true;
}

std::vector<std::string>& BoardListStore() {
    static std::vector<std::string> list;
    return list;
}

void EnsureBoardList() {
    auto& list = BoardListStore();
    if (!list.empty()) return;
    list.reserve(128);
    for (int i = 0; i < 128; ++i) list.push_back("Board #" + std::to_string(i));
}

}  // namespace

// Empty until getKonfigData has run once; the list is then filled with 128 entries and kept.
const std::vector<std::string>& BoardList() { return BoardListStore(); }

// ===================================================================================== TIOInterface

TIOInterface::TIOInterface() = default;

TIOInterface::~TIOInterface() {
    // Without this a driver created later at the same address would pass for the owner of the old
    // snapshot.
    if (Snapshot().owner == this) DropSnapshot();
    FreePorts();  // every port tells the pin editor it is gone
}

int TIOInterface::PinCountOfPorts() const {
    int count = 0;
    for (const auto& port : SubPorts) count += port->PinCount();
    return count;
}

void TIOInterface::MachEsJetzt() {
    for (std::size_t i = 0; i < SubPorts.size(); ++i) {
        // A sub-port waiting in Delay stops the whole step: the nested step through the wait
        // callback must not serve the device again.
        for (const auto& port : SubPorts) {
            if (port->Busy) return;
        }
        SubPorts[i]->MachEsJetzt();
    }
}

namespace {

// The sub-port that a flat pin copies, or EListError.
TIOPort& PortOf(const TIOInterface::TPortList& ports, const TPin& flat) {
    if (flat.PortIndex < 0 || static_cast<std::size_t>(flat.PortIndex) >= ports.size()) {
        throw EListError(flat.PortIndex);
    }
    return *ports[static_cast<std::size_t>(flat.PortIndex)];
}

}  // namespace

// The value goes to the sub-port's pin. The flat copy keeps its old Value, so values have to be
// read through GetPinValue and not from the table.
void TIOInterface::SetPinValue(int index, long double value) {
    const TPin& flat = PinAt(index);
    PortOf(SubPorts, flat).SetPinValue(flat.PinIndex, value);
}

void TIOInterface::SetPinString(int index, const std::string& text) {
    const TPin& flat = PinAt(index);
    PortOf(SubPorts, flat).SetPinString(flat.PinIndex, text);
}

long double TIOInterface::GetPinValue(int index) {
    const TPin& flat = PinAt(index);
    return PortOf(SubPorts, flat).GetPinValue(flat.PinIndex);
}

// The index counts from the first component output, and the shift skips the component inputs that
// come first in the table. An index past the table raises EListError here, while the port's method
// of the same name would return 0.
long double TIOInterface::GetOutputValue(int index) {
    const TPin& flat = PinAt(index + FirstOutputPin());
    return PortOf(SubPorts, flat).GetOutputValue(flat.PinIndex);
}

std::string TIOInterface::getStringInput(int index) {
    const TPin& flat = PinAt(index + FirstOutputPin());
    return PortOf(SubPorts, flat).getStringInput(flat.PinIndex);
}

int64_t TIOInterface::GetPinTime(int index) {
    const TPin& flat = PinAt(index + FirstOutputPin());
    return PortOf(SubPorts, flat).GetPinTime(flat.PinIndex);
}

void TIOInterface::ClearPins() {
    for (auto& port : SubPorts) port->ClearPins();
}

void TIOInterface::ApplyConfig() {
    if (Snapshot().owner == this) DropSnapshot();
}

// Takes the snapshot RestoreConfig works from: the full record, the settings-only record and
// copies of the pin settings. It also prepares the address text and board list for the dialog.
void TIOInterface::getKonfigData() {
    DropSnapshot();
    QBuffer buffer(&Snapshot().data);
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer, kStreamBufferSize);
        writeToStream(&buffer, writer);
        writer.FlushBuffer();
    }
    Snapshot().settings = SettingsRecord(*this);
    for (const auto& port : SubPorts) {
        Snapshot().ports.push_back(port.get());
        std::vector<std::unique_ptr<TPin>>& pins = Snapshot().pins.emplace_back();
        for (const auto& pin : port->Pins) {
            pins.push_back(std::make_unique<TPin>());
            pins.back()->Assign(*pin);
        }
    }
    // Set last, so that an exception while the record is written leaves a snapshot without an
    // owner, which RestoreConfig ignores.
    Snapshot().owner = this;
    BaseAddressText = WordToHex4(BaseAddress);
    SelectedBoard = BaseAddress;
    EnsureBoardList();
}

bool TIOInterface::HasConfigSnapshot() const { return Snapshot().owner == this; }

void TIOInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOPort::writeToStream(stream, writer);
    for (auto& port : SubPorts) port->writeToStream(stream, writer);
}

// The sub-ports read in their existing order and their number is not stored here, so a driver with
// a variable number of ports must have them in place first. The table is then rebuilt, because the
// flat pins read with the header are only copies.
void TIOInterface::readFromStream(QIODevice* stream, TReader& reader) {
    TIOPort::readFromStream(stream, reader);
    for (auto& port : SubPorts) port->readFromStream(stream, reader);
    BuildPinTable();
}

// The order matters: the device is opened, the driver requests its range, the access map is
// activated, and only then do the ports start and possibly touch the hardware.
void TIOInterface::SimStart() {
    NT40().OpenDevice();
    // Only a driver that requests its I/O port range decides the direct-access flag.
    portAccessNotRequested_ = false;
    const uint32_t access = RequestPortAccess();
    // An access result of 0 turns direct port access on. The flag check keeps the 0 of the default
    // RequestPortAccess from being taken for a granted range.
    if (!portAccessNotRequested_) SetDirectPortAccess(access == 0);
    NT40().ActivateIopm();
    Running = true;
    for (auto& port : SubPorts) port->SimStart();
}

void TIOInterface::SimStop() {
    Running = false;
    NT40().CloseDevice();
    // Callbacks are cleared on the interface and on each port, so a stopped run is not stepped
    // again by a later wait. A Delay in progress calls its own copy of the callback and is not
    // harmed.
    WaitCallback = nullptr;
    for (auto& port : SubPorts) {
        port->SimStop();
        port->WaitCallback = nullptr;
    }
}

void TIOInterface::BuildInfoLines() {
    InfoLines.clear();
    for (auto& port : SubPorts) {
        port->BuildInfoLines();
        InfoLines.insert(InfoLines.end(), port->InfoLines.begin(), port->InfoLines.end());
    }
}

void TIOInterface::StartReceive() {
    for (auto& port : SubPorts) port->StartReceive();
}

void TIOInterface::SetPinWired(int index, bool wired) {
    const TPin& flat = PinAt(index);
    PortOf(SubPorts, flat).SetPinWired(flat.PinIndex, wired);
}

void TIOInterface::SetOutputPinWired(int index, bool wired) {
    const TPin& flat = PinAt(index + FirstOutputPin());
    PortOf(SubPorts, flat).SetOutputPinWired(flat.PinIndex, wired);
}

namespace {
constexpr const char* kNoSuchPin = "Pin nicht vorhanden!";
constexpr const char* kNoSuchLabel = "!!!";
}  // namespace

std::string TIOInterface::OutputPinName(int index) {
    const int flat = index + FirstOutputPin();
    // The test for a negative index is needed besides IsPinIndex: with a shift of 11, index -1
    // would become 10 and name an input pin.
    return index >= 0 && IsPinIndex(flat) ? PinAt(flat).Description : kNoSuchPin;
}

std::string TIOInterface::InputPinName(int index) {
    return index >= 0 && index < InputCount && IsPinIndex(index) ? PinAt(index).Description : kNoSuchPin;
}

std::string TIOInterface::OutputPinLabel(int index) {
    const int flat = index + FirstOutputPin();
    return index >= 0 && IsPinIndex(flat) ? PinAt(flat).Label : kNoSuchLabel;
}

std::string TIOInterface::InputPinLabel(int index) {
    return index >= 0 && index < InputCount && IsPinIndex(index) ? PinAt(index).Label : kNoSuchLabel;
}

// Rebuilds the flat table, hardware outputs first and hardware inputs after them, in port and pin
// order. With an 11-pin output port and a 5-pin input port, InputCount is 11 and flat pin 13
// stands for pin 2 of port 1. References to earlier flat pins become invalid.
void TIOInterface::BuildPinTable() {
    ClearPinList();
    InputCount = 0;
    auto copyPins = [this](uint8_t direction) {
        for (std::size_t p = 0; p < SubPorts.size(); ++p) {
            const TPinList& pins = SubPorts[p]->Pins;
            for (std::size_t n = 0; n < pins.size(); ++n) {
                if (pins[n]->Direction != direction) continue;
                auto copy = std::make_unique<TPin>();
                copy->Assign(*pins[n]);
                copy->PortIndex = static_cast<int32_t>(p);
                copy->PinIndex = static_cast<int32_t>(n);
                Pins.push_back(std::move(copy));
                if (direction == 1) ++InputCount;
            }
        }
    };
    copyPins(1);
    copyPins(0);
}

// Any result other than 1 undoes the dialog's changes; a missing dialog counts as not confirmed
// and also restores.
int TIOInterface::RunConfigDialog() {
    const int result = PropertyDialog ? PropertyDialog->ShowModal() : 2;
    if (result != 1) RestoreConfig();
    return result;
}

TPropDialog* TIOInterface::CreateConfigDialog() {
    PropertyDialog = std::make_unique<TPropDialog>();
    PropertyDialog->HelpContext = 0;
    PropertyDialog->Caption = FromCp1252(Name);
    PropertyDialog->PinBtnVisible = true;
    return PropertyDialog.get();
}

TPropScrollbox& TIOInterface::ConfigPage() const {
    if (!PropertyDialog) throw std::logic_error("no property dialog open");
    return PropertyDialog->Page();
}

void TIOInterface::FreeConfigDialog() {
    PropertyDialog.reset();
    // The pin editor calls nothing of a finished edit and keeps none of its ports.
    PinEdit().ClearHandlers();
    PinEdit().ForgetPorts(PortPointers());
}

// Undoes a cancelled dialog in steps of growing effect: nothing if the settings still match, then
// the pin settings alone, and last a full read of the stored record. The table is rebuilt in each
// case, even without a snapshot of this driver.
void TIOInterface::RestoreConfig() {
    if (Snapshot().owner == this) {
        // The dialog's rows write nothing back unless confirmed, but the pin dialog and rows that
        // act at once change the driver in place. What they changed is undone; a driver whose
        // settings are as they were is not read back: its record does not hold everything it
        // knows (what it keeps besides, the values and devices of a run), and reading resets that.
        const QByteArray& settings = Snapshot().settings;
        bool asBefore = SettingsRecord(*this) == settings;
        if (!asBefore && PutBackPinSettings(SubPorts)) {
            BuildPinTable();
            // The comparison is repeated because the dialog may also have changed something
            // besides the pins, such as the address; only then is the full record read.
            asBefore = SettingsRecord(*this) == settings;
        }
        if (asBefore) {
            DropSnapshot();
            BuildPinTable();
            return;
        }
        // Copied out first, since DropSnapshot clears the stored bytes that the reader below
        // needs.
        QByteArray data = Snapshot().data;
        DropSnapshot();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        try {
            TReader reader(&buffer, kStreamBufferSize);
            readFromStream(&buffer, reader);
        } catch (const std::exception& error) {
            // What was read up to the error stays.
            qWarning("Hardware settings could not be restored: %s", error.what());
        }
    }
    BuildPinTable();
}

void TIOInterface::readStoredFromStream(QIODevice* stream, TReader& reader) { readFromStream(stream, reader); }

void TIOInterface::AskDeviceAfterRecord() {}

void TIOInterface::UpdatePorts() {
    for (auto& port : SubPorts) port->BaseAddress = BaseAddress;
}

// The pin editor is told while the port pointers are still valid; the flat table goes as well
// because its indexes would name ports that no longer exist.
void TIOInterface::FreePorts() {
    // The pin editor of an open pin dialog must not keep ports that go away.
    PinEdit().ForgetPorts(PortPointers());
    ClearPinList();
    while (!SubPorts.empty()) SubPorts.pop_back();
}

void TIOInterface::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Basisadresse", WordToHex4(BaseAddress));
}

// A missing entry reads as "0000", an address in the range that BuildInfoLines shows as "keine".
// The address is passed on to the sub-ports; the name is not read back.
void TIOInterface::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Basisadresse", "0000"));
    UpdatePorts();
}

std::string TIOInterface::Praefix() const { return "HW"; }
std::string TIOInterface::BiboName() const { return "Hardware"; }
std::string TIOInterface::Beschriftung() const { return "Interface"; }

// Makes the pins anew but puts an old pin back wherever the label matches, so its value, wiring
// and settings survive a change of count or order. Old pins without a match are destroyed on
// return.
void TIOPort::RebuildPins(int count, const std::function<void(int index)>& addPin) {
    TPinList old = std::move(Pins);
    Pins.clear();
    for (int i = 0; i < count; ++i) {
        const int before = PinCount();
        addPin(i);
        if (PinCount() == before) break;
        // Pins the maker adds beyond its one are taken as they are made.
        for (std::size_t k = static_cast<std::size_t>(before); k < Pins.size(); ++k) {
            auto same = std::find_if(old.begin(), old.end(),
                                     [&](const std::unique_ptr<TPin>& pin) { return pin && pin->Label == Pins[k]->Label; });
            // Moving leaves an empty pointer in the old list, which the search skips; with
            // repeated labels each old pin is therefore reused once, in order.
            if (same != old.end()) Pins[k] = std::move(*same);
        }
    }
}

// Ports are removed from and added at the end, so the others keep their index. The flat table is
// not touched: the caller has to rebuild it before using flat pins. A maker that returns nothing
// ends the growth early.
void TIOInterface::ResizePorts(int count, const std::function<std::unique_ptr<TIOPort>(int index)>& makePort) {
    count = std::max(count, 0);
    if (static_cast<int>(SubPorts.size()) > count) {
        std::vector<TIOPort*> gone;
        for (std::size_t i = static_cast<std::size_t>(count); i < SubPorts.size(); ++i) gone.push_back(SubPorts[i].get());
        // The pin editor of an open pin dialog must not keep ports that go away.
        PinEdit().ForgetPorts(gone);
        SubPorts.resize(static_cast<std::size_t>(count));
    }
    while (static_cast<int>(SubPorts.size()) < count) {
        std::unique_ptr<TIOPort> port = makePort(static_cast<int>(SubPorts.size()));
        if (!port) break;
        SubPorts.push_back(std::move(port));
    }
}

// Rebuilds the table as a side effect, so references to flat pins do not survive this call.
int TIOInterface::OutputCount() {
    BuildPinTable();
    return PinCount() - InputCount;
}

void TIOInterface::SetWaitCallbacks(const TWaitCallback& callback) {
    WaitCallback = callback;
    for (auto& port : SubPorts) port->WaitCallback = callback;
}

std::vector<TIOPort*> TIOInterface::PortPointers() const {
    std::vector<TIOPort*> ports;
    ports.reserve(SubPorts.size());
    for (const auto& port : SubPorts) ports.push_back(port.get());
    return ports;
}

void TIOInterface::ShowPortsInPinEditor() const { PinEdit().SetPortliste(PortPointers()); }

// ===================================================================================== routines

long double RoundToDigits(int digits, long double x) {
    // Zero and infinity have to leave here: no scaling brings them into the range from 1 to 10,
    // and the loops below would not end.
    if (digits < 1 || digits > 11 || x == 0.0L || !std::isfinite(x)) return x;
    long double scale = 1.0L;
    while (std::fabs(x) < 1.0L) {
        x *= 10.0L;
        scale *= 10.0L;
    }
    while (std::fabs(x) >= 10.0L) {
        x /= 10.0L;
        scale /= 10.0L;
    }
    // With x scaled to one digit before the point, the power moves the wanted digits in front of
    // it. For 3 digits, 0.012345 becomes 1.2345 with scale 100; 1.2345 * 100 rounds to 123, and
    // 123 / 100 / 100 gives 0.0123.
    const long double power = std::pow(10.0L, static_cast<long double>(digits - 1));
    const long double n = std::nearbyint(x * power);
    return n / power / scale;
}

// Takes one byte into a running CRC, lowest bit first; the caller supplies the start value and
// feeds the bytes in order. From a CRC of 0, byte 1 gives 0xA001 after the first bit and 0xC0C1
// after all eight.
void Crc16Update(uint8_t byte, uint16_t& crc) {
    for (int bit = 0; bit < 8; ++bit) {
        if ((byte & 1u) != (crc & 1u)) {
            crc = static_cast<uint16_t>((crc >> 1) ^ 0xA001u);
        } else {
            crc = static_cast<uint16_t>(crc >> 1);
        }
        byte = static_cast<uint8_t>(byte >> 1);
    }
}

namespace {
TDriverMessageHook& DriverMessageHook() {
    static TDriverMessageHook hook;
    return hook;
}
}  // namespace

// The text is in code page 1252 like the other names here. ShowDriverMessage passes it to a hook
// unchanged and converts it to UTF-8 only for the log.
std::string DriverRequiredText() {
    return ByLanguage(
        "F\xFCr dieses Ger\xE4t ist der Treiber des Herstellers erforderlich.\rInstallieren Sie die Software des "
        "Ger\xE4teherstellers",
        "This device needs a device driver.\rInstall the software delivered from the device manufacturer.",
        "Installez le logiciel depuis le CD livr\xE9 avec le module.");
}

void ShowDriverRequiredMessage(const std::string& caption) { ShowDriverMessage(caption, DriverRequiredText()); }

namespace {
// The words given at the run's start and at its restarts: by the component that gave them (none
// outside a component's start) with their caption when no component gave them, and their text.
using TNoticeKey = std::tuple<const void*, std::string, std::string>;
// Kept after the start phase ends, because restarts later in the same run look up here what was
// already said.
std::set<TNoticeKey>& RunStartNotices() {
    static std::set<TNoticeKey> given;
    return given;
}
bool g_runStarting = false;
const void* g_noticeSource = nullptr;
}  // namespace

// Sources nest: each one remembers the one before and puts it back, so they must end in the
// reverse order of their creation, as local objects do.
TDriverNoticeSource::TDriverNoticeSource(const void* component) : previous_(std::exchange(g_noticeSource, component)) {}
TDriverNoticeSource::~TDriverNoticeSource() { g_noticeSource = previous_; }

// Decides whether a notice is shown. During the run's start it is shown and remembered; at a
// restart it is shown only if the same key was not given before, and is then remembered; at other
// times it is shown without a record. A repeated restart thus does not repeat the same words.
bool DriverNoticeDue(const std::string& caption, const std::string& text) {
    // A component's word is its own, whatever caption it names.
    TNoticeKey key(g_noticeSource, g_noticeSource != nullptr ? std::string() : caption, text);
    if (RunRestarting()) return RunStartNotices().insert(std::move(key)).second;
    if (g_runStarting) RunStartNotices().insert(std::move(key));
    return true;
}

// Clears the notices of the previous run, so that each run can give them once more.
void BeginRunStartNotices() {
    RunStartNotices().clear();
    g_runStarting = true;
}

void EndRunStartNotices() { g_runStarting = false; }

namespace {
std::vector<const TClassInfo*>& DialogsUsingDevices() {
    static std::vector<const TClassInfo*> classes;
    return classes;
}
}  // namespace

// Keeps the address of the class info, which must stay valid for the rest of the program; marking
// a class twice has no further effect.
void MarkDialogUsesDevice(const TClassInfo& driverClass) {
    if (std::find(DialogsUsingDevices().begin(), DialogsUsingDevices().end(), &driverClass) == DialogsUsingDevices().end()) {
        DialogsUsingDevices().push_back(&driverClass);
    }
}

// A mark on a class also covers the classes derived from it, so one entry serves a whole family of
// drivers.
bool DialogUsesDevice(const TIOInterface& driver) {
    for (const TClassInfo* cls : DialogsUsingDevices()) {
        if (driver.InheritsFrom(*cls)) return true;
    }
    return false;
}

void ShowDriverMessage(const std::string& caption, const std::string& text) {
    // Asked before the output is chosen, as the question itself records the notice: calling
    // DriverNoticeDue beforehand for the same text would suppress the message at a restart.
    if (!DriverNoticeDue(caption, text)) return;
    if (DriverMessageHook()) {
        DriverMessageHook()(caption, text);
    } else {
        qWarning("%s: %s", Cp1252ToUtf8(caption).c_str(), Cp1252ToUtf8(text).c_str());
    }
}

// An empty hook brings back the output to the log.
void SetDriverMessageHook(TDriverMessageHook hook) { DriverMessageHook() = std::move(hook); }

void RegisterIoPortClasses() {
    RegisterClass<TIOInterface>();
}

}  // namespace nemrix
