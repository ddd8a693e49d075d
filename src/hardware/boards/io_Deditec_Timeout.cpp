/*
 * Switches a DELIB module's timeout on and off from one output pin. StartModule sends the timeout
 * and then a deactivate command once the module is open. From then on each port step compares the
 * pin with the state last sent, kept in the pin's ScratchState, and sends the matching command.
 * LastCommand carries the time of that command from step to step.
 */
#include "hardware/boards/io_Deditec_Timeout.h"

#include "hardware/boards/DLL_DEDITEC_DELIB.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {
constexpr uint32_t kTimeoutCommand = 2;
constexpr uint32_t kSet = 1;
constexpr uint32_t kActivate = 2;
constexpr uint32_t kDeactivate = 3;
}  // namespace

TDEDITEC_TimeoutPort::TDEDITEC_TimeoutPort() : TDEDITECPort(0) {
    Name = "Timeout";
    SetIsInput(false);
}

void TDEDITEC_TimeoutPort::AddPortPin(int) { AddPin("Timeout enable", "EN", 0.0L, 5.0L, false); }

void TDEDITEC_TimeoutPort::SimStart() {
    for (auto& pin : Pins) pin->ScratchState = 0;
    LastCommand = platform::GetClock().TickCount();
    TIOPort::SimStart();
}

void TDEDITEC_TimeoutPort::MachEsJetzt() {
    if (!Serving() || Pins.empty()) return;
    TPin& pin = *Pins[0];
    const uint32_t now = platform::GetClock().TickCount();
    if (now < LastCommand) LastCommand = now;  // the tick count wrapped
    const uint8_t enabled = pin.IsHigh() ? 1 : 0;
    // Milliseconds: 3 s gives 1500. The product is formed in 64 bits because a large number of
    // seconds times 1000 does not fit in 32. A negative timeout counts as 0.
    const uint64_t half = static_cast<uint64_t>(TimeoutSeconds < 0 ? 0 : TimeoutSeconds) * 1000u / 2u;
    // The time condition holds for both states, so a pin that stays low has its deactivate command
    // repeated as well.
    if (enabled != pin.ScratchState || now - LastCommand > half) {
        pin.ScratchState = enabled;
        delib::SpecialCommand(Handle, kTimeoutCommand, enabled ? kActivate : kDeactivate, 0, 0);
        LastCommand = now;
    }
    WaitRequestDelay();
}

std::vector<std::string> TDEDITEC_Timeout::OwnEntries() const { return {"DapiSpecialCommand"}; }

TDEDITEC_Timeout::TDEDITEC_Timeout() : TDEDITECInterface("DELIB - Timeout", "DELIB\rTimeout") {
    // The port must exist before the next line, which takes the address of a field inside it.
    FinishPort(std::make_unique<TDEDITEC_TimeoutPort>(), 0);
    timeoutField_ = &TimeoutPort().TimeoutSeconds;
}

void TDEDITEC_Timeout::getKonfigData() {
    TDEDITECInterface::getKonfigData();
    AddRows({nullptr, false, false, true, 110});
}

void TDEDITEC_Timeout::StartModule() {
    const uint32_t timeout = static_cast<uint32_t>(TimeoutPort().TimeoutSeconds);
    delib::SpecialCommand(Handle, kTimeoutCommand, kSet, timeout, 0);
    delib::SpecialCommand(Handle, kTimeoutCommand, kDeactivate, 0, 0);
}

}  // namespace nemrix
