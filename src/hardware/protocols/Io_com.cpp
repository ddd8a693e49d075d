/*
 * Drives a serial port in one of eight modes: four that send, three that receive and one that sets
 * the RTS and DTR lines. SetMode builds the single sub port that does the mode's work, and
 * MachEsJetzt of the driver calls it. Senders write prefix, payload and suffix on a falling edge
 * of the trigger pin. Receivers are armed by a falling clock edge in SetPinValue, then take
 * waiting bytes in later steps until the data is complete and BSY falls. LastLevel holds the
 * previous level for both kinds of edge. In the stream the mode comes first, because it decides
 * which port must exist before the rest is read.
 */
#include "hardware/protocols/Io_com.h"

#include <algorithm>

#include "core/text/Hex_Fkt.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/protocols/ByteSequences.h"

namespace nemrix {

namespace {

// Limit for pins that carry a number or a text, in contrast to the 0 to 5 of the logic pins.
constexpr long double kWideRange = 1e99L;

std::string SendTriggerDescription() {
    return ByLanguage("Senden bei neg. Flanke", "Send at neg. edge", "Envoyer sur front desc.");
}

void AddBitPins(TIOPort& port, const char* label) {
    for (int n = 0; n < 8; ++n) port.AddPin("Bit " + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
}

void AddTrigger(TIOPort& port) { port.AddPin(SendTriggerDescription(), "|SND", 0.0L, 5.0L, false); }

// Pin 0 is the lowest bit: pins 0 and 2 high give 1 + 4 = 5. The loop ends after eight pins, so
// the trigger pin behind them never enters the byte, and bits without a pin stay 0.
uint8_t ByteOfPins(const TIOPort& port) {
    uint8_t b = 0;
    for (int i = 0; i < 8 && port.IsPinIndex(i); ++i) {
        if (port.Pins[static_cast<std::size_t>(i)]->GetValue() > TPin::kThreshold) b = static_cast<uint8_t>(b | (1u << i));
    }
    return b;
}

// An empty payload or a port without Comm sends nothing, so callers need not check for either.
void Send(TSerialPort& port, const void* data, std::size_t count) {
    if (count == 0 || !port.Comm) return;
    port.Comm->Write(data, static_cast<int32_t>(count));
}

// Holds one integer's place in the record. The matching readFromStream methods read one integer
// and drop it, so both sides must change together.
void WriteReserved(TWriter& writer) { writer.WriteInteger(int32_t{0}); }

}  // namespace

// ===================================================================================== senders

TComByteOutPort::TComByteOutPort() {
    // The order of the pins matters: ByteOfPins takes the bits from index 0 to 7, and the driver
    // takes the last pin as the trigger.
    ClearPinList();
    Name = ByLanguage("Byte senden", "Send byte", "Envoyer octet");
    AddBitPins(*this, "DO");
    AddTrigger(*this);
    SetIsInput(false);
}

void TComByteOutPort::MachEsJetzt() {
    const uint8_t b = ByteOfPins(*this);
    Send(*this, &b, 1);
}

void TComByteOutPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TSerialDOutPort::writeToStream(stream, writer);
    WriteReserved(writer);
}

void TComByteOutPort::readFromStream(QIODevice* stream, TReader& reader) {
    TSerialDOutPort::readFromStream(stream, reader);
    reader.ReadInteger();
}

// Entry 0 is a heading, so the sequence for byte value b is at index b + 1.
TComBytefolgeOutPort::TComBytefolgeOutPort() : Texts(kSequences + 1) {
    ClearPinList();
    Name = ByLanguage("Bytefolge senden", "Send sequence", "Envoyer s\xE9quence");
    AddBitPins(*this, "DS");
    AddTrigger(*this);
    SetIsInput(false);
    Texts[0] = " Definition";
}

void TComBytefolgeOutPort::MachEsJetzt() {
    // The eight bit pins choose the sequence: value 3 sends Texts[4], and value 255 reads
    // Texts[256], so kSequences must not be below 256. The text is parsed anew at each send, so no
    // parsed copy has to be kept up to date.
    const std::vector<uint8_t> bytes = ParseByteString(Texts[static_cast<std::size_t>(ByteOfPins(*this)) + 1]);
    Send(*this, bytes.data(), bytes.size());
}

void TComBytefolgeOutPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TSerialDOutPort::writeToStream(stream, writer);
    WriteReserved(writer);
    // The heading at index 0 is not stored; the reader carries over the one it already has.
    for (int n = 1; n <= kSequences; ++n) writer.WriteString(Texts[static_cast<std::size_t>(n)]);
}

