/*
 * Turns pin levels into request bytes and reply bytes back into pin values for a family of serial
 * modules, and paces the exchange. A run starts with no reply awaited and, if the port is open,
 * with purged queues. The timer tells when the next request is due, and sending one empties the
 * receive queue first. Little-endian readers take the fields out of a reply, and the ports store
 * what was received in their pins.
 */
#include "hardware/modules/VolqurCommon.h"

#include <cmath>

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr int kRowWidth = 120;
constexpr int kStartPauseMs = 100;

}  // namespace

const std::vector<std::string>& VolqurSourceNames() {
    static const std::vector<std::string> names{"EXTERNAL", "VCC", "INTERNAL 1.1 V"};
    return names;
}

uint8_t VolqurReferenceCode(int32_t source) {
    if (source == 0) return 0;
    if (source == 1) return 1;
    return 3;
}

// Rounds before the range test, so the value compared is the value cast. In the default rounding
// mode 2.5 gives 2 and 3.5 gives 4; -2^63 itself passes, since int64_t can hold it.
int64_t VolqurWireValue(long double value) {
    if (!std::isfinite(value)) return 0;
    const long double rounded = std::nearbyint(value);
    // 2^63 is exact in long double; anything at or beyond it has no 64-bit form.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (rounded >= kLimit || rounded < -kLimit) return 0;
    return static_cast<int64_t>(rounded);
}

bool VolqurPinChanged(const TPin& pin) { return (pin.IsHigh() ? 1 : 0) != pin.ScratchState; }

void VolqurRememberLevel(TPin& pin) { pin.ScratchState = pin.IsHigh() ? 1 : 0; }

// A rise is remembered too, though it returns false; without that the following fall would look
// unchanged.
bool VolqurFellSinceSeen(TPin& pin) {
    if (!VolqurPinChanged(pin)) return false;
    VolqurRememberLevel(pin);
    return pin.ScratchState == 0;
}

// A true result restarts the interval even if the caller then sends nothing. With LastRequest 1000
// and a delay of 50, tick 1049 gives false and tick 1050 gives true.
bool TVolqurRequestTimer::Due(int32_t delayMs) {
    const uint32_t now = platform::GetClock().TickCount();
    if (now < LastRequest) LastRequest = now;
    // The sum is taken in 64 bits: in 32 bits, 4294967290 + 50 would wrap to 44 and the request
    // would count as due at once.
    if (static_cast<int64_t>(now) < static_cast<int64_t>(LastRequest) + delayMs) return false;
    LastRequest = now;
    return true;
}

// ===================================================================================== ports

void TVOLQUR_DigitalPort::Setup(char code) {
    Pins.clear();
    std::string prefix;
    switch (code) {
        case 'B': case 'C': case 'D':
            Letter = code;
            Kind = TKind::Read;
            Name = std::string("Port ") + Letter + " (read) ";
            break;
        case 'H': case 'I': case 'J':
            // The distance from 'H' picks the port: 'I' - 'H' is 1, so 'I' becomes port C.
            Letter = static_cast<char>('B' + (code - 'H'));
            Kind = TKind::Write;
            Name = std::string("Port ") + Letter + " (write) ";
            break;
        case 'K': case 'L': case 'M':
            Letter = static_cast<char>('B' + (code - 'K'));
            Kind = TKind::Direction;
            Name = std::string("Data Direction ") + Letter;
            prefix = "DR";
            break;
        default:
            // The pins are already gone here, while Letter, Kind and Name keep their former
            // values.
            return;
    }
    const int first = Letter == 'D' ? 2 : 0;
    for (int n = first; n < first + kVolqurDigitalPins; ++n) {
        TPin& pin = AddPin(Name + std::to_string(n), prefix + Letter + std::to_string(n), 0.0L, 5.0L, false);
        pin.DirectionSelectable = 1;
    }
    // Appended after the loop, since the pin descriptions are built from Name and would otherwise
    // carry the suffix too.
    if (Kind == TKind::Direction) Name += " (HI=INPUT)";
}

// Pins D2 and D7 high give mask 0x21, which goes out as 0x84. Six bits shifted by 2 reach 0xFC at
// most, so the cast loses nothing.
uint8_t TVOLQUR_DigitalPort::WireByte() const {
    const uint16_t mask = GetPinsAsWord() & 0x3F;
    return static_cast<uint8_t>(Letter == 'D' ? mask << 2 : mask);
}

void TVOLQUR_DigitalPort::TakeWireByte(uint8_t byte) {
    SetPinsFromWord(static_cast<uint16_t>(Letter == 'D' ? byte >> 2 : byte));
}

TVolqurADPort::TVolqurADPort(long double initialMaximum) {
    Name = "ADC";
    for (int n = 0; n < kVolqurAdChannels; ++n) {
        TPin& pin = AddPin("ADC " + std::to_string(n), "ADC" + std::to_string(n), 0.0L, initialMaximum, false);
        pin.RawMax = 1023;
    }
    SetIsInput(true);
}

void TVolqurADPort::StoreReading(int channel, uint16_t raw) {
    // The cast keeps the fraction: 1100 mV gives 1.1, where integer division would give 1. A
    // channel without a pin still updates the ranges but stores no reading.
    const long double maximum = static_cast<long double>(Millivolts) / 1000.0L;
    for (auto& pin : Pins) pin->RangeMax = maximum;
    if (IsPinIndex(channel)) PinAt(channel).SetRawValue(raw);
}

// ===================================================================================== the line

void TVolqurInterface::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::__57600);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
}

std::string TVolqurInterface::Praefix() const { return "Kivra"; }

void TVolqurInterface::SimStart() {
    TSerialInterface::SimStart();
    TCate& comm = *Comm();
    if (comm.IsOpen()) {
        comm.PurgeIn();
        comm.PurgeOut();
    }
    // A reply still awaited from an earlier run may just have been purged, so the flag must not
    // survive into this one.
    Awaiting = false;
    ResetExchange();
    platform::GetClock().SleepMs(kStartPauseMs);
}

void SendVolqurRequest(TCate& comm, const uint8_t* bytes, int count) {
    // Whatever still waits belongs to no request of ours: left there, one stray byte would shift
    // every later reply.
    comm.PurgeIn();
    comm.Write(bytes, count);
}

// Bytes 78 56 34 12 give 0x12345678. Each byte is widened to uint32_t before its shift, because a
// promoted int shifted by 24 could run into the sign bit. The caller must supply four bytes.
uint32_t VolqurU32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

int32_t VolqurS32(const uint8_t* b) { return static_cast<int32_t>(VolqurU32(b)); }

uint16_t VolqurU16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

// Reads two's complement: bytes FE FF give -2.
int16_t VolqurS16(const uint8_t* b) { return static_cast<int16_t>(VolqurU16(b)); }

// ===================================================================================== page

void AddVolqurReferenceRows(TPropScrollbox& page, TVolqurADPort& ad) {
    page.AddCaptionRow("ADC VREF");
    page.AddComboRow("SOURCE", ad.Source, VolqurSourceNames(), kRowWidth);
    page.AddSpinRow("VREF [mV] ", ad.Millivolts, 0, kVolqurMaxMillivolts, kRowWidth);
}

void AddVolqurDelayRows(TPropScrollbox& page, int32_t& delay, int width) {
    page.AddCaptionRow(Translate("Optionen"));
    page.AddSpinRow("Request Delay [ms] ", delay, 0, kVolqurMaxDelayMs, width);
}

}  // namespace nemrix
