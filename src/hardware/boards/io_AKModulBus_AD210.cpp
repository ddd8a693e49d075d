/*
 * Drives the module as a small state machine: Command holds the next byte to send and Waiting
 * tells whether its answer is still due. A step either sends or takes at most one byte, so an
 * answer arrives over several steps and collects in Buffer. SimStart puts the machine back to the
 * PWM send, whatever state the last run ended in.
 */
#include "hardware/boards/io_AKModulBus_AD210.h"

#include <cmath>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/SerialByteDevices.h"
#include "hardware/modules/ModuleSerial.h"
#include "platform/Clock.h"

namespace nemrix {

TAD210AInPort::TAD210AInPort() {
    Name = "ADC";
    for (int n = 1; n <= 2; ++n) {
        TPin& pin = AddPin("ADC " + std::to_string(n), "A" + std::to_string(n), 0.0L, 30.69L, false);
        pin.RawMax = 1023;
    }
    SetIsInput(true);
}

TAD210DigitalPort::TAD210DigitalPort() {
    Name = "DOUT";
    AddPin("PWM [0..255]", "D1", 0.0L, 255.0L, true);
    SetIsInput(false);
}

TAD210::TAD210() {
    Name = "AD210";
    SubPorts.push_back(std::make_unique<TAD210AInPort>());
    SubPorts.push_back(std::make_unique<TAD210DigitalPort>());
    BuildPinTable();
    UpdatePorts();
}

uint8_t TAD210::PwmByte(long double value) {
    // Written as a negated test because a NaN fails any ordered comparison; value < 0 would let it
    // through to the cast, which is undefined for it.
    if (!(value >= 0.0L)) return 0;
    if (value > 255.0L) return 255;
    return static_cast<uint8_t>(std::nearbyint(value));
}

void TAD210::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::__38400);
}

void TAD210::SimStart() {
    Buffer.clear();
    TSerialInterface::SimStart();
    std::shared_ptr<TCate> comm = Comm();
    if (PortIsOpen(comm)) {
        platform::GetClock().SleepMs(kSettleMs);
        comm->PurgeIn();
        comm->PurgeOut();
    }
    Waiting = false;
    Command = kOutput;
}

void TAD210::MachEsJetzt() {
    std::shared_ptr<TCate> comm = Inputs().Comm;
    if (!Running || !PortIsOpen(comm)) return;
    if (!Waiting) {
        const uint32_t now = TickNow();
        if (now < LastSend) LastSend = now;  // the tick count wrapped
        // The sum is taken in 64 bits so it cannot wrap: 4294967000 + 500 is 4294967500, where 32
        // bits would give 204 and send at once.
        if (uint64_t{now} < uint64_t{LastSend} + static_cast<uint64_t>(std::max(RequestDelay, 0))) return;
        LastSend = now;
        if (Command == kOutput) {
            SendBytes(*comm, {kOutput, PwmByte(Pwm().PinAt(0).GetValue())});
            Command = kRequestA1;
        } else {
            SendBytes(*comm, {Command});
            Waiting = true;
            Buffer.clear();
        }
        return;
    }
    uint8_t byte = 0;
    if (!TakeWaitingByte(*comm, byte)) return;
    Buffer += static_cast<char>(byte);
    if (Buffer.size() < 2) return;
    // The casts keep bytes from $80 up positive where char is signed. $01 $F4 gives 256 + 244 =
    // 500, and so 15.0 on the pin.
    const unsigned raw = static_cast<unsigned char>(Buffer[0]) * 256u + static_cast<unsigned char>(Buffer[1]);
    Inputs().PinAt(Command == kRequestA1 ? 0 : 1).SetValue(static_cast<long double>(raw) * 0.03L);
    Buffer.clear();
    Waiting = false;
    // Advances only now, since the choice of pin above still needs the request being answered.
    Command = Command == kRequestA1 ? kRequestA2 : kOutput;
}

void TAD210::getKonfigData() {
    TSerialInterface::getKonfigData();
    // A derived class gets the base rows only.
    if (&ClassType() != &TAD210::ClassInfo()) return;
    ConfigPage().AddCaptionRow(Translate("Optionen"));
    ConfigPage().AddSpinRow("Request Delay [ms] ", RequestDelay, 0, kMaxRequestDelay, 120);
}

void TAD210::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
    writer.WriteInteger(RequestDelay);
}

void TAD210::readFromStream(QIODevice* stream, TReader& reader) {
    const uint8_t com = ReadRecordAndComByte(*this, stream, reader);
    RequestDelay = reader.ReadInteger();
    SelectComPort(*this, com);
}

}  // namespace nemrix
