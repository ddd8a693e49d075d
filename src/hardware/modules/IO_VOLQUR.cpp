/*
 * Drives USB modules behind a CH341 chip: a two-channel D/A converter, an A/D converter read as
 * voltages or as PT100 temperatures, and a relay board. Each driver loads the library, builds one
 * port and names the library entries it needs; the port does its transfers in its step, and only
 * while it runs with the library loaded. The output ports remember what they last sent and write
 * only on a change. The input ports share one scan, whose position, ranges and polarities carry
 * over between steps, so a reading can only be understood together with the command sent before
 * it.
 */
#include "hardware/modules/IO_VOLQUR.h"

#include <cmath>
#include <cstdlib>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/DLL_CH341.h"
#include "platform/Clock.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace ch341;

namespace {

// A port of a CH341 module may talk to the device: it runs and the library is loaded.
bool Serving(const TIOPort& port) { return port.Running && CH341Library().Loaded(); }

}  // namespace

// ===================================================================================== Feltra

TVOLQUR_DAC_Port::TVOLQUR_DAC_Port() {
    Name = "DAC";
    for (const char* channel : {"A", "B"}) {
        TPin& pin = AddPin(std::string("DAC ") + channel, channel, 0.0L, 4.095L, true);
        // 4095 counts over 4.095 V make one count 1 mV, so 1.5 V is raw 1500.
        pin.RawMax = 4095;
    }
    SetIsInput(false);
}

// A frame is 24 bits, most significant first: 8 command bits, the 12-bit value, four zero bits. A
// value of 1000 becomes 1000 * 16 = 0x3E80 below the command. Anything outside 0 .. 4095 would run
// into the command bits.
std::array<uint8_t, TVOLQUR_DAC_Port::kStreamLength> TVOLQUR_DAC_Port::BitStream(int32_t a, int32_t b) {
    std::array<uint8_t, kStreamLength> bytes{};
    std::size_t at = 0;
    auto frame = [&](uint32_t command, int32_t value) {
        const uint32_t word = command * 65536u + static_cast<uint32_t>(value) * 16u;
        // The leading byte pulls the select line low, each bit is put out with the clock low and
        // repeated with it high, and the last byte raises select again. That is 1 + 24 * 2 + 1 =
        // 50 bytes, so two frames fill kStreamLength exactly; a longer frame needs a larger array.
        bytes[at++] = 0x00;
        for (int bit = 23; bit >= 0; --bit) {
            const uint8_t data = (word >> bit) & 1u ? 0x10 : 0x00;
            bytes[at++] = data;
            bytes[at++] = data | 0x04;
        }
        bytes[at++] = 0x01;
    };
    frame(0x00, a);
    frame(0x21, b);
    return bytes;
}

void TVOLQUR_DAC_Port::MachEsJetzt() {
    if (!Serving(*this)) return;
    const int32_t a = Pins[0]->GetRawValue();
    const int32_t b = Pins[1]->GetRawValue();
    if (a == LastA && b == LastB) return;
    LastA = a;
    LastB = b;
    std::array<uint8_t, kStreamLength> bytes = BitStream(a, b);
    CH341BitStreamSPI(BaseAddress, kStreamLength, bytes.data());
}

TVOLQUR_DAC::TVOLQUR_DAC() {
    Name = "Feltra";
    LoadCH341Library();
    SubPorts.push_back(std::make_unique<TVOLQUR_DAC_Port>());
    FinishPorts();
}

// Covers the two entries that AfterStart and the port's step call through pointers; a further
// library call in this driver needs its entry added here.
bool TVOLQUR_DAC::EntriesPresent() const { return CH341Set_D5_D0 != nullptr && CH341BitStreamSPI != nullptr; }

void TVOLQUR_DAC::AfterStart() {
    // Leaves select high, the state every frame ends in, so the first frame begins with a falling
    // edge.
    CH341Set_D5_D0(DeviceIndex(), 0x3F, 0x01);
    // -1 is no raw value in 0 .. 4095, so the first step sends whatever the pins hold.
    Port().LastA = -1;
    Port().LastB = -1;
}

