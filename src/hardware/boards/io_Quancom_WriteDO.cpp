/*
 * Packs the output pins into a 64-bit mask and passes it to the card by the library call of the
 * chosen function. The port compares the mask with LastWritten in each step and writes only on a
 * difference. The driver class builds as many pins as the function has outputs and spoils
 * LastWritten through PrepareOutputMemory.
 */
#include "hardware/boards/io_Quancom_WriteDO.h"

#include "hardware/boards/QLIB.h"

namespace nemrix {

TQuancom_DOUTPort::TQuancom_DOUTPort() { Name = "DOUT"; }

void TQuancom_DOUTPort::MachEsJetzt() {
    if (!Serving()) return;
    uint64_t mask = 0;
    for (int i = 0; i < PinCount() && i < 64; ++i) {
        // The one is 64 bits wide because shifting a 32-bit one by 32 or more is undefined.
        if (Pins[static_cast<std::size_t>(i)]->IsHigh()) mask |= uint64_t{1} << i;
    }
    if (mask != LastWritten) {
        LastWritten = mask;
        const auto ch = static_cast<uint32_t>(Channel);
        const auto mode = static_cast<uint32_t>(Mode);
        const auto low = static_cast<uint32_t>(mask);
        switch (Function) {
            case 0: qlib::QAPIExtWriteDO1(Handle, ch, low, mode); break;
            case 1: qlib::QAPIExtWriteDO8(Handle, ch, low, mode); break;
            case 2: qlib::QAPIExtWriteDO16(Handle, ch, low, mode); break;
            case 3: qlib::QAPIExtWriteDO32(Handle, ch, low, mode); break;
            // With only pin index 35 high, low is 0 and the high word is 1 << 3 = 8.
            default: qlib::QAPIExtWriteDO64(Handle, ch, low, static_cast<uint32_t>(mask >> 32), mode); break;
        }
    }
    Wait();
}

TQuancom_WriteDO::TQuancom_WriteDO()
    : TQuancomInterface("QLIB - Write Digital Outputs", std::make_unique<TQuancom_DOUTPort>(), 1) {
    ApplyFunction(1);
    UpdatePorts();
}

const std::vector<std::string>& TQuancom_WriteDO::FunctionNames() const {
    static const std::vector<std::string> names{"WriteDO1", "WriteDO8", "WriteDO16", "WriteDO32", "WriteDO64"};
    return names;
}

std::string TQuancom_WriteDO::BiboName() const { return "QLIB\rWrite DO"; }

void TQuancom_WriteDO::PrepareOutputMemory() { DOutPort().LastWritten = ~DOutPort().LastWritten; }

void TQuancom_WriteDO::BuildFunctionPins(int index) {
    Port().BuildPins(QuancomDigitalPinCount(index), "DO", "DOUT", false);
}

int TQuancom_WriteDO::FunctionPinCount(int index) const { return QuancomDigitalPinCount(index); }

}  // namespace nemrix
