/*
 * Narrows the string meter driver to one device: DeviceType gives the same type for every name,
 * and the constructor selects that type before it updates the ports.
 */
#include "hardware/boards/IO_PCE_Handhelds.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TPCEInterface::TPCEInterface() {
    IsLegacy = false;
    // The base listed its own devices before this class's list was in reach.
    ListDevices(DeviceNames);
    SelectType(kPCE910Type);
    Name = "PCE";
    InputCount = 0;
    UpdatePorts();
}

uint8_t TPCEInterface::DeviceType(const std::string&) { return kPCE910Type; }

void TPCEInterface::ListDevices(std::vector<std::string>& names) { names = {"PCE-910"}; }

void TPCEInterface::getKonfigData() {
    TDMMInterface::getKonfigData();
    if (PropertyDialog) PropertyDialog->Caption = "PCE";
}

std::string TPCEInterface::BiboName() const {
    // The escapes are single Latin-1 bytes, not UTF-8; the letter t after each one ends the hex
    // digits.
    return ByLanguage("PCE\rMessger\xE4te", "PCE\rmeter", "PCE\rvum\xE8tre");
}

void RegisterPCEDriver() { RegisterClass<TPCEInterface>(); }

}  // namespace nemrix
