/*
 * Exchanges short request frames with the module and spreads each answer over several steps, so no
 * step waits for the line. Each port sends its request, raises its pending flag and collects the
 * answer bytewise, while TM232 keeps serving the port named by Phase until that flag drops.
 * Direction decides which digital port owns a line's pin, so RebuildPins has to follow a change of
 * it. During a run the ports use the copy of Direction that SimStart hands them.
 */
#include "hardware/modules/IO_M232.h"

#include <map>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Hex_Fkt.h"
#include "core/text/Translator.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

// Bounds the stored answer if no ACK arrives; further bytes are still taken from the line but
// dropped.
constexpr std::size_t kReplyLimit = 10;
const char kHexDigits[] = "0123456789ABCDEF";

std::string LineLabel(int n) { return "I0" + std::to_string(n); }

// Appends a byte of an answer (not the ACK) while the reply has room.
void AppendToReply(std::string& reply, uint8_t byte) {
    if (reply.size() < kReplyLimit) reply.push_back(static_cast<char>(byte));
}

}  // namespace

// ===================================================================================== frames

std::vector<uint8_t> M232StartFrame() { return {kM232Soh, 'M', '0', kM232Cr}; }

// The high digit goes first: outputs 0xA5 is sent as 'A' then '5'.
std::vector<uint8_t> M232WriteFrame(uint8_t outputs) {
    return {kM232Soh, 'W', static_cast<uint8_t>(kHexDigits[outputs >> 4]), static_cast<uint8_t>(kHexDigits[outputs & 15]),
            kM232Cr};
}

std::vector<uint8_t> M232ReadInputsFrame() { return {kM232Soh, 'w', kM232Cr}; }

std::vector<uint8_t> M232ReadChannelFrame(int channel) {
    return {kM232Soh, 'a', static_cast<uint8_t>('0' + channel), kM232Cr};
}

uint8_t M232OutputByte(const std::array<bool, kM232Lines>& isInput, const std::vector<bool>& pinHigh) {
    uint8_t b = 0xFF;
    std::size_t pin = 0;
    for (int n = 0; n < kM232Lines; ++n) {
        if (isInput[static_cast<std::size_t>(n)]) continue;
        const bool high = pin < pinHigh.size() && pinHigh[pin];
        ++pin;
        if (!high) b = static_cast<uint8_t>(b & ~(1u << n));
    }
    return b;
}

// "1FF" gives 1 * 256 + 255 = 511. The size check also covers an empty reply, where substr(1, 2)
// would throw.
uint16_t M232AnalogueRaw(const std::string& reply) {
    const uint16_t high = HexToByte(reply.substr(0, 1));
    const uint16_t low = reply.size() > 1 ? HexToByte(reply.substr(1, 2)) : 0;
    return static_cast<uint16_t>(high * 256 + low);
}

// ===================================================================================== ports

TM232DOutPort::TM232DOutPort() {
    ClearPinList();
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
}

// A step either sends or listens. While an answer is pending, one byte is taken and anything other
// than ACK is discarded; the pin states are sampled only when the next frame is built.
void TM232DOutPort::MachEsJetzt() {
    if (!Comm || !Comm->IsOpen()) return;
    if (Exchange.Pending) {
        uint8_t byte = 0;
        if (TakeWaitingByte(*Comm, byte) && byte == kM232Ack) Exchange.Pending = false;
        return;
    }
    std::vector<bool> high;
    for (const auto& pin : Pins) high.push_back(pin->IsHigh());
    SendBytes(*Comm, M232WriteFrame(M232OutputByte(Exchange.Direction, high)));
    Exchange.Pending = true;
}

TM232DInPort::TM232DInPort() {
    ClearPinList();
    Name = ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
}

