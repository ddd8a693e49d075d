/*
 * Runs a two-channel supply from circuit pins and shows its state on other pins, over one serial
 * line shared by two ports. The driver's MachEsJetzt hands each step to one port in turn. The
 * control port compares its pins with the values it last sent and sends only differences, while
 * the status port asks one question per turn and moves on when a usable reply has been parsed.
 * Both ports address pins by fixed index, so the order in which the constructors add them must
 * match the code that reads or sets them.
 */
#include "hardware/meters/Io_Motech.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/text/PinValueText.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

// Used for the general format and for PlainSmallNumber, so both ways of writing a number keep the
// same precision.
constexpr int kDigits = 15;

// A magnitude below 0.00001 in plain decimals: "0." with its zeros and up to 15 significant
// digits (3e-6 gives "0.000003").
std::string PlainSmallNumber(long double value) {
    char buf[64];
    // One digit stands before the decimal separator, hence kDigits - 1 after it. The sign is left
    // out here and put back in the return statement.
    std::snprintf(buf, sizeof buf, "%.*Le", kDigits - 1, std::fabs(value));
    std::string digits;
    int exponent = 0;
    for (const char* p = buf; *p != '\0'; ++p) {
        // Taking digits only skips the decimal separator, whichever character the locale uses. The
        // loop ends at the exponent, whose digits must not join the mantissa.
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            digits += *p;
        } else if (*p == 'e' || *p == 'E') {
            exponent = std::atoi(p + 1);
            break;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (exponent >= 0) exponent = -1;  // cannot happen below 0.00001; keeps the text well-formed
    // The exponent gives the zeros after "0.": 1.25e-7 has the digits "125" and exponent -7, so
    // six zeros precede them and the text is "0.000000125".
    return std::string(value < 0 ? "-" : "") + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') +
           digits;
}

// Reads a status line as an integer: blanks and line-end characters around it are trimmed; false
// when what remains is no 32-bit integer.
bool StatusWord(const std::string& line, int32_t& word) {
    std::size_t first = 0;
    std::size_t last = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (first < last && blank(line[first])) ++first;
    while (last > first && blank(line[last - 1])) --last;
    const std::string text = line.substr(first, last - first);
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A sign with nothing behind it is no number.
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    }
    // strtoll reports overflow through errno but never resets it, so an older error would
    // otherwise reject a good value. The range check is still needed, because long long holds more
    // than 32 bits.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    word = static_cast<int32_t>(value);
    return true;
}

// Both ports begin with the two voltages: 0 .. 30 V in German, 0 .. 32 V otherwise.
void AddVoltagePins(TIOPort& port) {
    // Shared by both ports, which therefore have the voltages at pins 0 and 1.
    const long double volts = LanguageIndex() == 0 ? 30.0L : 32.0L;
    AddInstrumentPins(port, {
        {"Spannung V1(+)", "Voltage V1(+)", "Tension V1(+)", "V1+", 0.0L, volts},
        {"Spannung V2(-)", "Voltage V2(-)", "Tension V2(-)", "V2-", 0.0L, volts},
    });
}

}  // namespace

std::string MotechNumberText(long double value) {
    if (!std::isfinite(value)) return {};
    std::string text = FormatGeneral(value, kDigits, 0);
    // An exponent in the text means the general format left plain decimals. Only magnitudes below
    // 0.00001 are rewritten, so 2.5e-6 becomes "0.0000025"; the others give the empty text.
    if (text.find('E') != std::string::npos) {
        if (value == 0 || std::fabs(value) >= 1e-5L) return {};
        text = PlainSmallNumber(value);
    }
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    return text;
}

// ===================================================================================== control

TMotechControlPort::TMotechControlPort() {
    Name = ByLanguage("Steuerregister", "Control register", "Registre cont\xF4le");
    AddVoltagePins(*this);
    // These take pins 2 to 10, behind the two voltages. MachEsJetzt reads them by these numbers,
    // so a pin added in between would shift the commands.
    AddInstrumentPins(*this, {
        {"Ausg\xE4nge ein/aus", "Output Enable", "Sortie activ\xE9" "e", "OE", 0.0L, 5.0L},
        {"Strom I1", "Current I1", "Courant I1", "I1+", 0.0L, 2.5L},
        {"Strom I2", "Current I2", "Courant I2", "I2-", 0.0L, 2.5L},
        {"Tracking K1", "Tracking CH1", "Tracking CH1", "TR1", 0.0L, 5.0L},
        {"Tracking K2", "Tracking CH2", "Tracking CH2", "TR2", 0.0L, 5.0L},
        {"Digitalausgang 3.3 V", "Digital voltage 3.3 V", "Tension digitale 3.3 V", "VD3", 0.0L, 5.0L},
        {"Digitalausgang 5 V", "Digital voltage 5 V", "Tension digitale 5 V", "VD5", 0.0L, 5.0L},
        {"Signalton ein/aus", "Beeper enable", "Bip activ\xE9", "BPE", 0.0L, 5.0L},
        {"CC Kompens. ein/aus", "CC output compensation", "Compensation sortie CC", "LOW", 0.0L, 5.0L},
    });
    SetIsInput(false);
}

