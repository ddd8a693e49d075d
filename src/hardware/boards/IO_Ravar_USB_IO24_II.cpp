/*
 * Runs three 8-bit ports over one shared serial line, outputs by change and inputs by request and
 * reply. The driver's step first lets the output ports send, then advances a polling turn that
 * PollIndex and the polled port's AwaitingReply keep between steps. Nothing blocks: a request goes
 * out in one step and its reply is collected in a later one. Changes of direction, from the dialog
 * or a record, are followed by a rebuild of the pin table.
 */
#include "hardware/boards/IO_Ravar_USB_IO24_II.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/boards/SerialByteDevices.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

void SetRavarLine(TCate& comm) { SetByteLine(comm, TBaudRate::___9600); }

// Bytes one reply read takes at most; what a device sends beyond stays queued for the next one.
constexpr int32_t kMaxReplyBytes = 65536;

}  // namespace

// ===================================================================================== port

TRavar_USB_IO24_Port::TRavar_USB_IO24_Port(char letter) : Letter(letter) {
    Name = std::string("Port ") + letter;
    for (int bit = 0; bit < 8; ++bit) {
        AddDigitalPin(*this, std::string("Port ") + letter + "; Bit " + std::to_string(bit),
                      std::string(1, letter) + std::to_string(bit));
    }
    SetIsInput(true);
}

void TRavar_USB_IO24_Port::SimStart() {
    TSerialPort::SimStart();
    if (!Comm) return;
    SetRavarLine(*Comm);
    if (PortIsOpen(Comm)) SendBytes(*Comm, {'!', static_cast<uint8_t>(Letter), IsInputPort ? uint8_t{0xFF} : uint8_t{0x00}});
}

void TRavar_USB_IO24_Port::ClearPins() {
    // The marker is wider than a byte, so no pin value equals it and the next output step sends
    // even 0xFF.
    LastSent = kNothingSent;
    AwaitingReply = false;
}

void TRavar_USB_IO24_Port::MachEsJetzt() {
    if (IsInputPort || !HasComPort(Comm)) return;
    const auto byte = static_cast<uint8_t>(GetPinsAsWord() & 0xFF);
    if (TakeChangedByte(LastSent, byte)) SendBytes(*Comm, {static_cast<uint8_t>(Letter), byte});
}

void TRavar_USB_IO24_Port::SendReadRequest() {
    if (!HasComPort(Comm)) return;
    AwaitingReply = true;
    // Shifts the letter to lower case: for 'B', 66 - 65 + 97 = 98, which is 'b'.
    SendBytes(*Comm, {static_cast<uint8_t>(Letter - 'A' + 'a')});
}

bool TRavar_USB_IO24_Port::TakeReply() {
    if (!HasComPort(Comm)) return false;
    // Every waiting byte is read; the last one counts.
    std::string waiting;
    // Leaving here when nothing came keeps the request open and makes sure back() below has a byte
    // to return.
    if (AppendWaitingBytes(*Comm, waiting, kMaxReplyBytes) <= 0) return false;
    // The cast to an unsigned byte comes first: where char is signed, 0xF0 would otherwise widen
    // to 0xFFF0.
    SetPinsFromWord(static_cast<uint8_t>(waiting.back()));
    AwaitingReply = false;
    return true;
}

// ===================================================================================== driver

TRavar_USB_IO24::TRavar_USB_IO24() {
    Name = "USB I/O 24 II";
    for (char letter : {'A', 'B', 'C'}) SubPorts.push_back(std::make_unique<TRavar_USB_IO24_Port>(letter));
    RecountInputs();
    UpdatePorts();
}

void TRavar_USB_IO24::RecountInputs() { BuildPinTable(); }

void TRavar_USB_IO24::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetRavarLine(comm);
}

void TRavar_USB_IO24::SimStart() {
    // The ports forget what they sent before the port opens: reopening it afterwards would purge
    // the direction commands still on their way.
    TSerialInterface::ClearPins();
    TSerialInterface::SimStart();
}

void TRavar_USB_IO24::MachEsJetzt() {
    for (int p = 0; p < kPortCount; ++p) {
        if (!Port(p).IsInputPort) Port(p).MachEsJetzt();
    }
    // PollIndex is a public field, so it is brought back into 0 .. 2 before it selects a port.
    if (PollIndex < 0 || PollIndex >= kPortCount) PollIndex = 0;
    TRavar_USB_IO24_Port& polled = Port(PollIndex);
    if (polled.IsInputPort) {
        // A reply is taken as a bare value with no port letter, so only one request may be open on
        // the line. With A and C as inputs and B as output: step 1 asks A, step 2 takes its reply
        // if it has come, step 3 passes over B, step 4 asks C.
        if (!polled.AwaitingReply) {
            polled.SendReadRequest();
            return;
        }
        if (!polled.TakeReply()) return;
    }
    PollIndex = (PollIndex + 1) % kPortCount;
}

void TRavar_USB_IO24::getKonfigData() {
    TSerialInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    DirectionTexts = {Translate("Eingang"), Translate("Ausgang")};
    page.AddCaptionRow(Translate("Digital"));
    for (int p = 0; p < kPortCount; ++p) {
        Direction[p] = Port(p).IsInputPort ? 0 : 1;
        page.AddComboRow(Port(p).Name, Direction[p], DirectionTexts, 120);
    }
}

void TRavar_USB_IO24::ApplyConfig() {
    TSerialInterface::ApplyConfig();
    // The directions must be set before the recount, which depends on them.
    for (int p = 0; p < kPortCount; ++p) Port(p).SetIsInput(Direction[p] == 0);
    RecountInputs();
}

void TRavar_USB_IO24::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
    RecountInputs();
}

void TRavar_USB_IO24::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComByte(*this, stream, reader);
    // The record may have changed the ports' directions, so the pin table is built anew.
    RecountInputs();
}

void RegisterRavarDriver() { RegisterClass<TRavar_USB_IO24>(); }

}  // namespace nemrix