void TComBytefolgeOutPort::readFromStream(QIODevice* stream, TReader& reader) {
    TSerialDOutPort::readFromStream(stream, reader);
    reader.ReadInteger();
    // Reading into a local list keeps Texts whole if a read throws part way.
    std::vector<std::string> texts(kSequences + 1);
    texts[0] = Texts[0];
    for (int n = 1; n <= kSequences; ++n) texts[static_cast<std::size_t>(n)] = reader.ReadString();
    Texts = std::move(texts);
}

TComZahlOutPort::TComZahlOutPort() {
    ClearPinList();
    Name = ByLanguage("Zahlenwert senden", "Send value", "Envoyer valeur");
    AddPin(ByLanguage("Zahlenwert", "Value", "Valeur"), "Z", -kWideRange, kWideRange, false);
    AddTrigger(*this);
    SetIsInput(false);
}

void TComZahlOutPort::MachEsJetzt() {
    const double value = IsPinIndex(0) ? static_cast<double>(Pins[0]->GetValue()) : 0.0;
    // The formatted text is cut to its first kMaxText characters before it goes out.
    const std::string text = Format.FormatValue(value).substr(0, kMaxText);
    Send(*this, text.data(), text.size());
}

void TComZahlOutPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TSerialDOutPort::writeToStream(stream, writer);
    WriteReserved(writer);
    writer.Write(&OldFlags, 1);
    writer.WriteInteger(OldDigits1);
    writer.WriteInteger(OldDigits2);
    // 255 stands where an older record has its number of decimals. It tells the reader that a
    // complete format record follows.
    writer.WriteInteger(int32_t{255});
    Format.WriteToStream(writer);
}

void TComZahlOutPort::readFromStream(QIODevice* stream, TReader& reader) {
    TSerialDOutPort::readFromStream(stream, reader);
    reader.ReadInteger();
    uint8_t flags = 0;
    reader.Read(&flags, 1);
    const int32_t digits1 = reader.ReadInteger();
    const int32_t digits2 = reader.ReadInteger();
    const int32_t fourth = reader.ReadInteger();
    OldFlags = flags;
    OldDigits1 = digits1;
    OldDigits2 = digits2;
    // For the fields 6, 4 and 2 behind the flags, fmFloat set gives Digits 6, otherwise 4, and
    // Decimals is 2 in both cases. The early return matters: such a record ends here, and reading
    // a format would eat the data that follows.
    if (fourth != 255) {
        // An older record: the format comes from the four fields.
        OldDecimals = fourth;
        Format.Flags = flags;
        Format.Digits = (flags & fmFloat) != 0 ? digits1 : digits2;
        Format.Decimals = fourth;
        return;
    }
    Format.ReadFromStream(reader, 0);
}

TComStringOutPort::TComStringOutPort() {
    ClearPinList();
    Name = ByLanguage("String senden", "Send string", "Envoyer string");
    AddPin("String", "$", -kWideRange, kWideRange, false);
    AddTrigger(*this);
    SetIsInput(false);
}

void TComStringOutPort::MachEsJetzt() {
    if (!IsPinIndex(0)) return;
    // The text travels in the pin's TextValue, not in its numeric value, and is sent at full
    // length.
    const std::string& text = Pins[0]->TextValue;
    Send(*this, text.data(), text.size());
}

TComControlPort::TComControlPort() {
    ClearPinList();
    Name = "RTS / DTR";
    AddPin("RTS", "RTS", 0.0L, 5.0L, false);
    AddPin("DTR", "DTR", 0.0L, 5.0L, false);
    SetIsInput(false);
}

// Works on levels, not edges: the driver calls this in each step of mode 5, and both lines are set
// again from their pins.
void TComControlPort::MachEsJetzt() {
    if (!Comm || PinCount() < 2) return;
    Comm->SetRTS(Pins[0]->GetValue() > TPin::kThreshold);
    Comm->SetDTR(Pins[1]->GetValue() > TPin::kThreshold);
}

// ===================================================================================== receivers

