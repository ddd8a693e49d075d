/*
 * Reads one analog channel through DELIB into a single pin. The base class opens the module, then
 * calls StartModule to set the channel's range mode. During the run the base hands turns to the
 * port, which picks the read call by FunctionIndex.
 */
#include "hardware/boards/io_Deditec_ReadAD.h"

#include "hardware/boards/DLL_DEDITEC_DELIB.h"

namespace nemrix {

TDEDITEC_ADPort::TDEDITEC_ADPort() {
    Name = "AD";
    SetIsInput(true);
}

void TDEDITEC_ADPort::AddPortPin(int) { AddPin("AD", "AD", 0.0L, 5.0L, false); }

void TDEDITEC_ADPort::MachEsJetzt() {
    if (!Serving() || Pins.empty()) return;
    const uint32_t channel = static_cast<uint32_t>(Channel);
    long double reading = 0.0L;
    switch (FunctionIndex) {
        case 1: reading = delib::ADGetVolt(Handle, channel); break;
        case 2: reading = delib::ADGetmA(Handle, channel); break;
        default: reading = delib::ADGet(Handle, channel); break;
    }
    Pins[0]->SetValue(reading);
    WaitRequestDelay();
}

std::vector<std::string> TDEDITEC_ReadAD::OwnEntries() const {
    const char* read[] = {"DapiADGet", "DapiADGetVolt", "DapiADGetmA"};
    // Must name the call MachEsJetzt makes for the same index: 1 gives DapiADGetVolt, 2
    // DapiADGetmA, anything else DapiADGet.
    return {"DapiADSetMode", read[FunctionIndex == 1 || FunctionIndex == 2 ? FunctionIndex : 0]};
}

TDEDITEC_ReadAD::TDEDITEC_ReadAD() : TDEDITECInterface("DELIB - Analogue In", "DELIB\rAnalog In") {
    // Makes the base store and read the range index with the record.
    withRange_ = true;
    FinishPort(std::make_unique<TDEDITEC_ADPort>(), 0);
}

const std::vector<std::string>& TDEDITEC_ReadAD::Functions() const {
    static const std::vector<std::string> functions = {"ADGet", "ADGetVolt", "ADGetmA"};
    return functions;
}

void TDEDITEC_ReadAD::getKonfigData() {
    TDEDITECInterface::getKonfigData();
    AddRows({"DEDITEC DELIB", true, true, false, 100});
}

void TDEDITEC_ReadAD::StartModule() {
    delib::ADSetMode(Handle, static_cast<uint32_t>(Port().Channel), DelibRangeModeCode(Port().RangeIndex));
}

}  // namespace nemrix
