/*
 * Polls eight analogue channels over a serial line, one request and one answer at a time. The
 * port's MachEsJetzt sends the request when Waiting is clear, then gathers bytes in Answer over as
 * many calls as needed, decodes the full answer into the pins and resets both fields so that the
 * next call asks again. The driver adds the line settings and the stored record.
 */
#include "hardware/modules/io_HTRONIC_USB_8_Kanal.h"

#include "core/text/Translator.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

std::array<uint16_t, kHTronicChannels> DecodeHTronicAnswer(const std::string& answer) {
    std::array<uint16_t, kHTronicChannels> counts{};
    // A short answer gives zeros for the eight channels, not a partial decode.
    if (answer.size() < static_cast<std::size_t>(kHTronicAnswerLength)) return counts;
    for (std::size_t n = 0; n < counts.size(); ++n) {
        // Without the cast a byte from 0x80 up would be negative where char is signed. High 0x02
        // and low 0x10 give 2 * 256 + 16 = 528; the upper six bits of high are masked off.
        const auto high = static_cast<unsigned char>(answer[2 * n]);
        const auto low = static_cast<unsigned char>(answer[2 * n + 1]);
        counts[n] = static_cast<uint16_t>((high & 3) * 256 + low);
    }
    return counts;
}

// ===================================================================================== port

THTronic_USB_ModulAInPort::THTronic_USB_ModulAInPort() {
    Name = AnalogInputsName();
    const std::string channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (int n = 0; n < kHTronicChannels; ++n) {
        TPin& pin = AddPin(channel + std::to_string(n), "IN" + std::to_string(n), 0.0L, 2.047L, false);
        // The highest count ten bits can give, set against 2.047 V: about 2 mV per count.
        pin.RawMax = 1023;
    }
    SetIsInput(true);
}

void THTronic_USB_ModulAInPort::MachEsJetzt() {
    if (!Comm || !Comm->IsOpen()) return;
    if (!Waiting) {
        SendBytes(*Comm, {'s', '9'});
        Waiting = true;
        return;
    }
    if (AppendWaitingBytes(*Comm, Answer, kHTronicAnswerLength) == 0) return;
    if (Answer.size() > static_cast<std::size_t>(kHTronicAnswerLength)) Answer.resize(kHTronicAnswerLength);
    // Ten bytes now and seven on a later call make up the 17; until then the pins keep their
    // values.
    if (Answer.size() < static_cast<std::size_t>(kHTronicAnswerLength)) return;
    const auto counts = DecodeHTronicAnswer(Answer);
    for (int n = 0; n < kHTronicChannels; ++n) PinAt(n).SetRawValue(counts[static_cast<std::size_t>(n)]);
    Answer.clear();
    Waiting = false;
}

void THTronic_USB_ModulAInPort::SimStart() {
    Answer.clear();
    TSerialPort::SimStart();
    // Bytes left from an earlier request would shift the high and low pairs of the first new
    // answer.
    if (Comm && Comm->IsOpen()) Comm->PurgeIn();
    Waiting = false;
}

// ===================================================================================== driver

THTronic_USB_Modul::THTronic_USB_Modul() {
    Name = "H-TRONIC USB";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<THTronic_USB_ModulAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string THTronic_USB_Modul::Praefix() const { return "HTR"; }
std::string THTronic_USB_Modul::BiboName() const { return "H-TRONIC USB"; }
std::string THTronic_USB_Modul::Beschriftung() const { return "H-TRONIC USB"; }

void THTronic_USB_Modul::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::_115200);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
}

void THTronic_USB_Modul::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
}

void THTronic_USB_Modul::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComByte(*this, stream, reader);
}

void RegisterHTronicUsb() { RegisterClass<THTronic_USB_Modul>(); }

}  // namespace nemrix