TComByteInPort::TComByteInPort() {
    Name = ByLanguage("Byte empfangen", "Receive byte", "Recevoir octet");
    AddBitPins(*this, "DI");
    AddPin(ByLanguage("BSY - Warten auf Byte", "BSY - Wait for data", "BSY - Attente donn\xE9" "es"), "BSY", 0.0L,
           5.0L, false);
    SetIsInput(true);
}

// Takes a single byte per arming; further bytes stay in the queue for the next one. BSY falls
// after the data pins are set, so whoever waits for that edge finds the new byte in place.
void TComByteInPort::MachEsJetzt() {
    if (!Armed || !Comm || Comm->InQueCount() < 1) return;
    uint8_t b = 0;
    if (Comm->Read(&b, 1) != 1) return;
    SetPinsFromWord(b);
    Busy().SetValue(TPin::kLow);
    Armed = false;
}

// BSY stays high from here until a byte has been read. A call while already armed changes nothing.
void TComByteInPort::StartReceive() {
    if (Armed) return;
    Armed = true;
    Busy().SetValue(TPin::kHigh);
}

void TComByteInPort::SimStart() {
    TComInPort::SimStart();
    Armed = false;
    for (auto& pin : Pins) pin->SetValue(0.0L);
}

void TComByteInPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TComInPort::writeToStream(stream, writer);
    WriteReserved(writer);
}

void TComByteInPort::readFromStream(QIODevice* stream, TReader& reader) {
    TComInPort::readFromStream(stream, reader);
    reader.ReadInteger();
}

TComTextInPort::TComTextInPort() { SetSyncString("13"); }

// Keeps the text for the stream and the dialog and its bytes for the comparison, so the sync must
// be changed here and not in one of the two alone. The bytes 13, 0, 10 leave just 13. If no byte
// is left, the first character received already completes a text.
void TComTextInPort::SetSyncString(const std::string& text) {
    syncString_ = text;
    syncBytes_ = ParseByteString(text);
    // The sync bytes count up to their first 0 byte.
    syncBytes_.erase(std::find(syncBytes_.begin(), syncBytes_.end(), uint8_t{0}), syncBytes_.end());
}

void TComTextInPort::MachEsJetzt() {
    if (!Comm || Comm->Port() == NoPort) return;
    // At most what was waiting when the step began: a peer that never stops cannot hold the step.
    int32_t waiting = Comm->InQueCount();
    // The loop also ends when a text is complete, as Armed is then false. With sync byte 13 and
    // the characters 1, 2, 13, 7 waiting, "12" is delivered and the 7 stays in the queue for the
    // next arming.
    while (Armed && waiting-- > 0) {
        uint8_t b = 0;
        if (Comm->Read(&b, 1) != 1) break;
        Accumulator += static_cast<char>(b);
        const std::size_t n = syncBytes_.size();
        // Compares the end of Accumulator with the sync bytes after every character, so a sync
        // sequence split over several steps is still found. The sync bytes themselves are not
        // delivered.
        if (Accumulator.size() >= n &&
            std::equal(syncBytes_.begin(), syncBytes_.end(), Accumulator.end() - static_cast<std::ptrdiff_t>(n),
                       [](uint8_t s, char c) { return s == static_cast<uint8_t>(c); })) {
            Deliver(Accumulator.substr(0, Accumulator.size() - n));
            Armed = false;
            Accumulator.clear();
        } else if (Accumulator.size() > kKeep) {
            // While no sync arrives, the oldest character is dropped. Accumulator stays bounded by
            // kKeep and holds the newest part of the input.
            Accumulator.erase(0, 1);
        }
    }
    // Comes after Deliver, so the new value is on its pin before BSY falls.
    if (!Armed) Busy().SetValue(TPin::kLow);
}

// Drops what an earlier, unfinished reception collected. From here on Accumulator lives across
// steps until the sync is found.
void TComTextInPort::StartReceive() {
    if (Armed) return;
    Busy().SetValue(TPin::kHigh);
    Armed = true;
    Accumulator.clear();
}

void TComTextInPort::SimStart() {
    TComInPort::SimStart();
    Armed = false;
    Busy().SetValue(TPin::kLow);
    ClearValue();
}

void TComTextInPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TComInPort::writeToStream(stream, writer);
    WriteReserved(writer);
    writer.WriteString(syncString_);
}

void TComTextInPort::readFromStream(QIODevice* stream, TReader& reader) {
    TComInPort::readFromStream(stream, reader);
    reader.ReadInteger();
    SetSyncString(reader.ReadString());
}