std::string TVOLQUR_DAC::Praefix() const { return "DAC-"; }
std::string TVOLQUR_DAC::BiboName() const { return "VOLQUR\rFeltra"; }
std::string TVOLQUR_DAC::Beschriftung() const { return "DAC"; }

// ===================================================================================== converter

TVOLQUR_ADC_Port::TVOLQUR_ADC_Port(int lastChannel) : lastChannel_(lastChannel) {
    if (lastChannel_ != kChannels - 1) return;
    Name = "ADC";
    for (int k = 0; k < 8; ++k) {
        AddPin("Single ended CH" + std::to_string(k), "CH" + std::to_string(k), -2.047L, 4.095L, true);
    }
    for (int k = 0; k < 8; k += 2) {
        const std::string a = std::to_string(k);
        const std::string b = std::to_string(k + 1);
        AddPin("Differential CH" + a + "-CH" + b, "DIF" + a + b, -4.095L, 4.095L, true);
    }
    SetIsInput(true);
}

// With lastChannel_ 7 a pin stands for a pair of channels, so a channel number is no pin index
// there and no channel counts as disabled.
bool TVOLQUR_ADC_Port::Disabled(int k) const {
    return lastChannel_ == kChannels - 1 && IsPinIndex(k) && Pins[static_cast<std::size_t>(k)]->Options[kDisableOption] != 0;
}

// Expects k in 0 .. 11. The table bytes leave the added bits clear, so the sums work like setting
// bits: k = 9 in the high range with negative polarity sends 0x10 + 0x08 + 0x40 = 0x58.
int32_t TVOLQUR_ADC_Port::Convert(int k) {
    static constexpr uint8_t kSingle[8] = {0x80, 0xC0, 0x90, 0xD0, 0xA0, 0xE0, 0xB0, 0xF0};
    static constexpr uint8_t kPair[4] = {0x00, 0x10, 0x20, 0x30};
    const auto channel = static_cast<std::size_t>(k);
    const uint8_t command = k < 8 ? static_cast<uint8_t>(kSingle[k] + Range[channel])
                                  : static_cast<uint8_t>(kPair[k - 8] + Range[channel] + Polarity[channel]);
    uint8_t written[2] = {0x10, command};
    uint8_t read[2] = {0, 0};
    if (!Succeeded(CH341StreamI2C(BaseAddress, 2, written, 2, read))) return 0;
    // The 12-bit result fills the upper bits of the two bytes: 0x7D 0x00 is 32000, and shifted by
    // four it is 2000.
    return (read[0] * 256 + read[1]) >> 4;
}

// The value that comes back while channel k is commanded is filed under Current, the channel
// commanded by the scan before. Commanding 2 after 1 thus fills Reading[1] and then makes 2
// current. Range and Polarity of a channel change only when its value is evaluated, so they still
// describe the command that produced it.
bool TVOLQUR_ADC_Port::Scan() {
    int k = 0;
    // Passes over disabled channels, at most up to the last one. With 3 and 4 off and Next at 3 it
    // stops at 5 and leaves Next at 6; if the last channel is off too, nothing is converted and
    // the next call starts at 0.
    do {
        k = Next;
        ++Next;
    } while (Disabled(k) && Next <= lastChannel_);
    const int p = Current;
    const auto q = static_cast<std::size_t>(p);
    const bool converted = !Disabled(k);
    if (converted) {
        int32_t c = Convert(k);
        if (Disabled(p) || p > lastChannel_) c = 0;
        // When one channel follows itself, the command just sent still carried the old range.
        // Another conversion sends the new one, so that the next value fits the range it is
        // evaluated with.
        auto again = [&] {
            if (k == p) Convert(k);
        };
        // A 12-bit reading in the low range is a signed 11-bit value.
        auto signedLow = [](int32_t value) { return value & 0x800 ? (value & 0x7FF) - 0x7FF : value; };
        if (p < 8) {
            // Counts weigh the same in both ranges, so readings are stored unscaled. The gap
            // between the limits prevents toggling: 1600 switches to the high range, and only a
            // value below 500 switches back.
            if (Range[q] == kHighRange) {
                // A 0, which is also Convert's answer to a failed transfer, leaves the last
                // reading in place but still leads back to the low range.
                if (c != 0) Reading[q] = c;
                if (c < 500) {
                    Range[q] = 0;
                    again();
                }
            } else {
                c = signedLow(c);
                // 2047 is the largest value the low range can give, so the input may lie above it;
                // the reading is left to the high range.
                if (c != 2047) Reading[q] = c;
                if (c > 1500) {
                    Range[q] = kHighRange;
                    again();
                }
            }
        } else if (Range[q] == kHighRange) {
            // Taken before the polarity is cleared below, because c was measured with the old one:
            // 1800 under negative polarity is stored as -1800.
            const bool negative = Polarity[q] == kNegative;
            if (c < 500) {
                Range[q] = 0;
                Polarity[q] = 0;
                again();
            }
            if (negative) c = -c;
            if (c != 0) Reading[q] = c;
        } else {
            c = signedLow(c);
            if (c != 2047 && c != -2046) Reading[q] = c;
            // A negative input is measured in the high range with reversed polarity: -1600 sets
            // kNegative, and the following reading is negated again when stored. In the low range
            // Polarity is 0.
            if (std::abs(c) > 1500) {
                Range[q] = kHighRange;
                if (c < 0) Polarity[q] = kNegative;
                again();
            }
        }
    }
    if (Next > lastChannel_) Next = 0;
    // Without a new command Current stays, since the next value still belongs to the channel
    // commanded last.
    if (converted) Current = k;
    return converted;
}

