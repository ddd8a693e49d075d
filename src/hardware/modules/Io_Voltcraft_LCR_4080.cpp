/*
 * Runs a request and answer cycle without blocking: while Waiting is off a step sends the request,
 * while it is on a step collects bytes. Once a whole frame is there, DecodeLCR4080Frame turns it
 * into an array indexed by pin, Receive copies the entries that hold a value to the pins, and the
 * cycle starts again. The main reading takes its point and multiplier from tables chosen by
 * frequency, function and range, while the three four-digit readings share FourDigitPoint.
 * TimeStamp limits how long a silent meter is waited for.
 */
#include "hardware/modules/Io_Voltcraft_LCR_4080.h"

#include "hardware/modules/ModuleSerial.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr int kRangeCount = 7;  // range codes 0..6 have table entries

// Point positions of the main reading by frequency and function (rows), range code (columns).
constexpr int kPointAL[kRangeCount] = {5, 3, 4, 5, 3, 4, 5};  // A with C or L
constexpr int kPointAR[kRangeCount] = {3, 4, 5, 3, 4, 5, 3};
constexpr int kPointBL[kRangeCount] = {3, 4, 5, 3, 4, 5, 6};
constexpr int kPointBC[kRangeCount] = {3, 4, 5, 3, 4, 5, 3};  // B with C or R

// Applied after the point is set. For frequency A, function L and range 0 the digits 12345 get
// point 5, giving 1234.5, and the multiplier 1e-6 makes that 0.0012345.
constexpr long double kMulAL[kRangeCount] = {1e-6L, 1e-3L, 1e-3L, 1e-3L, 1.0L, 1.0L, 1.0L};
constexpr long double kMulAC[kRangeCount] = {1e-12L, 1e-9L, 1e-9L, 1e-9L, 1e-6L, 1e-6L, 1e-6L};
constexpr long double kMulR[kRangeCount] = {1.0L, 1.0L, 1.0L, 1e3L, 1e3L, 1e3L, 1e6L};  // A and B alike
constexpr long double kMulBL[kRangeCount] = {1e-3L, 1e-3L, 1e-3L, 1.0L, 1.0L, 1.0L, 1.0L};
constexpr long double kMulBC[kRangeCount] = {1e-9L, 1e-9L, 1e-9L, 1e-6L, 1e-6L, 1e-6L, 1e-3L};

// The result is not limited to 0..9: a character below '0' gives a negative code and 'A' gives 17.
// The callers therefore check the range or fall back to a default.
int RangeCode(char c) { return static_cast<int>(static_cast<unsigned char>(c)) - '0'; }
// The low four bits can also give 10 to 15, as ':' gives 10; Reading rejects those.
int Digit(char c) { return static_cast<unsigned char>(c) & 0x0F; }

int MainPoint(char frequency, char function, int range) {
    // The range comes straight from a received character, so it is checked before it indexes a
    // table. The fallback 1 puts all the digits behind the point: 12345 reads as 0.12345.
    if (range < 0 || range >= kRangeCount) return 1;
    if (frequency == 'A') {
        if (function == 'C' || function == 'L') return kPointAL[range];
        if (function == 'R') return kPointAR[range];
    } else if (frequency == 'B') {
        if (function == 'L') return kPointBL[range];
        if (function == 'C' || function == 'R') return kPointBC[range];
    }
    return 1;
}

long double MainMultiplier(char frequency, char function, int range) {
    if (range < 0 || range >= kRangeCount) return 1.0L;
    // Resistance is settled first because one table serves both frequencies. An unknown frequency
    // or function drops through to 1.0, which leaves the number as it is.
    if (function == 'R' && (frequency == 'A' || frequency == 'B')) return kMulR[range];
    if (frequency == 'A') {
        if (function == 'L') return kMulAL[range];
        if (function == 'C') return kMulAC[range];
    } else if (frequency == 'B') {
        if (function == 'L') return kMulBL[range];
        if (function == 'C') return kMulBC[range];
    }
    return 1.0L;
}

// The digits at first .. first + count - 1 with a point at p (1-based: p - 1 digits before it,
// none when p is outside 1 .. count), times the multiplier. No value when a digit exceeds 9.
std::optional<long double> Reading(const std::string& frame, int first, int count, int point,
                                   long double multiplier) {
    long double number = 0.0L;
    for (int i = 0; i < count; ++i) {
        const int digit = Digit(frame[static_cast<std::size_t>(first + i)]);
        // One bad digit discards the whole reading, so no pin gets a number built from part of the
        // field.
        if (digit > 9) return std::nullopt;
        number = number * 10.0L + static_cast<long double>(digit);
    }
    // The digits are gathered as a whole number and divided once. Point 3 of 5 digits gives a
    // scale of 1000, so 12345 becomes 12.345.
    if (point >= 1 && point <= count) {
        long double scale = 1.0L;
        for (int i = point - 1; i < count; ++i) scale *= 10.0L;
        number /= scale;
    }
    return number * multiplier;
}

