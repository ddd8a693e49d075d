/*
 * Keeps the input pins in step with a serial module: SimStart fetches the whole state once, then
 * MachEsJetzt applies the changes the module reports by itself. Both paths end in the pins of the
 * single sub-port, the first as a mask, the second pin by pin through TakeEvent.
 */
#include "hardware/boards/io_AKModulBus_RD30.h"

#include "hardware/modules/ModuleSerial.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// Event bytes one step takes at most; a module that keeps sending cannot hold the step.
constexpr int kMaxEventsPerStep = 4096;

}  // namespace

TRD30DigitalPort::TRD30DigitalPort() {
    Name = "DIN";
    for (int n = 1; n <= kInputs; ++n) AddDigitalPin(*this, "D" + std::to_string(n), "D" + std::to_string(n));
    SetIsInput(true);
}

TRD30::TRD30() {
    Name = "RD30";
    SubPorts.push_back(std::make_unique<TRD30DigitalPort>());
    BuildPinTable();
    UpdatePorts();
}

uint32_t TRD30::StateMask(const uint8_t answer[4]) {
    // {$01, $80, $00, $FF} gives $3F008001: D1, D16 and D25..D30 high. The bytes are widened
    // before the shift so that none is shifted as a signed int.
    return uint32_t{answer[0]} | uint32_t{answer[1]} << 8 | uint32_t{answer[2]} << 16 | uint32_t(answer[3] & 0x3F) << 24;
}

void TRD30::TakeEvent(uint8_t event) {
    // $85 sets D5 high, $45 sets it low; $C5 has both bits and counts as high.
    const int input = event & 0x1F;
    if (input < 1 || input > TRD30DigitalPort::kInputs) return;
    if (event & 0x80) {
        Inputs().PinAt(input - 1).SetDigital(true);
    } else if (event & 0x40) {
        Inputs().PinAt(input - 1).SetDigital(false);
    }
}

void TRD30::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::___9600);
}

void TRD30::SimStart() {
    TSerialInterface::SimStart();
    Running = false;  // the step stays idle during the handshake
    std::shared_ptr<TCate> comm = Comm();
    if (PortIsOpen(comm)) {
        platform::Clock& clock = platform::GetClock();
        comm->PurgeIn();
        comm->PurgeOut();
        clock.SleepMs(kBeforeRequestMs);
        for (uint8_t request : {0x20, 0x21, 0x22, 0x23}) SendBytes(*comm, {request});
        clock.SleepMs(kAnswerMs);
        uint8_t answer[4] = {};
        if (comm->InQueCount() >= 4 && comm->Read(answer, 4) == 4) Inputs().SetPinsFromLongWord(StateMask(answer));
    }
    // Set with or without an answer, so events are followed even when no state came in.
    Running = true;
}

void TRD30::MachEsJetzt() {
    std::shared_ptr<TCate> comm = Inputs().Comm;
    if (!Running || !PortIsOpen(comm)) return;
    uint8_t event = 0;
    // The limit is tested first, so no byte is taken and then dropped; the rest wait for the next
    // step.
    for (int n = 0; n < kMaxEventsPerStep && TakeWaitingByte(*comm, event); ++n) TakeEvent(event);
}

void TRD30::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TRD30::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

}  // namespace nemrix