// Compares by multiplying, which avoids rounding. At 10 MHz and a delay of 20 ms, 150000 ticks
// give 150 million against 200 million: not due yet. A delay of 0 is due at each step, and
// lastStep_ moves only when the answer is true.
bool TVOLQUR_ADC_Port::Due(int32_t delayMs) {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    if (lastStep_ && (now - *lastStep_) * 1000 < static_cast<int64_t>(delayMs) * clock.PerformanceFrequency()) {
        return false;
    }
    lastStep_ = now;
    return true;
}

void TVOLQUR_ADC_Port::SimStart() {
    TIOPort::SimStart();
    // With no earlier step recorded, the first step of a run is due at once.
    lastStep_.reset();
}

// Holds references to the driver's own fields, so an edited value applies from the next step; the
// driver must outlive the port.
TVOLQUR_ADC_Input::TVOLQUR_ADC_Input(const int32_t& refcmp, const int32_t& delay) : refcmp_(refcmp), delay_(delay) {}

void TVOLQUR_ADC_Input::MachEsJetzt() {
    if (!Serving(*this) || !Due(delay_)) return;
    if (!Scan()) return;
    const auto k = static_cast<std::size_t>(Current);
    // Scan has just made the newly commanded channel current, so with several channels enabled the
    // pin shows that channel's value from the round before. A reading of 2000 with REFCMP 5000
    // gives 2 * 5000 / 4095, about 2.442 V.
    SetPinValue(Current, static_cast<long double>(Reading[k]) / 1000.0L * refcmp_ / 4095.0L);
}

// ===================================================================================== converter drivers

bool TVOLQUR_ADC_Base::EntriesPresent() const { return CH341SetStream != nullptr && CH341StreamI2C != nullptr; }

void TVOLQUR_ADC_Base::BeforeStart() { CH341SetStream(DeviceIndex(), 2); }

void TVOLQUR_ADC_Base::writeToStream(QIODevice* stream, TWriter& writer) {
    TCH341LibraryDevice::writeToStream(stream, writer);
    writer.WriteInteger(FirstField());
    writer.WriteInteger(RequestDelay);
}

void TVOLQUR_ADC_Base::readFromStream(QIODevice* stream, TReader& reader) {
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) {
        TCH341LibraryDevice::readFromStream(s, r);
        FirstField() = r.ReadInteger();
        RequestDelay = r.ReadInteger();
    });
}

void TVOLQUR_ADC_Base::InstallPinHandler() {
    PinEdit().OnPinSettings = [this](TPin& pin) { PinDialog(pin); };
}