// Point of the secondary, D and Q readings by their range code.
int FourDigitPoint(int range) {
    // For the digits 1234, code 1 gives 123.4, code 2 gives 12.34 and code 3 gives 1.234. Other
    // codes, the overload code 9 among them, give 0.1234.
    switch (range) {
        case 1: return 4;
        case 2: return 3;
        case 3: return 2;
        default: return 1;
    }
}

long double Flag(bool on) { return on ? TPin::kHigh : TPin::kLow; }

}  // namespace

bool IsLCR4080FlagPin(int index) {
    // The pins listed carry numbers; any other valid index counts as a flag. A new numeric pin
    // must be added to this list, or Receive would reduce it to high or low.
    switch (index) {
        case kLcrMainValue:
        case kLcrSubValue:
        case kLcrQValue:
        case kLcrDValue:
        case kLcrValueType:
        case kLcrRel:
        case kLcrTol:
            return false;
        default:
            return index >= 0 && index < kLcrPinCount;
    }
}

TLCR4080Values DecodeLCR4080Frame(const std::string& frame) {
    TLCR4080Values v;
    // A text that is too short returns with no entry set, so the fixed offsets below stay inside
    // the frame.
    if (frame.size() < static_cast<std::size_t>(kLcrFrameLength)) return v;
    const auto at = [&](int i) { return frame[static_cast<std::size_t>(i)]; };
    // The step through unsigned char keeps characters above 127 from turning into negative
    // numbers.
    const auto code = [&](int i) { return static_cast<long double>(static_cast<unsigned char>(at(i))); };
    const char function = at(0), secondary = at(1), frequency = at(2);

    const int mainRange = RangeCode(at(10));
    v[kLcrMainValue] = Reading(frame, 5, 5, MainPoint(frequency, function, mainRange),
                               MainMultiplier(frequency, function, mainRange));
    // The main reading signals overload by a first digit of 9, unlike the others, which use their
    // range code. The value entry is filled from the digits all the same.
    v[kLcrMainOverload] = Flag(Digit(at(5)) == 9);
    v[kLcrModeL] = Flag(function == 'L');
    v[kLcrModeC] = Flag(function == 'C');
    v[kLcrModeR] = Flag(function == 'R');

    const int subRange = RangeCode(at(15));
    // Range codes 3 to 5 of a secondary resistance are in thousands: the digits 1234 with code 3
    // read 1.234 and become 1234.
    const bool ohms = secondary == 'R' && subRange >= 3 && subRange <= 5;
    v[kLcrSubValue] = Reading(frame, 11, 4, FourDigitPoint(subRange), ohms ? 1000.0L : 1.0L);
    v[kLcrSubOverload] = Flag(subRange == 9);
    v[kLcrSubModeQ] = Flag(secondary == 'Q');
    v[kLcrSubModeD] = Flag(secondary == 'D');
    v[kLcrSubModeR] = Flag(secondary == 'R');

    const int qRange = RangeCode(at(26));
    v[kLcrQValue] = Reading(frame, 22, 4, FourDigitPoint(qRange), 1.0L);
    v[kLcrQOverload] = Flag(qRange == 9);
    const int dRange = RangeCode(at(21));
    v[kLcrDValue] = Reading(frame, 17, 4, FourDigitPoint(dRange), 1.0L);
    v[kLcrDOverload] = Flag(dRange == 9);

    v[kLcrFrequencyA] = Flag(frequency == 'A');
    v[kLcrParallel] = Flag(at(3) == 'P');
    v[kLcrAuto] = Flag(at(4) == 'A');
    v[kLcrSet] = Flag(at(27) == 'S');
    v[kLcrFuse] = Flag(at(28) == 'F');
    v[kLcrHold] = Flag(at(29) == 'H');
    // This entry and the REL and TOL entries pass on the character's own code instead of a flag,
    // so 'A' would arrive as 65.
    v[kLcrValueType] = code(30);
    v[kLcrRel] = code(31);
    v[kLcrLimits] = Flag(at(32) == 'L');
    v[kLcrTol] = code(33);
    v[kLcrBacklight] = Flag(at(34) == 'B');
    v[kLcrAdapter] = Flag(at(35) == 'A');
    v[kLcrLowBattery] = Flag(at(36) == 'B');
    return v;
}

// ===================================================================================== port

