/*
 * Reads one analog input through QLIB at each served step and puts the unscaled number on the
 * single pin.
 */
#include "hardware/boards/io_Quancom_ReadAD.h"

#include "hardware/boards/QLIB.h"

namespace nemrix {

TQuancom_ADPort::TQuancom_ADPort() { Name = "AD"; }

void TQuancom_ADPort::MachEsJetzt() {
    if (!Serving()) return;
    const int32_t reading = qlib::QAPIExtReadAD(Handle, static_cast<uint32_t>(Channel), static_cast<uint32_t>(Mode));
    if (!Pins.empty()) Pins[0]->SetValue(static_cast<long double>(reading));
    Wait();
}

TQuancom_ReadAD::TQuancom_ReadAD()
    : TQuancomInterface("QLIB - Read Analogue Input", std::make_unique<TQuancom_ADPort>(), 0) {
    // Called here and not in the base constructor, where BuildFunctionPins is still pure virtual
    // and this class's version cannot be reached yet.
    ApplyFunction(0);
    UpdatePorts();
}

const std::vector<std::string>& TQuancom_ReadAD::FunctionNames() const {
    static const std::vector<std::string> names{"ReadAD"};
    return names;
}

std::string TQuancom_ReadAD::BiboName() const { return "QLIB\rRead AD"; }

void TQuancom_ReadAD::BuildFunctionPins(int) { Port().BuildPins(1, "AD", "AD", true, false); }

}  // namespace nemrix