void TM232DInPort::MachEsJetzt() {
    if (!Comm || !Comm->IsOpen()) return;
    if (!Exchange.Pending) {
        SendBytes(*Comm, M232ReadInputsFrame());
        Exchange.Pending = true;
        Exchange.Reply.clear();
        return;
    }
    uint8_t byte = 0;
    if (!TakeWaitingByte(*Comm, byte)) return;
    if (byte != kM232Ack) {
        AppendToReply(Exchange.Reply, byte);
        return;
    }
    const uint8_t v = HexToByte(Exchange.Reply.substr(0, 2));
    std::size_t pin = 0;
    for (int n = 0; n < kM232Lines && pin < Pins.size(); ++n) {
        if (!Exchange.Direction[static_cast<std::size_t>(n)]) continue;
        Pins[pin++]->SetDigital((v >> n) & 1);
    }
    Exchange.Pending = false;
}

TM232AInPort::TM232AInPort() {
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    const std::string word = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (int n = 0; n < kM232Channels; ++n) {
        TPin& pin = AddPin(word + std::to_string(n) + "-Pin " + std::to_string(n + 1), "AN" + std::to_string(n), 0.0L,
                           5.0L, true);
        pin.RawMax = 1024;
    }
    SetIsInput(true);
}

void TM232AInPort::SimStart() {
    TSerialPort::SimStart();
    Channel = 0;
    Pending = false;
    Reply.clear();
    if (Comm && Comm->IsOpen()) SendBytes(*Comm, M232StartFrame());
}

// Handles one channel per turn of the rotation, so six turns refresh all the inputs.
void TM232AInPort::MachEsJetzt() {
    if (!Comm || !Comm->IsOpen()) return;
    if (!Pending) {
        SendBytes(*Comm, M232ReadChannelFrame(Channel));
        Pending = true;
        Reply.clear();
        return;
    }
    uint8_t byte = 0;
    if (!TakeWaitingByte(*Comm, byte)) return;
    if (byte != kM232Ack) {
        AppendToReply(Reply, byte);
        return;
    }
    // The reply belongs to the channel that was requested, so the pin is written before Channel
    // moves on; after channel 5 it returns to 0.
    if (IsPinIndex(Channel)) PinAt(Channel).SetRawValue(M232AnalogueRaw(Reply));
    Channel = Channel >= kM232Channels - 1 ? 0 : Channel + 1;
    Pending = false;
}

// ===================================================================================== driver

TM232::TM232() {
    Name = "M232-Interface";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TM232DOutPort>());
    SubPorts.push_back(std::make_unique<TM232DInPort>());
    SubPorts.push_back(std::make_unique<TM232AInPort>());
    // The ports must exist first, in the order that Phase and the accessors index them. All lines
    // start as inputs, so this creates eight pins in the inputs port.
    RebuildPins();
    UpdatePorts();
}

std::string TM232::Praefix() const { return "M232-"; }
std::string TM232::BiboName() const { return "ELV - M232"; }
std::string TM232::Beschriftung() const { return "ELV - M232"; }

void TM232::RebuildPins() {
    // Every line's pin, wherever it is now; a line without one gets a new pin.
    std::map<std::string, std::unique_ptr<TPin>> byLabel;
    for (TIOPort* port : {static_cast<TIOPort*>(&Outputs()), static_cast<TIOPort*>(&Inputs())}) {
        for (auto& pin : port->Pins) {
            // The first pin found for a label is kept. A duplicate is destroyed when its port is
            // cleared, and a pin with a label that matches no line goes with the map.
            if (pin && !byLabel.count(pin->Label)) byLabel[pin->Label] = std::move(pin);
        }
        port->Pins.clear();
    }
    // Filling the ports in ascending line order keeps each pin list in the order that the output
    // byte and the input decoding count on.
    for (int n = 0; n < kM232Lines; ++n) {
        std::unique_ptr<TPin>& kept = byLabel[LineLabel(n)];
        const bool input = Direction[static_cast<std::size_t>(n)];
        TIOPort& port = input ? static_cast<TIOPort&>(Inputs()) : static_cast<TIOPort&>(Outputs());
        if (kept) {
            kept->Direction = input ? 0 : 1;
            port.Pins.push_back(std::move(kept));
        } else {
            port.AddPin("Digital I/O " + std::to_string(n), LineLabel(n), 0.0L, 5.0L, false).Direction = input ? 0 : 1;
        }
    }
    BuildPinTable();
}