// The rows edit local copies, which reach the pin only when the dialog returns 1. The shunt is
// written back only for drivers that have one.
void TVOLQUR_ADC_Base::PinDialog(TPin& pin) {
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    bool disabled = pin.Options[TVOLQUR_ADC_Port::kDisableOption] != 0;
    int shunt = pin.Options[TVOLQUR_PT100_Port::kShuntOption];
    dialog.Page().AddCheckRow(Translate("Kanal deaktivieren"), disabled);
    if (HasShunt()) dialog.Page().AddSpinRow("R shunt [OHM]", shunt, 10, 1000, 60);
    if (dialog.ShowModal() == 1) {
        pin.Options[TVOLQUR_ADC_Port::kDisableOption] = disabled ? 1 : 0;
        if (HasShunt()) pin.Options[TVOLQUR_PT100_Port::kShuntOption] = shunt;
    }
    PinEdit().ShowPin(&pin);
    InstallPinHandler();
}

TVOLQUR_ADC::TVOLQUR_ADC() {
    Name = "Gorvik";
    LoadCH341Library();
    SubPorts.push_back(std::make_unique<TVOLQUR_ADC_Input>(Refcmp, RequestDelay));
    FinishPorts();
}

void TVOLQUR_ADC::getKonfigData() {
    TVOLQUR_ADC_Base::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Optionen"));
    page.AddSpinRow("REFCMP [mV]", Refcmp, 1, 5200, 60);
    page.AddSpinRow("Request Delay [ms]", RequestDelay, 0, 1000, 60);
    InstallPinHandler();
}

void TVOLQUR_ADC::AfterStart() {
    // Disabled channels get no new values during the run, so their pins would otherwise keep an
    // old one.
    for (int k = 0; k < Port().PinCount(); ++k) {
        if (Port().Disabled(k)) Port().SetPinValue(k, 0.0L);
    }
}

std::string TVOLQUR_ADC::Praefix() const { return "ADC-"; }
std::string TVOLQUR_ADC::BiboName() const { return "VOLQUR\rGorvik"; }
std::string TVOLQUR_ADC::Beschriftung() const { return "ADC"; }

// ===================================================================================== PT100

TVOLQUR_PT100_Port::TVOLQUR_PT100_Port(const int32_t& delay) : TVOLQUR_ADC_Port(7), delay_(delay) {
    Name = "TEMP";
    for (int n = 0; n < 4; ++n) {
        const std::string pair = "(CH" + std::to_string(2 * n) + ",CH" + std::to_string(2 * n + 1) + ")";
        // The text is split after \xB0 because the following C would be read as part of the hex
        // escape.
        TPin& pin = AddPin("T" + std::to_string(n + 1) + " [\xB0" "C] " + pair, "T" + std::to_string(n + 1), -80.0L,
                           900.0L, true);
        pin.Options[kShuntOption] = 220;
    }
    SetIsInput(true);
}

long double TVOLQUR_PT100_Port::Temperature(int32_t sensorReading, int32_t shuntReading, int32_t shunt) {
    if (shuntReading == 0) return kFailed;
    // The even channel's reading spans sensor and shunt in series, hence the - 1. Readings of 2000
    // and 1375 with a 220 ohm shunt give (1.4545 - 1) * 220 = 100 ohm.
    const double r = (static_cast<double>(sensorReading) / shuntReading - 1.0) * shunt;
    // Solves r = 100 + 0.390802 t - 0.00005802 t² for its smaller root. At 100 ohm the last term
    // vanishes and t is 0 °C.
    const double root = 0.152726203204 / (0.00011604 * 0.00011604) - (r - 100.0) / 0.00005802;
    // Above about 758 ohm the equation has no real solution; the negated comparison would also
    // catch a NaN.
    if (!(root >= 0.0)) return kFailed;
    const double t = 0.390802 / 0.00011604 - std::sqrt(root);
    return std::isfinite(t) ? static_cast<long double>(t) : kFailed;
}

void TVOLQUR_PT100_Port::MachEsJetzt() {
    if (!Serving(*this) || !Due(delay_)) return;
    // Thirteen scans over eight channels end at a different place each time: the first step covers
    // 0 .. 7 and 0 .. 4, the next begins at 5.
    for (int i = 0; i < kScansPerStep; ++i) {
        Scan();
        const int c = Current;
        // A temperature is computed when the odd channel of a pair is commanded, as that scan has
        // just filed the even one's reading. Channel 5 serves pin 2 from readings 4 and 5.
        if (c % 2 == 0) continue;
        TPin& pin = *Pins[static_cast<std::size_t>(c / 2)];
        pin.SetValue(Temperature(Reading[static_cast<std::size_t>(c - 1)], Reading[static_cast<std::size_t>(c)],
                                 pin.Options[kShuntOption]));
    }
}

