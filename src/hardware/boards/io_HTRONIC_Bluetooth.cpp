/*
 * Polls analog values and sends output changes over one serial link where only one answer may be
 * outstanding. Each port keeps a THTronicAnswer that gathers its reply over several steps, so a
 * step does not wait for a whole answer. The driver lets a port run only while the other awaits
 * nothing, and it turns a late answer or an exception into a stop and a new start. That start
 * resets both answer states and the last sent byte.
 */
#include "hardware/boards/io_HTRONIC_Bluetooth.h"

#include <algorithm>
#include <exception>

#include "core/text/Translator.h"
#include "hardware/boards/SerialByteDevices.h"
#include "hardware/modules/ModuleSerial.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== answers

void THTronicAnswer::Reset() {
    Bytes.clear();
    Awaiting = false;
    Late = false;
    Since = TickNow();
}

void THTronicAnswer::Await() {
    Bytes.clear();
    Awaiting = true;
    Since = TickNow();
}

// Late is set before the bytes are taken, and neither Await nor Done clears it. An answer that
// completes after the limit is therefore still used, but the driver reconnects on its next step.
bool THTronicAnswer::Collect(TCate& comm, std::size_t length) {
    if (static_cast<uint32_t>(TickNow() - Since) > kLateMs) Late = true;
    // Only the missing part is requested, so bytes of a following answer are not drawn in: with 5
    // of 17 bytes present it asks for 12.
    if (Bytes.size() < length) AppendWaitingBytes(comm, Bytes, static_cast<int32_t>(length - Bytes.size()));
    return Bytes.size() >= length;
}

void THTronicAnswer::Done() {
    Bytes.clear();
    Awaiting = false;
}

// ===================================================================================== ports

THTronic_BT_ModulAInPort::THTronic_BT_ModulAInPort() {
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    const std::string channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin(channel + std::to_string(n), "AIN" + std::to_string(n), 0.0L, 4.095L, false);
        pin.RawMax = 4095;
    }
    SetIsInput(true);
}

void THTronic_BT_ModulAInPort::SimStart() {
    Answer.Reset();
    TSerialPort::SimStart();
    // Input left over from before the start would otherwise be counted as the beginning of the
    // first answer.
    if (PortIsOpen(Comm)) Comm->PurgeIn();
}

void THTronic_BT_ModulAInPort::MachEsJetzt() {
    if (!Running || !Comm) return;
    if (!Answer.Awaiting) {
        // The wait begins even if the port is not open, so the time limit still runs and can lead
        // to a reconnect.
        Answer.Await();
        if (PortIsOpen(Comm)) SendBytes(*Comm, {'c', '0', '9'});
        return;
    }
    if (!Answer.Collect(*Comm, kAnswerLength)) return;
    for (int n = 0; n < 8; ++n) {
        const auto high = static_cast<unsigned char>(Answer.Bytes[static_cast<std::size_t>(2 * n)]);
        const auto low = static_cast<unsigned char>(Answer.Bytes[static_cast<std::size_t>(2 * n + 1)]);
        // The upper four bits of the high byte are masked off: 0x09 and 0xC4 give 9 * 256 + 196 =
        // 2500, which is 2.5 V. The casts to unsigned char keep a low byte above 0x7F from turning
        // negative.
        PinAt(n).SetRawValue(static_cast<uint16_t>((high & 0x0F) * 256 + low));
    }
    Answer.Done();
}

THTronic_BT_ModulDOutPort::THTronic_BT_ModulDOutPort() {
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
    const std::string channel = Translate("Kanal") + " ";
    for (int n = 0; n < 8; ++n) AddDigitalPin(*this, channel + std::to_string(n), "DO" + std::to_string(n));
    SetIsInput(false);
}

void THTronic_BT_ModulDOutPort::SimStart() {
    LastSent = kNothingSent;
    Acknowledge.Reset();
    TSerialPort::SimStart();
    if (PortIsOpen(Comm)) Comm->PurgeIn();
}

void THTronic_BT_ModulDOutPort::MachEsJetzt() {
    if (!Running || !Comm) return;
    if (Acknowledge.Awaiting) {
        // Only the length of the acknowledge counts; its content is not examined.
        if (Acknowledge.Collect(*Comm, kAcknowledgeLength)) Acknowledge.Done();
        return;
    }
    // The pins are read only once no acknowledge is pending, so of several changes during the wait
    // just the latest state goes out.
    const auto byte = static_cast<uint8_t>(GetPinsAsWord() & 0xFF);
    if (!TakeChangedByte(LastSent, byte)) return;
    Acknowledge.Await();
    if (PortIsOpen(Comm)) SendBytes(*Comm, {'c', '1', '9', byte, static_cast<uint8_t>(~byte)});
}

// ===================================================================================== driver

THTronic_BT_Modul::THTronic_BT_Modul() {
    Name = "H-TRONIC Bluetooth";
    auto inputs = std::make_unique<THTronic_BT_ModulAInPort>();
    auto outputs = std::make_unique<THTronic_BT_ModulDOutPort>();
    inputs_ = inputs.get();
    outputs_ = outputs.get();
    SubPorts.push_back(std::move(inputs));
    SubPorts.push_back(std::move(outputs));
    BuildPinTable();
    UpdatePorts();
}

void THTronic_BT_Modul::RemoveOutputs() {
    // The port is found by its address, and erasing it destroys it. The pointer must therefore be
    // cleared afterwards, and the pin table rebuilt without its pins.
    SubPorts.erase(std::remove_if(SubPorts.begin(), SubPorts.end(),
                                  [this](const std::unique_ptr<TIOPort>& port) { return port.get() == outputs_; }),
                   SubPorts.end());
    outputs_ = nullptr;
    BuildPinTable();
    UpdatePorts();
}

void THTronic_BT_Modul::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::___9600);
    comm.SetReadTimeout(kTimeoutMs);
    comm.SetWriteTimeout(kTimeoutMs);
}

void THTronic_BT_Modul::Reconnect() {
    // Both calls are virtual, so a derived module's own start sequence runs here too. The sleep
    // blocks the caller.
    SimStop();
    platform::GetClock().SleepMs(kReconnectMs);
    SimStart();
}

void THTronic_BT_Modul::MachEsJetzt() {
    if (inputs_->Answer.Late || (outputs_ != nullptr && outputs_->Acknowledge.Late)) {
        Reconnect();
        return;
    }
    try {
        // Outputs go first, so a pending change goes out ahead of the next analog request. If
        // nothing was sent, or the acknowledge has just been completed, the inputs may run in the
        // same step.
        if (outputs_ != nullptr && !inputs_->Answer.Awaiting) outputs_->MachEsJetzt();
        if (outputs_ == nullptr || !outputs_->Acknowledge.Awaiting) inputs_->MachEsJetzt();
    } catch (const std::exception&) {
        // A port that failed (a read or write error of the link): start over.
        Reconnect();
    }
}

void THTronic_BT_Modul::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void THTronic_BT_Modul::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

}  // namespace nemrix