void TM232::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::___2400);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
}

void TM232::SimStart() {
    TSerialInterface::SimStart();
    // Both digital ports get the same directions before the first exchange, so their bit mapping
    // agrees with the pin lists.
    Outputs().Exchange.Direction = Direction;
    Inputs().Exchange.Direction = Direction;
    ClearPins();
}

void TM232::ClearPins() {
    Phase = 0;
    Outputs().Exchange.Pending = false;
    Inputs().Exchange.Pending = false;
    Analogue().Pending = false;
}

void TM232::MachEsJetzt() {
    if (ComNumber() == 0) return;
    TIOPort& port = *SubPorts[static_cast<std::size_t>(Phase)];
    port.MachEsJetzt();
    const bool pending = Phase == 0   ? Outputs().Exchange.Pending
                         : Phase == 1 ? Inputs().Exchange.Pending
                                      : Analogue().Pending;
    // A port that has just sent is pending and stays in turn until its ACK. A port that is closed
    // with nothing pending returns at once, so the rotation passes over it.
    if (!pending) Phase = (Phase + 1) % 3;
}

void TM232::getKonfigData() {
    TSerialInterface::getKonfigData();
    // Pointers to the rows of an earlier page must not survive, because the change handler below
    // reads every non-null entry.
    Rows.fill(nullptr);
    if (DirectionList.empty()) DirectionList = {Translate("Eingang"), Translate("Ausgang")};
    ShowPortsInPinEditor();
    if (!EditsDirections()) return;
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("I/O (" + Translate("Digital") + ")");
    for (int n = 0; n < kM232Lines; ++n) {
        const auto line = static_cast<std::size_t>(n);
        Choice[line] = Direction[line] ? 0 : 1;
        TComboPropEditor* row = page.AddComboRow(Translate("Digital") + " " + std::to_string(n), Choice[line],
                                                 DirectionList, kRowWidth);
        Rows[line] = row;
        if (row == nullptr) continue;
        row->OnChange = [this](TComboPropEditor&) {
            // The pins move at once, so the pin dialog shows them where they now belong.
            for (std::size_t k = 0; k < Rows.size(); ++k) {
                // Anything but index 1 counts as input, including a row with no selection.
                if (Rows[k] != nullptr) Direction[k] = Rows[k]->ItemIndex() != 1;
            }
            RebuildPins();
            ShowPortsInPinEditor();
        };
    }
}

void TM232::ApplyConfig() {
    TSerialInterface::ApplyConfig();
    // Without rows, Choice was not filled from Direction, and its initial zeros would turn every
    // line into an input.
    if (EditsDirections()) {
        for (std::size_t n = 0; n < Direction.size(); ++n) Direction[n] = Choice[n] == 0;
    }
    Rows.fill(nullptr);
    RebuildPins();
    UpdatePorts();
}

void TM232::RestoreConfig() {
    // Cleared before the base class restores, so no row pointer outlives the dialog's editing.
    Rows.fill(nullptr);
    TSerialInterface::RestoreConfig();
}

void TM232::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
    // Eight Booleans in line order; readFromStream must take them in the same order, after the
    // same common part.
    for (bool input : Direction) writer.WriteBoolean(input);
}

void TM232::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComByte(*this, stream, reader);
    for (bool& input : Direction) input = reader.ReadBoolean();
    // The stored pins follow the stored directions; a record where they disagree is put right.
    RebuildPins();
    UpdatePorts();
}

void RegisterM232() { RegisterClass<TM232>(); }

}  // namespace nemrix
