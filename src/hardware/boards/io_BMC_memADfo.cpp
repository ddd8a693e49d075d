/*
 * Assembles the meM-ADfo board from relays, opto inputs and two analog ports on the base shared
 * with the meM-ADDA. The relays inherit the write-on-change step and only choose port 2; the opto
 * inputs are read from port 1 on each step.
 */
#include "hardware/boards/io_BMC_memADfo.h"

#include "core/text/Translator.h"

namespace nemrix {

TBMCMEMADFO_Relais::TBMCMEMADFO_Relais() : TBMCMemWordOutPort(2) {
    Name = ByLanguage("Relais", "Relays", "Relais");
    AddNumberedPins(ByLanguage("Relais ", "Relay ", "Relais "), "R", 8, 1, 0.0L, 5.0L);
    SetIsInput(false);
}

TBMCMEMADFO_Opto::TBMCMEMADFO_Opto() {
    Name = ByLanguage("Optoeing\xE4nge", "Opto inputs", "Entr\xE9" "es opto");
    AddNumberedPins("Opto IN", "D", 8, 1, 0.0L, 5.0L);
    SetIsInput(true);
}

void TBMCMEMADFO_Opto::MachEsJetzt() {
    SetPinsFromWord(static_cast<uint16_t>(Get(MemAnalogDispId::PortIn, {Int16Arg(1)}).toInt()));
}

TBMCMEMADFO::TBMCMEMADFO() : TBMCMemBoard(kMemAdfoClassId, "meM-ADfo-", "BMC\rmeM-ADfo", "BMC meM-ADfo") {
    Name = "BMC meM-ADfo";
    // All four ports are added before FinishPorts, which hands them the control.
    SubPorts.push_back(std::make_unique<TBMCMEMADFO_Relais>());
    SubPorts.push_back(std::make_unique<TBMCMEMADFO_Opto>());
    SubPorts.push_back(std::make_unique<TBMCMEMADFO_AIN>());
    SubPorts.push_back(std::make_unique<TBMCMEMADFO_AOUT>());
    FinishPorts();
}

void RegisterMemADfoDriver() { RegisterClass<TBMCMEMADFO>(); }

}  // namespace nemrix