TComZahlInPort::TComZahlInPort() {
    Name = ByLanguage("Zahlenwert empfangen", "Receive value", "Valeur re\xE7ue");
    AddPin(ByLanguage("Zahlenwert", "Value", "Value"), "Z", -kWideRange, kWideRange, false);
    AddPin(ByLanguage("BSY - Warten auf Zahl", "BSY - Wait for data", "BSY - Attente donn\xE9" "es"), "BSY", 0.0L,
           5.0L, false);
    SetIsInput(true);
}

void TComZahlInPort::Deliver(const std::string& text) { Pins[0]->SetValue(TextToValue(text)); }
void TComZahlInPort::ClearValue() { Pins[0]->SetValue(0.0L); }

TComStringInPort::TComStringInPort() {
    Name = ByLanguage("String empfangen", "Receive String", "String re\xE7ue");
    AddPin("String", "$", -kWideRange, kWideRange, false);
    AddPin(ByLanguage("BSY - Warten auf Zahl", "BSY - Wait for data", "BSY - Attente donn\xE9" "es"), "BSY", 0.0L,
           5.0L, false);
    SetIsInput(true);
}

// Only the text of the pin changes here; its numeric value is left as it is.
void TComStringInPort::Deliver(const std::string& text) { Pins[0]->TextValue = text; }
void TComStringInPort::ClearValue() { Pins[0]->TextValue.clear(); }

// ===================================================================================== driver

TComInterface::TComInterface() {
    Name = ByLanguage("serielle Schnittstelle", "Serial interface", "Interface s\xE9rie");
    // Gives the driver a port from the start. The constructors of the concrete classes call
    // SetMode again and replace it.
    SetMode(3);
    SetComPort(0);
    BuildPinTable();
    UpdatePorts();
    HelpContext = kHelpContext;
    InputCount = 1;
}

// The old port is freed before the new one is chosen, so callers must pass a known mode: when the
// default case throws, the old port is already gone. The input counts follow the ports: eight bits
// and a trigger make 9, a value or string with its trigger 2, and a receiver has just its clock.
void TComInterface::SetMode(int mode) {
    FreePorts();
    std::unique_ptr<TIOPort> port;
    int inputs = 0;
    switch (mode) {
        case 0: port = std::make_unique<TComByteOutPort>(); inputs = 9; break;
        case 1: port = std::make_unique<TComBytefolgeOutPort>(); inputs = 9; break;
        case 2: port = std::make_unique<TComZahlOutPort>(); inputs = 2; break;
        case 3: port = std::make_unique<TComByteInPort>(); inputs = 1; break;
        case 4: port = std::make_unique<TComZahlInPort>(); inputs = 1; break;
        case 5: port = std::make_unique<TComControlPort>(); inputs = 2; break;
        case 6: port = std::make_unique<TComStringOutPort>(); inputs = 2; break;
        case 7: port = std::make_unique<TComStringInPort>(); inputs = 1; break;
        default: throw InvalidPropertyValue();
    }
    Mode = static_cast<uint8_t>(mode);
    SubPorts.push_back(std::move(port));
    // Sets a default suffix for these modes on each change of mode, so a stored or chosen suffix
    // must be assigned after SetMode. Modes not named here keep the current text.
    if (mode == 1 || mode == 2 || mode == 6) SuffixText = "13 10";
    if (mode == 0) SuffixText.clear();
    BuildPinTable();
    InputCount = inputs;
    UpdatePorts();
    ParseFrame();
}

// The frame is sent from the parsed bytes, so this must run after any change to PrefixText or
// SuffixText.
void TComInterface::ParseFrame() {
    PrefixBytes = ParseByteString(PrefixText);
    SuffixBytes = ParseByteString(SuffixText);
}

std::string TComInterface::InputPinLabel(int index) {
    if (IsReceiver() && index == 0) return "|CK";
    return TSerialInterface::InputPinLabel(index);
}

// Input 0 of a receiver is its clock and does not reach the base class. The levels high, high, low
// arm once, at the third call; a falling edge while a reception is still running is ignored. The
// cast relies on IsReceiver being true just for modes whose port is a TComInPort.
void TComInterface::SetPinValue(int index, long double value) {
    if (!IsReceiver() || index != 0) {
        TSerialInterface::SetPinValue(index, value);
        return;
    }
    const bool level = value > TPin::kThreshold;
    if (level == LastLevel) return;
    LastLevel = level;
    auto& port = static_cast<TComInPort&>(Port());
    if (level || port.Armed) return;
    // Makes the next MachEsJetzt skip its read. Otherwise bytes already waiting could end the
    // reception in the step that began it, and BSY would show no high level.
    ArmedThisStep = true;
    StartReceive();
}

