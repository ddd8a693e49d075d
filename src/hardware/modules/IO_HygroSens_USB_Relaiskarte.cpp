/*
 * Assembles the relay board from the two shared HygroSens byte ports and supplies its names; the
 * exchange itself runs in those ports.
 */
#include "hardware/modules/IO_HygroSens_USB_Relaiskarte.h"

#include "core/text/Translator.h"

namespace nemrix {

THT_USB_REL::THT_USB_REL() : THygroSensUsbBoard(USB8IO(), LoadUSB8IOLibrary) {
    Name = ByLanguage("USB-Relaiskarte", "USB relay card", "Carte relais USB");
    HelpContext = 37000;
    // Relays() and Inputs() cast by position, so the relay port stays first. Both ports share
    // InputByte, through which the relay exchange passes on its answer.
    SubPorts.push_back(std::make_unique<THygroSensByteOutPort>(
        USB8IO(), InputByte, ByLanguage("Relais", "Relays", "Relais"), ByLanguage("Relais ", "Relay ", "Relais "), "R", 1));
    SubPorts.push_back(std::make_unique<THygroSensByteInPort>(USB8IO(), InputByte, "Digital IN "));
    FinishPorts();
}

std::string THT_USB_REL::Praefix() const { return "USBREL-"; }
std::string THT_USB_REL::BiboName() const { return "HYGROSENS\rREL8HC-IN8-USB"; }
std::string THT_USB_REL::Beschriftung() const { return "REL8HC-IN8-USB"; }

void RegisterHygroSensUsbRelais() { RegisterClass<THT_USB_REL>(); }

}  // namespace nemrix
