/*
 * Decodes framed measuring values from a serial line and puts them on four input pins. The port's
 * step feeds waiting bytes one at a time to its TSla1Frame, which reports a channel and a value
 * when a usable frame ends. The collector is a member of the port, so a frame may arrive spread
 * over several steps. The driver class fixes the line settings and stores the COM number with its
 * record.
 */
#include "hardware/boards/io_ELV_SLA1.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kDle = 0x10;
constexpr int kChannels = 4;
}  // namespace

bool TSla1Frame::Take(uint8_t byte, int& channel, long double& value) {
    const bool literal = Previous == kDle;
    Previous = byte;
    if (byte != kDle || literal) {
        // Bytes beyond the buffer are counted but not stored, so a long frame cannot write past
        // its end.
        if (Count < kKept) Bytes[Count] = byte;
        ++Count;
    }
    if (byte != kEtx || literal) return false;
    const bool good = Count >= kKept && Bytes[0] == kStx && Bytes[1] < kChannels;
    // The count restarts after a rejected frame too, so the byte after this ETX begins the next
    // one. Stray bytes ahead of an STX therefore cost that one frame.
    Count = 0;
    if (!good) return false;
    channel = Bytes[1];
    const uint32_t raw = static_cast<uint32_t>(Bytes[4]) | static_cast<uint32_t>(Bytes[5]) << 8 |
                         static_cast<uint32_t>(Bytes[6]) << 16 | static_cast<uint32_t>(Bytes[7]) << 24;
    // The bytes are joined unsigned and then read as signed: D2 04 00 00 is 1234 and gives 12.34,
    // while 9C FF FF FF is -100 and gives -1.
    value = static_cast<long double>(static_cast<int32_t>(raw)) / 100.0L;
    return true;
}

// ===================================================================================== port

TELV_SLA1DInPort::TELV_SLA1DInPort() {
    // The list starts empty so that pin indexes 0 .. 3 equal the channel byte of a frame.
    ClearPinList();
    Name = ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
    for (int n = 1; n <= kChannels; ++n) {
        AddPin(ByLanguage("Eingang ", "Input ", "Entr\xE9" "e ") + std::to_string(n), "SL" + std::to_string(n), 0.0L,
               5.0L, false);
    }
    SetIsInput(true);
}

void TELV_SLA1DInPort::MachEsJetzt() {
    if (!Comm) return;
    uint8_t byte = 0;
    // One step takes everything that is waiting; if it holds several frames for a channel, the
    // last one stays on the pin.
    while (TakeWaitingByte(*Comm, byte)) {
        int channel = 0;
        long double value = 0.0L;
        if (Frame.Take(byte, channel, value) && IsPinIndex(channel)) PinAt(channel).SetValue(value);
    }
}

// ===================================================================================== driver

TELV_SLA1::TELV_SLA1() {
    Name = "ELV SLA1";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TELV_SLA1DInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TELV_SLA1::Praefix() const { return "SLA1-"; }
std::string TELV_SLA1::BiboName() const { return "ELV SLA1"; }
std::string TELV_SLA1::Beschriftung() const { return "ELV SLA1"; }

void TELV_SLA1::InitComPort(TCate& comm) {
    // The base setup runs first, so the fixed settings below replace whatever it chose for them.
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::___9600);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(true);
}

void TELV_SLA1::getKonfigData() {
    if (PropertyDialog) PropertyDialog->Page().AddCaptionRow("BAUDRATE => 9600");
    TSerialInterface::getKonfigData();
}

void TELV_SLA1::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TELV_SLA1::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterSLA1Driver() { RegisterClass<TELV_SLA1>(); }

}  // namespace nemrix