void TComInterface::SetPinWired(int index, bool wired) {
    if (IsReceiver()) return;  // the one input is the clock, no pin
    TSerialInterface::SetPinWired(index, wired);
}

void TComInterface::SimStart() {
    // With the old level taken as low, an input that is low at the start gives no falling edge; it
    // must first go high.
    LastLevel = false;
    ArmedThisStep = false;
    TSerialInterface::SimStart();
    // What waits on a port that other drivers go on using is theirs.
    if (!PortSharedInRestart()) Comm()->PurgeIn();
}

void TComInterface::WriteBytes(const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) Comm()->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TComInterface::MachEsJetzt() {
    // Numbers below 1 mean that no port is chosen; the constructor starts with 0.
    if (comNumber_ < 1) return;
    if (IsSenderMode(Mode)) {
        TIOPort& port = Port();
        // The trigger is the last pin, whatever the number of data pins before it.
        const bool level = port.PinCount() > 0 && port.Pins.back()->GetValue() > TPin::kThreshold;
        // The levels low, high, high, low send one frame, in the fourth step. Prefix and suffix go
        // out even if the payload is empty.
        if (!level && LastLevel) {
            WriteBytes(PrefixBytes);
            port.MachEsJetzt();
            WriteBytes(SuffixBytes);
        }
        LastLevel = level;
    } else if (IsReceiver()) {
        if (ArmedThisStep) {
            ArmedThisStep = false;
            return;
        }
        Port().MachEsJetzt();
    } else if (Mode == 5) {
        Port().MachEsJetzt();
    }
}

void TComInterface::getKonfigData() {
    TSerialInterface::getKonfigData();
    if (Mode == 5) return;
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Parameter"));
    AddLineSettingRows(page);
    page.AddCaptionRow(Translate("Optionen"));
    if (Mode == 1) {
        auto& port = static_cast<TComBytefolgeOutPort&>(Port());
        TByteSequenceForm* form = ByteSequenceForm();
        // The form gets the sequences without the heading, so its entry 0 is Texts[1]; ApplyConfig
        // shifts them back by one.
        if (form != nullptr) form->SetSequences(std::vector<std::string>(port.Texts.begin() + 1, port.Texts.end()));
        SequencesEdited = 1;
        page.AddDialogRow(Translate("Abfolgen"), SequencesEdited, form);
    }
    if (Mode == 2) page.AddFormatRow(Translate("Format"), static_cast<TComZahlOutPort&>(Port()).Format);
    if (Mode == 4 || Mode == 7) {
        auto& port = static_cast<TComTextInPort&>(Port());
        // The dialog works on a copy of the text. ApplyConfig hands it to SetSyncString, which
        // renews the bytes too.
        port.SyncText = port.SyncString();
        page.AddSyncRow(Translate("Trennzeichen"), port.SyncText);
    }
    if (IsSenderMode(Mode)) page.AddFrameRow(Translate("Rahmen"), PrefixText, SuffixText);
}

void TComInterface::ApplyConfig() {
    TSerialInterface::ApplyConfig();
    if (Mode == 1 && SequencesEdited == 1 && ByteSequenceForm() != nullptr) {
        auto& port = static_cast<TComBytefolgeOutPort&>(Port());
        const std::vector<std::string> texts = ByteSequenceForm()->Sequences();
        // Both limits are checked, so a form list of another length neither writes past Texts nor
        // clears the entries it lacks.
        for (std::size_t n = 0; n < texts.size() && n + 1 < port.Texts.size(); ++n) port.Texts[n + 1] = texts[n];
    }
    std::shared_ptr<TCate> comm = Comm();
    comm->SetBisteGDM(false);
    comm->SetMultimeter(true);
    if (IsReceiver()) InputCount = 1;
    if (Mode == 4 || Mode == 7) {
        auto& port = static_cast<TComTextInPort&>(Port());
        port.SetSyncString(port.SyncText);
    }
    ParseFrame();
    UpdatePorts();
}

void TComInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    // Goes ahead of the base class record, because the reader has to build the matching port
    // before it reads on.
    writer.WriteInteger(int32_t{Mode});
    TSerialInterface::writeToStream(stream, writer);
    std::shared_ptr<TCate> comm = Comm();
    writer.WriteInteger(int32_t{comNumber_});
    WriteLineSettings(writer, *comm);
    writer.WriteString(PrefixText);
    writer.WriteString(SuffixText);
}

void TComInterface::readFromStream(QIODevice* stream, TReader& reader) {
    const int32_t mode = reader.ReadInteger();
    if (mode < 0 || mode >= kModes) throw InvalidPropertyValue();
    // Also puts the default suffix in place, which the stored one replaces further down.
    SetMode(mode);
    TSerialInterface::readFromStream(stream, reader);
    const int32_t com = reader.ReadInteger();
    const TLineSettings line = ReadLineSettings(reader);
    std::string prefix = reader.ReadString();
    std::string suffix = reader.ReadString();
    // The remaining fields have all been read by now, so a read that throws leaves port number,
    // line settings and frame untouched. The number is set before the line settings, which go to
    // the Comm() that is current afterwards.
    SetComPort(com);
    ApplyLineSettings(*Comm(), line);
    PrefixText = std::move(prefix);
    SuffixText = std::move(suffix);
    ParseFrame();
    UpdatePorts();
    if (IsReceiver()) InputCount = 1;
}

// ===================================================================================== classes

#define NEMRIX_COM_CLASS_BODY(Name, mode, prefix, bibo, caption) \
    Name::Name() { SetMode(mode); }                              \
    std::string Name::Praefix() const { return prefix; }         \
    std::string Name::BiboName() const { return bibo; }          \
    std::string Name::Beschriftung() const { return caption; }

// The concrete drivers differ in mode, prefix and captions. The mode is also what the stream
// stores, so renumbering would make saved projects load another kind of port.
NEMRIX_COM_CLASS_BODY(TComByteSenden, 0, "CBS",
                      ByLanguage("COM\rByte senden", "COM\rSend byte", "COM\rEnvoyer octet"),
                      ByLanguage("Byte senden", "Send byte", "Envoyer octet"))
NEMRIX_COM_CLASS_BODY(TComBytefolgeSenden, 1, "CTS",
                      ByLanguage("COM\rBytefolge senden", "COM\rSend sequence", "COM\rEnvoyer s\xE9quence"),
                      ByLanguage("Bytefolge senden", "Send sequence", "Envoyer s\xE9quence"))
NEMRIX_COM_CLASS_BODY(TComZahlSenden, 2, "CVS",
                      ByLanguage("COM\rZahl senden", "COM\rSend value", "COM\rEnvoyer valeur"), "COM")
NEMRIX_COM_CLASS_BODY(TComByteEmpfangen, 3, "CRB",
                      ByLanguage("COM\rByte empfangen", "COM\rReceive byte", "COM\rRecevoir octet"),
                      ByLanguage("Byte empfangen", "Receive byte", "Recevoir octet"))
NEMRIX_COM_CLASS_BODY(TComZahlEmpfangen, 4, "CRV",
                      ByLanguage("COM\rZahl empfangen", "COM\rReceive value", "COM\rRecevoir valeur"), "COM")
NEMRIX_COM_CLASS_BODY(TComStringSenden, 6, "$CS",
                      ByLanguage("COM\rString senden", "COM\rSend string", "COM\rEnvoyer string"), "COM")
NEMRIX_COM_CLASS_BODY(TComStringEmpfangen, 7, "$CR",
                      ByLanguage("COM\rString empfangen", "COM\rReceive string", "COM\rRecevoir string"), "COM")
NEMRIX_COM_CLASS_BODY(TComControl, 5, "OCTR", "COM\rRTS / DTR", "OCTR")

#undef NEMRIX_COM_CLASS_BODY

void TComControl::InitComPort(TCate& /*comm*/) {}

// A further driver made with the macro above needs its own line here as well.
void RegisterComInterfaces() {
    RegisterClass<TComByteSenden>();
    RegisterClass<TComBytefolgeSenden>();
    RegisterClass<TComZahlSenden>();
    RegisterClass<TComByteEmpfangen>();
    RegisterClass<TComZahlEmpfangen>();
    RegisterClass<TComControl>();
    RegisterClass<TComStringSenden>();
    RegisterClass<TComStringEmpfangen>();
}

}  // namespace nemrix