void TMotechControlPort::SendValue(int pin, std::optional<long double>& sent, const char* command) {
    // Running is tested before each command because the circuit goes on during Delay: if the run
    // ends in one of the waits, the rest of the round sends nothing.
    if (!Running || !HasPort() || !IsPinIndex(pin)) return;
    const long double value = PinAt(pin).GetValue();
    // NaN never equals itself, so without the second test a NaN input would be sent again at every
    // turn. An empty sent matches nothing, which makes the first value of a run go out.
    const bool same = sent && (*sent == value || (std::isnan(*sent) && std::isnan(value)));
    if (same) return;
    SendText(std::string(command) + " " + MotechNumberText(value) + "\r");
    // Stored before the wait and from the copy taken above, so a pin that changes during Delay
    // still differs from sent at the next turn.
    sent = value;
    Delay(kValueWaitMs);
}

bool TMotechControlPort::SendState(int state, std::optional<int>& sent, const std::string& command, bool force) {
    if (!Running || !HasPort()) return false;
    // An empty optional compares unequal to every state, so the first call after SimStart sends
    // even state 0.
    if (sent == state && !force) return false;
    SendText(command + "\r");
    sent = state;
    Delay(kSwitchWaitMs);
    return true;
}

void TMotechControlPort::MachEsJetzt() {
    if (!HasPort() || PinCount() < 11) return;
    SendValue(0, v1_, "VSET1");
    SendValue(1, v2_, "VSET2");
    const int output = OnAt(2) ? 1 : 0;
    // True only in the turn in which OUT1 itself was sent, not while the output merely stays on.
    // It is used further down to force the digital command.
    const bool switchedOn = SendState(output, output_, output == 1 ? "OUT1" : "OUT0") && output == 1;
    SendValue(3, i1_, "ISET1");
    SendValue(4, i2_, "ISET2");
    // The two pins form a number from 0 to 3. Both high gives 3, which is remembered as a state of
    // its own but sends TRACK0 just as 0 does.
    const int tracking = (OnAt(5) ? 1 : 0) + (OnAt(6) ? 2 : 0);
    SendState(tracking, tracking_, tracking == 1 ? "TRACK1" : tracking == 2 ? "TRACK2" : "TRACK0");
    const int digital = (OnAt(7) ? 1 : 0) + (OnAt(8) ? 2 : 0);
    // Coded like tracking: 1 is 3.3 V, 2 is 5 V, and none or both selected sends VDD0. After the
    // output has just been switched on, the command is repeated even if the state is unchanged.
    SendState(digital, digital_, digital == 1 ? "VDD3" : digital == 2 ? "VDD5" : "VDD0", switchedOn);
    const int beeper = OnAt(9) ? 1 : 0;
    SendState(beeper, beeper_, beeper == 1 ? "BEEP1" : "BEEP0");
    const int compensation = OnAt(10) ? 1 : 0;
    SendState(compensation, compensation_, compensation == 1 ? "LOWA1" : "LOWA0");
}

void TMotechControlPort::SimStart() {
    TInstrumentPort::SimStart();
    v1_.reset();
    v2_.reset();
    i1_.reset();
    i2_.reset();
    output_.reset();
    tracking_.reset();
    digital_.reset();
    beeper_.reset();
    compensation_.reset();
    // With all remembered values empty, this first pass sends every setting, each followed by its
    // wait.
    if (HasPort()) MachEsJetzt();
}

// ===================================================================================== status

TMotechStatusPort::TMotechStatusPort() {
    Name = ByLanguage("Statusregister", "Status register", "Registre \xE9tat");
    AddVoltagePins(*this);
    // These take pins 2 to 12 in the order in which Parse fills them from the status word.
    AddInstrumentPins(*this, {
        {"CC/CV Modus K1", "CC/CV Mode CH1", "CC/CV Mode CH1", "CC1", 0.0L, 5.0L},
        {"CC/CV Modus K2", "CC/CV Mode CH2", "CC/CV Mode CH2", "CC2", 0.0L, 5.0L},
        {"Tracking K1", "Tracking CH1", "Tracking CH1", "TR1", 0.0L, 5.0L},
        {"Tracking K2", "Tracking CH2", "Tracking CH2", "TR2", 0.0L, 5.0L},
        {"Digitalausgang ein/aus", "Digital output enabled", "Sortie digital activ\xE9" "e", "VDE", 0.0L, 5.0L},
        {"Digitalausgang 3.3 V/5 V", "Digital voltage 3.3 V/5 V", "Tension digitale 3.3 V/5 V", "VD3", 0.0L, 5.0L},
        {"Ausgang ein/aus", "Output enabled", "Sortie activ\xE9" "e", "OE", 0.0L, 5.0L},
        {"Digital \xDC" "berlast", "Digital overload", "Surcharge digitale", "DOL", 0.0L, 5.0L},
        {"L\xFC" "fter ein/aus", "Fan on/off", "Ventilateur on/off", "FAN", 0.0L, 5.0L},
        {"Signalton ein/aus", "Beeper enabled", "Bip activ\xE9", "BPE", 0.0L, 5.0L},
        {"CC Kompens. ein/aus", "CC output compensation", "Compensation sortie CC", "CCC", 0.0L, 5.0L},
    });
    SetIsInput(true);
}