TVOLQUR_ADC_PT100::TVOLQUR_ADC_PT100() {
    Name = "Gorvik (PT100)";
    LoadCH341Library();
    SubPorts.push_back(std::make_unique<TVOLQUR_PT100_Port>(RequestDelay));
    FinishPorts();
}

void TVOLQUR_ADC_PT100::getKonfigData() {
    TVOLQUR_ADC_Base::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Optionen"));
    page.AddSpinRow("Request Delay [ms]", RequestDelay, 0, 1000, 60);
    InstallPinHandler();
}

void TVOLQUR_ADC_PT100::AfterStart() {
    // The median starts afresh, over 99 zeros.
    for (auto& pin : Port().Pins) {
        pin->FilterLength = 0;
        pin->SetValue(0.0L);
        // With the window full of zeros, the pin stays at 0 until 50 of the 99 values are new ones
        // above it.
        pin->FilterLength = 99;
        pin->SetValue(0.0L);
    }
}

std::string TVOLQUR_ADC_PT100::Praefix() const { return "ADC-"; }
std::string TVOLQUR_ADC_PT100::BiboName() const { return "VOLQUR\rGorvik(PT100)"; }
std::string TVOLQUR_ADC_PT100::Beschriftung() const { return "PT100 @ ADC"; }

// ===================================================================================== Sudrik

TVOLQUR_Sudrik_Port::TVOLQUR_Sudrik_Port() {
    Name = "REL";
    for (int n = 1; n <= 8; ++n) AddPin("REL" + std::to_string(n), "REL" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

// A change blocks the step for at least 9 * 5 = 45 ms, since these waits are plain sleeps: eight
// clock pulses and one latch pulse.
void TVOLQUR_Sudrik_Port::MachEsJetzt() {
    if (!Serving(*this)) return;
    const auto byte = static_cast<uint8_t>(GetPinsAsWord() & 0xFF);
    if (byte == LastSent) return;
    LastSent = byte;
    auto out = [this](uint32_t data) { CH341SetOutput(BaseAddress, 0x3F, 0x3F, data); };
    auto wait = [] { platform::GetClock().SleepMs(kWaitMs); };
    out(0x00);
    out(0x00);
    // Bit 7 goes first. Data is stable before the clock rises and until it has fallen: a 1 puts
    // out 0x20, 0x28, 0x20, a 0 puts out 0x00, 0x08, 0x00.
    for (int bit = 7; bit >= 0; --bit) {
        const uint32_t data = (byte >> bit) & 1 ? 0x20 : 0x00;
        out(data);
        out(data | 0x08);
        wait();
        out(data);
    }
    out(0x00);
    // The latch pulse comes after all eight bits, so the relays take the complete byte and not its
    // intermediate states.
    out(0x01);
    wait();
    out(0x00);
}

TVOLQUR_Sudrik::TVOLQUR_Sudrik() {
    Name = "USB Sudrik";
    LoadCH341Library();
    SubPorts.push_back(std::make_unique<TVOLQUR_Sudrik_Port>());
    FinishPorts();
}

bool TVOLQUR_Sudrik::EntriesPresent() const { return CH341SetOutput != nullptr; }

std::string TVOLQUR_Sudrik::Praefix() const { return "Sudrik-"; }
std::string TVOLQUR_Sudrik::BiboName() const { return "VOLQUR\rUSB Sudrik"; }
std::string TVOLQUR_Sudrik::Beschriftung() const { return "REL"; }

void RegisterVolqurModules() {
    RegisterClass<TVOLQUR_DAC>();
    RegisterClass<TVOLQUR_ADC>();
    RegisterClass<TVOLQUR_ADC_PT100>();
    RegisterClass<TVOLQUR_Sudrik>();
}

}  // namespace nemrix
