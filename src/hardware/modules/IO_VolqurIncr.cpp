/*
 * Runs a counter module over a serial link in strict alternation: one command goes out, then
 * nothing more until its 21-byte reply has arrived. The constructor lays the ports out at fixed
 * positions that the accessors cast without looking. On a step, PickCommand compares pins with
 * what was last sent and picks one command, or a poll goes out when the timer is due; the reply is
 * spread over the pins by TakeReply, which frees the next command. PickCommand records a value as
 * sent when it picks it, so its result has to be transmitted.
 */
#include "hardware/modules/IO_VolqurIncr.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

// ===================================================================================== counter port

TVOLQUR_IncrCounterPort::TVOLQUR_IncrCounterPort(int code) : Code(code) {
    // Code 5, for example, gives number 2 and the label "Z2". The four pins below must stay in the
    // order of the enum kCount, kLoadValue, kLoad, kReset, which indexes them.
    const int number = code <= 3 ? code : code - 3;
    const std::string x = (code <= 3 ? "CN" : "Z") + std::to_string(number);
    Name = "Counter " + x;
    AddPin("Count " + x + " (read)", x, 0.0L, 5.0L, false);
    AddPin("Count " + x + " (write)", x, 0.0L, 5.0L, false).Direction = 1;
    AddPin("Load " + x, "|LD" + std::to_string(number), 0.0L, 5.0L, false).Direction = 1;
    AddPin("Reset " + x, "|RST" + std::to_string(number), 0.0L, 5.0L, false).Direction = 1;
}

// ===================================================================================== driver

TVOLQUR_Incr::TVOLQUR_Incr() {
    Name = "Kivra / Trenlo";
    for (int code = 1; code <= kCounters; ++code) SubPorts.push_back(std::make_unique<TVOLQUR_IncrCounterPort>(code));
    // The order fixes the positions behind the six counters: B, C, D at 6 to 8 for ReadPort, J at
    // 9 for WritePortD, M at 10 for DirectionPortD.
    for (char code : {'B', 'C', 'D', 'J', 'M'}) {
        auto port = std::make_unique<TVOLQUR_DigitalPort>(code);
        port->SetIsInput(port->Kind == TVOLQUR_DigitalPort::TKind::Read);
        SubPorts.push_back(std::move(port));
    }
    // PickCommand finds this pin by index kFreqPin (6), so it must follow exactly six pins already
    // in the port.
    TPin& freq = WritePortD().AddPin("FREQ D6", "FREQ", 0.0L, 255.0L, false);
    freq.Direction = 1;
    BuildPinTable();
    // The hosting component takes the input pins with the first property edit or record read.
    InputCount = 0;
    UpdatePorts();
}

std::string TVOLQUR_Incr::BiboName() const { return "Kivra / Trenlo"; }
std::string TVOLQUR_Incr::Beschriftung() const { return "Kivra / Trenlo"; }

void TVOLQUR_Incr::ResetExchange() {
    // Flags are used instead of resetting the last values, because any byte value could equal the
    // current one and then be held back.
    DirectionUnsent = true;
    PortDUnsent = true;
}

uint8_t TVOLQUR_Incr::DirectionByte() const {
    // With only pin D2 high the mask is 0x01, shifted 0x04, inverted 0xFB. The cast drops the
    // upper bits that the int inversion sets; bits 0 and 1 go out as 1.
    return static_cast<uint8_t>(~((DirectionPortD().GetPinsAsWord() & 0x3F) << 2));
}

