/*
 * Drives twelve outputs and twelve inputs through the data, status and control registers of a
 * parallel port. The driver's step alternates between its two ports by PortToggle, so one step
 * either sends the output word or scans the inputs. Both directions share the data and control
 * registers, and each leaves the data lines at zero when it has finished. A run start sends an
 * all-zero output word, and a stop writes a last control value.
 */
#include "hardware/modules/Io_elvan.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/PortCardCommon.h"

namespace nemrix {

namespace {

constexpr uint8_t kAckLine = 0x40;

}  // namespace

TELVAnalyserDOutPort::TELVAnalyserDOutPort() {
    ClearPinList();
    for (int n = 1; n <= 12; ++n) {
        AddPin(Translate("Ausgang") + " A" + std::to_string(n), "A" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(false);
}

void TELVAnalyserDOutPort::MachEsJetzt() { WriteOutputs(GetPinsAsWord()); }

// The low byte (A1 to A8) goes first, then the high byte with A9 to A12 in its low four bits; each
// byte is on the data lines before the control values that follow it. With A1 and A10 high the
// word is 0x0201, so 0x01 goes out first and 0x02 second.
void TELVAnalyserDOutPort::WriteOutputs(uint16_t word) {
    if (!Running || BaseAddress < kFirstCardAddress) return;
    const uint16_t data = BaseAddress;
    const uint16_t control = static_cast<uint16_t>(BaseAddress + 2);
    PortOutByte(data, static_cast<uint8_t>(word & 0xFF));
    PortOutByte(control, 0);
    PortOutByte(control, 6);
    PortOutByte(data, static_cast<uint8_t>(word >> 8));
    PortOutByte(control, 5);
    PortOutByte(control, 6);
    Delay(1);
    PortOutByte(data, 0);
}

// The input number counts from 1. E1 to E8 give 0x80 to 0x87, and E9 to E12 give 0x08, 0x18, 0x28
// and 0x38.
uint8_t TELVAnalyserDInPort::Selector(int input) {
    const int n = input - 1;
    return n < 8 ? static_cast<uint8_t>(0x80 + n) : static_cast<uint8_t>(0x08 + 0x10 * (n - 8));
}

TELVAnalyserDInPort::TELVAnalyserDInPort() {
    ClearPinList();
    for (int n = 1; n <= 12; ++n) {
        AddPin(Translate("Eingang") + " E" + std::to_string(n), "E" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(true);
}

void TELVAnalyserDInPort::MachEsJetzt() {
    if (!Running || BaseAddress < kFirstCardAddress) return;
    const uint16_t data = BaseAddress;
    const uint16_t status = static_cast<uint16_t>(BaseAddress + 1);
    const uint16_t control = static_cast<uint16_t>(BaseAddress + 2);
    uint32_t bits = 0;
    // Counting down while doubling puts E12 in bit 11 and E1 in bit 0. If E3 alone is high, its 1
    // is doubled twice and bits ends as 4.
    for (int input = 12; input >= 1; --input) {
        PortOutByte(data, Selector(input));
        PortOutByte(control, 0);
        PortOutByte(control, 6);
        Delay(1);
        const uint8_t s = PortInByte(status);
        bits = 2 * bits + ((s & kAckLine) ? 0u : 1u);
        PortOutByte(data, 0);
        // A run stopped during the wait leaves the pins as they were.
        if (!Running) return;
    }
    SetPinsFromBits(*this, 0, 12, bits);
}

TELVAnalyser::TELVAnalyser() {
    FreePorts();
    Name = "ELV-Analyzer";
    // OutPort() and InPort() cast SubPorts[0] and SubPorts[1] to fixed types, so the output port
    // must be added first.
    SubPorts.push_back(std::make_unique<TELVAnalyserDOutPort>());
    SubPorts.push_back(std::make_unique<TELVAnalyserDInPort>());
    BuildPinTable();
    InputCount = 12;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TELVAnalyser::Praefix() const { return "Analyzer"; }
std::string TELVAnalyser::BiboName() const { return "ELV-Analyzer"; }
std::string TELVAnalyser::Beschriftung() const { return "ELV-Analyzer"; }

void TELVAnalyser::SimStart() {
    TTVicInterface::SimStart();
    if (Running && BaseAddress >= kFirstCardAddress) OutPort().WriteOutputs(0);
}

void TELVAnalyser::SimStop() {
    if (!Running) return;
    // The stop value goes out while the road to the ports is still open.
    if (BaseAddress >= kFirstCardAddress) PortOutByte(static_cast<uint16_t>(BaseAddress + 2), 4);
    TTVicInterface::SimStop();
}

void TELVAnalyser::ClearPins() {
    const bool wasRunning = Running;
    if (!wasRunning) SimStart();
    for (auto& port : SubPorts) port->ClearPins();
    if (!wasRunning) SimStop();
}

// A busy port ends the step before the toggle flips, so the next step tries the same direction
// again.
void TELVAnalyser::MachEsJetzt() {
    if (PortToggle) {
        if (OutPort().Busy) return;
        OutPort().MachEsJetzt();
    } else {
        if (InPort().Busy) return;
        InPort().MachEsJetzt();
    }
    PortToggle = !PortToggle;
}

void RegisterElvAnalyser() { RegisterClass<TELVAnalyser>(); }

}  // namespace nemrix
