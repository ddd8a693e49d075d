/*
 * Packs the output pins into a bit mask and writes it to a DELIB module with the call that fits
 * the chosen width. Each port step builds the mask anew and calls the library when it differs from
 * LastMask. FunctionIndex selects the width, and the same index order runs through the names, pin
 * counts, entries and write calls, so these four lists must change together.
 */
#include "hardware/boards/io_Deditec_WriteDO.h"

#include <algorithm>

#include "hardware/boards/DLL_DEDITEC_DELIB.h"

namespace nemrix {

TDEDITEC_DOUTPort::TDEDITEC_DOUTPort() {
    Name = "DOUT";
    SetIsInput(false);
}

void TDEDITEC_DOUTPort::AddPortPin(int n) {
    AddPin("DOUT" + std::to_string(n), "DO" + std::to_string(n), 0.0L, 5.0L, false);
}

void TDEDITEC_DOUTPort::SimStart() {
    LastMask = ~LastMask;
    TIOPort::SimStart();
}

void TDEDITEC_DOUTPort::MachEsJetzt() {
    if (!Serving()) return;
    uint64_t mask = 0;
    // Bit 0 is DO1: with DO1 and DO3 high the mask is 5. The limit of 64 keeps the shift within
    // the mask's width.
    for (int i = 0; i < PinCount() && i < 64; ++i) {
        if (Pins[static_cast<std::size_t>(i)]->IsHigh()) mask |= uint64_t{1} << i;
    }
    if (mask != LastMask) {
        LastMask = mask;
        const delib::TWrite write[] = {delib::DOSet1, delib::DOSet8, delib::DOSet16, delib::DOSet32};
        // An index above 3 uses the 32-bit call. The widest function has 32 pins, so cutting the
        // mask to 32 bits loses no output.
        write[std::min<int>(FunctionIndex, 3)](Handle, static_cast<uint32_t>(Channel), static_cast<uint32_t>(mask));
    }
    WaitRequestDelay();
}

std::vector<std::string> TDEDITEC_WriteDO::OwnEntries() const {
    const char* write[] = {"DapiDOSet1", "DapiDOSet8", "DapiDOSet16", "DapiDOSet32"};
    return {write[std::min<int>(FunctionIndex, 3)]};
}

TDEDITEC_WriteDO::TDEDITEC_WriteDO() : TDEDITECInterface("DELIB - DapiDOSet", "DELIB\rDigital Out") {
    FinishPort(std::make_unique<TDEDITEC_DOUTPort>(), 1);
}

const std::vector<std::string>& TDEDITEC_WriteDO::Functions() const {
    static const std::vector<std::string> functions = {"DapiDOSet1", "DapiDOSet8", "DapiDOSet16", "DapiDOSet32"};
    return functions;
}

int TDEDITEC_WriteDO::FunctionPinCount(int index) const {
    static const int counts[] = {1, 8, 16, 32};
    // An index outside the list takes the nearest end: -1 gives 1 pin, 9 gives 32.
    return counts[std::clamp(index, 0, 3)];
}

void TDEDITEC_WriteDO::getKonfigData() {
    TDEDITECInterface::getKonfigData();
    AddRows({"DEDITEC DELIB API", true, false, false, 110});
}

}  // namespace nemrix
