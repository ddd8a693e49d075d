/*
 * Writes one analog output pin to a DELIB channel through the library call that FunctionIndex
 * selects. StartModule sends the chosen range mode once the module is open; each port step then
 * reads the pin and calls the library when the value differs from the last one sent. The volt and
 * milliampere functions remember that value in the pin's ScratchValue, the code functions in
 * LastCode and CodeWritten, and SimStart resets both.
 */
#include "hardware/boards/io_Deditec_WriteDA.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hardware/boards/DLL_DEDITEC_DELIB.h"

namespace nemrix {

namespace {
enum : uint8_t { kDASet = 0, kDASetVolt = 1, kDASetmA = 2, kDASetMode = 3 };
}

TDEDITEC_DAPort::TDEDITEC_DAPort() {
    Name = "DA";
    SetIsInput(false);
}

void TDEDITEC_DAPort::AddPortPin(int) { AddPin("DA", "DA", 0.0L, 5.0L, false); }

void TDEDITEC_DAPort::SimStart() {
    CodeWritten = false;
    // No value equals this: the first step writes.
    for (auto& pin : Pins) pin->ScratchValue = std::numeric_limits<long double>::quiet_NaN();
    TIOPort::SimStart();
}

void TDEDITEC_DAPort::MachEsJetzt() {
    if (!Serving() || Pins.empty()) return;
    TPin& pin = *Pins[0];
    const uint32_t channel = static_cast<uint32_t>(Channel);
    if (FunctionIndex == kDASetVolt || FunctionIndex == kDASetmA) {
        long double value = pin.GetValue();
        // Not a number is replaced first, since clamping would let it through. The wide limit on
        // the next line keeps the conversion to float within that type's range.
        if (std::isnan(value)) value = 0.0L;
        float v = static_cast<float>(std::clamp(value, -1e13L, 1e13L));
        float low = 0.0f;
        float high = 0.0f;
        DelibRangeClamp(RangeIndex, low, high);
        v = std::clamp(v, low, high);
        // The comparison uses the value after clamping: with a range of 0 .. 10, a pin going from
        // 12 to 15 stays at 10 and causes no second write.
        if (static_cast<long double>(v) != pin.ScratchValue) {
            (FunctionIndex == kDASetVolt ? delib::DASetVolt : delib::DASetmA)(Handle, channel, v);
            pin.ScratchValue = v;
        }
    } else {
        const int32_t code = pin.GetRoundedValue();
        // Any 32-bit number can be a valid code, so no value of LastCode could mean "nothing sent
        // yet"; the separate flag does.
        if (!CodeWritten || code != LastCode) {
            (FunctionIndex == kDASetMode ? delib::DASetMode : delib::DASet)(Handle, channel,
                                                                             static_cast<uint32_t>(code));
            LastCode = code;
            CodeWritten = true;
        }
    }
    WaitRequestDelay();
}

std::vector<std::string> TDEDITEC_WriteDA::OwnEntries() const {
    const char* write[] = {"DapiDASet", "DapiDASetVolt", "DapiDASetmA", "DapiDASetMode"};
    // DASetMode is listed whatever the function is, because StartModule calls it in each case.
    return {"DapiDASetMode", write[std::min<int>(FunctionIndex, kDASetMode)]};
}

TDEDITEC_WriteDA::TDEDITEC_WriteDA() : TDEDITECInterface("DELIB - Analog Out", "DELIB\rAnalog Out") {
    withRange_ = true;
    FinishPort(std::make_unique<TDEDITEC_DAPort>(), kDASet);
}

const std::vector<std::string>& TDEDITEC_WriteDA::Functions() const {
    static const std::vector<std::string> functions = {"DASet", "DASetVolt", "DASetmA", "DASetMode"};
    return functions;
}

void TDEDITEC_WriteDA::getKonfigData() {
    TDEDITECInterface::getKonfigData();
    AddRows({"DEDITEC DELIB", true, true, false, 110});
}

void TDEDITEC_WriteDA::StartModule() {
    delib::DASetMode(Handle, static_cast<uint32_t>(Port().Channel), DelibRangeModeCode(Port().RangeIndex));
}

}  // namespace nemrix