bool TVOLQUR_Incr::PickCommand(uint8_t& code, int32_t& value) {
    value = 0;
    for (int i = 0; i < kCounters; ++i) {
        TPin& reset = CounterPort(i).PinAt(TVOLQUR_IncrCounterPort::kReset);
        if (!VolqurPinChanged(reset)) continue;
        // A rising edge is remembered too, so that the next fall counts as a change. Returning at
        // the first fall leaves the later counters unremembered, and their edges are found by a
        // following call.
        VolqurRememberLevel(reset);
        if (reset.ScratchState == 0) {
            code = static_cast<uint8_t>('A' + i);
            return true;
        }
    }
    for (int i = 0; i < kCounters; ++i) {
        TPin& load = CounterPort(i).PinAt(TVOLQUR_IncrCounterPort::kLoad);
        if (!VolqurPinChanged(load)) continue;
        VolqurRememberLevel(load);
        if (load.ScratchState == 0) {
            // Counter index 3 (Z1) gives 'J'. The value is read from the write pin at the moment
            // the load edge is taken.
            code = static_cast<uint8_t>('G' + i);
            const int64_t count = VolqurWireValue(CounterPort(i).PinAt(TVOLQUR_IncrCounterPort::kLoadValue).GetValue());
            // Going through uint32_t keeps the low 32 bits, so a count of 4294967295 would go out
            // as the same bytes as -1.
            value = static_cast<int32_t>(static_cast<uint32_t>(count));
            return true;
        }
    }
    const uint8_t direction = DirectionByte();
    if (DirectionUnsent || direction != LastDirection) {
        code = 'Z';
        value = direction;
        LastDirection = direction;
        DirectionUnsent = false;
        return true;
    }
    // Reached only when the direction byte is up to date, so a new direction precedes the new
    // output levels.
    const uint8_t portD = WritePortD().WireByte();
    if (PortDUnsent || portD != LastPortD) {
        code = 'Y';
        value = portD;
        LastPortD = portD;
        PortDUnsent = false;
        return true;
    }
    const auto freq = static_cast<uint8_t>(VolqurWireValue(WritePortD().PinAt(kFreqPin).GetValue()) & 0xFF);
    if (freq != LastFreq) {
        code = 'X';
        value = freq;
        LastFreq = freq;
        return true;
    }
    return false;
}

void TVOLQUR_Incr::MachEsJetzt() {
    if (!Running) return;
    TCate& comm = *Comm();
    if (!comm.IsOpen()) return;
    if (!Awaiting) {
        uint8_t code = 0;
        int32_t value = 0;
        // PickCommand is asked first, so a pin change does not wait for the delay. If it finds
        // nothing, code and value are still 0, which is the poll.
        if (!PickCommand(code, value) && !Timer.Due(RequestDelay)) return;
        // Unsigned shifts split negative values predictably: -2 goes out as FE FF FF FF.
        const auto v = static_cast<uint32_t>(value);
        const uint8_t command[kCommandSize] = {code, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                               static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        SendVolqurRequest(comm, command, kCommandSize);
        Awaiting = true;
        return;
    }
    // A partial reply stays in the receive queue until all 21 bytes are there.
    if (comm.InQueCount() < kReplySize) return;
    uint8_t reply[kReplySize];
    if (comm.Read(reply, kReplySize) != kReplySize) return;
    TakeReply(reply);
}

void TVOLQUR_Incr::TakeReply(const uint8_t* b) {
    for (int i = 0; i < 3; ++i) ReadPort(i).TakeWireByte(b[i]);
    for (int i = 0; i < 3; ++i) {
        // CN1 to CN3 start at bytes 3, 7 and 11, Z1 to Z3 at 15, 17 and 19, so the last byte used
        // is 20.
        CounterPort(i).PinAt(TVOLQUR_IncrCounterPort::kCount).SetValue(VolqurS32(b + 3 + 4 * i));
        CounterPort(3 + i).PinAt(TVOLQUR_IncrCounterPort::kCount).SetValue(VolqurS16(b + 15 + 2 * i));
    }
    Awaiting = false;
}

void TVOLQUR_Incr::getKonfigData() {
    TSerialInterface::getKonfigData();
    AddVolqurDelayRows(ConfigPage(), RequestDelay, kDelayRowWidth);
}

void TVOLQUR_Incr::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
    writer.WriteInteger(RequestDelay);
}

void TVOLQUR_Incr::readFromStream(QIODevice* stream, TReader& reader) {
    // The reads inside must keep the order of writeToStream, since the fields carry no names.
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) {
        ReadRecordWithComByte(*this, s, r);
        RequestDelay = r.ReadInteger();
    });
}

void RegisterVolqurIncr() { RegisterClass<TVOLQUR_Incr>(); }

}  // namespace nemrix
