/*
 * Runs a K8000 board at a freely entered port address, with the card number kept in a pin option
 * that CardSetting reaches and UpdatePorts copies into the ports.
 */
#include "hardware/boards/io_Velleman_K8000_new.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_Velleman_K8D.h"
#include "hardware/framework/DRV_NT40.h"

namespace nemrix {

TK8000N::TK8000N() {
    BaseAddress = 0x378;
    UpdatePorts();
}

int32_t& TK8000N::CardSetting() {
    TIOPort& inputs = DInPort();
    // Without pins the card falls back to a member, so callers get a valid reference, but the
    // value then stays out of the pin records.
    if (inputs.Pins.empty()) return spareCard_;
    return inputs.Pins[0]->Options[kCardOption];
}

int32_t TK8000N::CardSetting() const { return const_cast<TK8000N*>(this)->CardSetting(); }

void TK8000N::UpdatePorts() {
    for (auto& port : SubPorts) static_cast<TK8000Port&>(*port).Card = CardNumber();
    TIOInterface::UpdatePorts();
}

uint32_t TK8000N::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 3, true);
}

void TK8000N::SelectPrinterPort() { k8d::SetI2CprinterPortAddress(BaseAddress); }

void TK8000N::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    ConfigPage().AddEditRow(Translate("Adresse") + " [hex]", BaseAddressText, 4, 50);
    ConfigPage().AddComboRow(Translate("Karte"), CardSetting(), CardList(), 140);
}

void TK8000N::ApplyConfig() {
    TIOInterface::ApplyConfig();
    // Only the address needs converting, as the card row edits CardSetting directly.
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
}

}  // namespace nemrix