TLCR4080DataPort::TLCR4080DataPort() {
    Name = "Data";
    struct PinInfo {
        const char* description;
        const char* label;
        long double max;
    };
    // The rows must follow the order of TLCR4080Pin, since Receive addresses the pins by those
    // indexes. Too many rows fail to compile, but a missing one would leave a zero-filled row with
    // null texts at the end.
    static constexpr PinInfo kPins[kLcrPinCount] = {
        {"Main value", "MV", 10000.0L},   {"Main value OL", "MOL", 5.0L}, {"L  mode", "L", 5.0L},
        {"C  mode", "C", 5.0L},           {"R  mode", "R", 5.0L},         {"Sub value", "SV", 1000.0L},
        {"Sub value OL", "SOL", 5.0L},    {"Q  mode", "Q", 5.0L},         {"D  mode", "D", 5.0L},
        {"R  mode", "R", 5.0L},           {"Q value", "QV", 1000.0L},     {"Q value OL", "QOL", 5.0L},
        {"D value", "DV", 1000.0L},       {"D value OL", "DOL", 5.0L},    {"A(1kHz)/B(120Hz)", "A/B", 5.0L},
        {"PAL/SER", "P/S", 5.0L},         {"AUTO/MENU", "A/M", 5.0L},     {"SET", "SET", 5.0L},
        {"FUSE", "FUSE", 5.0L},           {"HOLD", "HOLD", 5.0L},         {"VALUE TYPE", "VT", 5.0L},
        {"REL", "REL", 5.0L},             {"LIMITS", "LIM", 5.0L},        {"TOL", "TOL", 5.0L},
        {"BACKLIGHT", "BKL", 5.0L},       {"ADAPTER INSERT", "AI", 5.0L}, {"LOW BAT", "BAT", 5.0L},
    };
    for (const PinInfo& pin : kPins) AddPin(pin.description, pin.label, 0.0L, pin.max, false);
    SetIsInput(true);
}

void TLCR4080DataPort::MachEsJetzt() {
    if (!Comm) return;
    // Sending and collecting fall in different steps, so the answer is looked for from the step
    // after the request.
    if (Waiting) {
        Receive();
    } else {
        Request();
    }
    // More than the silence away in either direction (a tick that wrapped counts by its distance).
    const auto distance = static_cast<int32_t>(platform::GetClock().TickCount() - TimeStamp);
    // Giving up only clears the flag; the next step then sends a new request, which also drops any
    // partial answer. A distance of exactly 2000 ms still counts as waiting.
    if (distance > static_cast<int32_t>(kSilenceMs) || distance < -static_cast<int32_t>(kSilenceMs)) {
        Waiting = false;
    }
}

void TLCR4080DataPort::Request() {
    // Leftovers go from both the text and the input queue before the request is sent. Purging
    // after sending could cut off the start of the new answer, and old bytes would shift every
    // offset of the frame.
    Received.clear();
    Comm->PurgeIn();
    TimeStamp = platform::GetClock().TickCount();
    SendBytes(*Comm, {'N', 0x0D, 0x0A});
    Waiting = true;
}

void TLCR4080DataPort::Receive() {
    // The stamp moves only when bytes arrived, so a slow answer spread over many steps does not
    // run into the time limit.
    if (AppendWaitingBytes(*Comm, Received, kMaxReadPerStep) > 0) TimeStamp = platform::GetClock().TickCount();
    if (Received.size() < static_cast<std::size_t>(kLcrFrameLength)) return;
    const TLCR4080Values values = DecodeLCR4080Frame(Received);
    for (int i = 0; i < kLcrPinCount; ++i) {
        const auto& value = values[static_cast<std::size_t>(i)];
        // An entry without a value is skipped, so the pin keeps its last good reading.
        if (!value) continue;
        if (IsLCR4080FlagPin(i)) {
            // The flag is back to a plain on or off here, by comparing its level with the
            // threshold.
            PinAt(i).SetDigital(*value > TPin::kThreshold);
        } else {
            PinAt(i).SetValue(*value);
        }
    }
    // Bytes beyond the 39 used are dropped as well. Text and flag are reset before the pause, so
    // the cycle is already complete when it begins.
    Received.clear();
    Waiting = false;
    Delay(kPauseAfterFrameMs);
}

void TLCR4080DataPort::SimStart() {
    TSerialPort::SimStart();
    // Without this, a run stopped in the middle of an answer would leave the next one waiting for
    // bytes until the time limit passed.
    Waiting = false;
    Received.clear();
    if (Comm) Comm->PurgeIn();
}

// ===================================================================================== driver

TLCR4080::TLCR4080() {
    Name = "Voltcraft LCR 4080";
    IsLegacy = false;
    // Must stay the first port, as Data() casts SubPorts[0].
    SubPorts.push_back(std::make_unique<TLCR4080DataPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TLCR4080::Praefix() const { return "LCR4080-"; }
std::string TLCR4080::BiboName() const { return "Voltcraft\rLCR 4080"; }
std::string TLCR4080::Beschriftung() const { return "Voltcraft LCR 4080"; }

void TLCR4080::InitComPort(TCate& comm) {
    // The base goes first so that the settings below are the ones that remain.
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::___1200);
    comm.SetDatabits(TDataBits::_7);
    comm.SetParity(TParity::Even);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
}

void TLCR4080::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TLCR4080::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterLCR4080() { RegisterClass<TLCR4080>(); }

}  // namespace nemrix