void TMotechStatusPort::SimStart() {
    TInstrumentPort::SimStart();
    // The round starts at VOUT1 again, and text left from the last run cannot be taken for its
    // reply.
    index_ = 0;
    awaiting_ = false;
    line_.Clear();
}

void TMotechStatusPort::MachEsJetzt() {
    if (!HasPort()) return;
    static const char* const kPolls[] = {"VOUT1\r", "VOUT2\r", "STATUS\r"};
    // Only Parse advances index_, so a question without a usable reply is put again at the port's
    // next turn.
    SendText(kPolls[index_]);
    Delay(kPollWaitMs);
    awaiting_ = true;
    std::vector<std::string> lines;
    line_.Append(ReadWaitingText(), lines);
    // One poll accepts one value: once Parse has taken a line it clears awaiting_, and further
    // lines of the same batch are ignored instead of being read as the answer to the next
    // question.
    for (const std::string& line : lines) Parse(line);
}

void TMotechStatusPort::Parse(const std::string& line) {
    if (!awaiting_ || line.empty() || PinCount() < 13) return;
    // Such lines carry no reading. awaiting_ stays set, so a later line of the same batch can
    // still be the answer.
    if (line.find("ERROR") != std::string::npos || line.find("OK") != std::string::npos) return;
    switch (index_) {
        case 0:
            PinAt(0).SetValue(TextToValue(line));
            index_ = 1;
            break;
        case 1:
            PinAt(1).SetValue(TextToValue(line));
            index_ = 2;
            break;
        default: {
            int32_t word = 0;
            if (!StatusWord(line, word)) return;  // asked again
            // Shifting is done on the unsigned form, so a negative status word gives its bit
            // pattern without sign extension.
            const uint32_t bits = static_cast<uint32_t>(word);
            auto bit = [&](int n) { return (bits >> n) & 1u ? TPin::kHigh : TPin::kLow; };
            // Bits 2 and 3 are one field, not two flags: 2 marks channel 1, 3 marks channel 2, and
            // 0 or 1 leaves both pins low. A status word of 9 (binary 1001) sets pin 2 from bit 0,
            // leaves pin 3 low, and has field value 2, so pin 4 goes high.
            const uint32_t tracking = (bits >> 2) & 3u;
            PinAt(2).SetValue(bit(0));
            PinAt(3).SetValue(bit(1));
            PinAt(4).SetValue(tracking == 2 ? TPin::kHigh : TPin::kLow);
            PinAt(5).SetValue(tracking == 3 ? TPin::kHigh : TPin::kLow);
            // Bits 4 to 10 map to pins 6 to 12, two places up, because the voltages occupy pins 0
            // and 1 while the tracking field and its pins both take two places.
            for (int n = 4; n <= 10; ++n) PinAt(n + 2).SetValue(bit(n));
            index_ = 0;
            break;
        }
    }
    // Reached only when a reading was accepted; the early returns above keep the question open.
    awaiting_ = false;
}

// ===================================================================================== driver

TMotech_LPS305::TMotech_LPS305() {
    Name = ByLanguage("MOTECH LPS-300 Serie", "MOTECH LPS-300 Series", "S\xE9rie MOTECH LPS-300");
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TMotechControlPort>());
    SubPorts.push_back(std::make_unique<TMotechStatusPort>());
    // The eleven inputs are the control port's pins: two voltages and nine more.
    InputCount = 11;
    BuildPinTable();
    UpdatePorts();
}

std::string TMotech_LPS305::BiboName() const {
    return ByLanguage("MOTECH LPS\r300 Serie", "MOTECH LPS\r300 Series", "S\xE9rie 300\rMOTECH LPS");
}

std::string TMotech_LPS305::Beschriftung() const {
    return ByLanguage("MOTECH LPS-300 Serie", "MOTECH LPS-300 Series", "S\xE9rie MOTECH LPS-300");
}

void TMotech_LPS305::InitComPort(TCate& comm) {
    TSerialInstrument::InitComPort(comm);
    SetLine(comm, TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
    comm.SetMultimeter(false);
}

void TMotech_LPS305::SimStart() {
    turn_ = 0;
    TSerialInstrument::SimStart();
}

void TMotech_LPS305::MachEsJetzt() {
    // Keeps the index valid for the access below, whatever the number of ports.
    if (turn_ >= SubPorts.size()) turn_ = 0;
    TIOPort& port = *SubPorts[turn_];
    if (port.Busy) return;
    port.MachEsJetzt();
    // Advanced after the port's step has returned. During the waits inside that step turn_ still
    // names the same port, so a nested call meets its Busy flag and leaves.
    turn_ = (turn_ + 1) % SubPorts.size();
}

}  // namespace nemrix
