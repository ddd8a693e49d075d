/*
 * Exchanges motor and input bytes with the fischertechnik interface and its Extension over a
 * serial line. The driver's step hands the interface's motor byte to the Extension's motor port,
 * which sends both in one command, and then spreads a waiting reply over the input ports and the
 * analog value.
 */
#include "hardware/boards/Io_Fischertechnik_Intelligent_Interface_mit_Extension.h"

#include <utility>

#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

TFT_IntelligentExtensionDOutPort::TFT_IntelligentExtensionDOutPort() {
    Command = 0xC6;
    NameMotors(5, ByLanguage("Motorausg\xE4nge (Extension)", "Motor outputs (Extension)", "Sorties moteurs (Extension)"),
               "Moteur ");
}

void TFT_IntelligentExtensionDOutPort::MachEsJetzt() {
    // Toggled before sending: the constructor's 0xC6 makes 0xCA the first command.
    Command = Command == 0xC6 ? 0xCA : 0xC6;
    if (Comm) SendBytes(*Comm, {Command, InterfaceMotors, MotorByte()});
}

TFT_IntelligentExtensionDInPort::TFT_IntelligentExtensionDInPort() {
    NameInputs(9, ByLanguage("Digitaleing\xE4nge (Extension)", "Digital inputs (Extension)",
                             "Entr\xE9" "es digitales (Extension)"));
}

TFT_IntelligentExtension::TFT_IntelligentExtension() {
    Name = "ft-Interface + Extension";
    auto motors = std::make_unique<TFT_IntelligentExtensionDOutPort>();
    auto inputs = std::make_unique<TFT_IntelligentExtensionDInPort>();
    // The plain pointers are taken before the moves; SubPorts owns the ports from then on.
    extensionMotors_ = motors.get();
    extensionInputs_ = inputs.get();
    SubPorts.push_back(std::move(motors));
    SubPorts.push_back(std::move(inputs));
    // The Extension's ports come between the interface's inputs and the analog port.
    std::swap(SubPorts[2], SubPorts[4]);
    // Built after the swap, so the pin table follows the final port order.
    BuildPinTable();
    UpdatePorts();
}

void TFT_IntelligentExtension::MachEsJetzt() {
    if (!ExchangeDue()) return;
    TCate& comm = *motors_->Comm;
    // A new command goes out only once the last has left the queue, so commands do not pile up on
    // a slow line.
    if (comm.OutQueCount() == 0) {
        extensionMotors_->InterfaceMotors = motors_->MotorByte();
        extensionMotors_->MachEsJetzt();
    }
    // A reply is four bytes; it is taken once a fifth waits behind it.
    if (comm.InQueCount() <= 4) return;
    uint8_t reply[4] = {};
    if (comm.Read(reply, 4) != 4) return;
    extensionInputs_->SetPinsFromWord(reply[1]);
    extensionInputs_->InterfaceInputs = reply[0];
    inputs_->SetPinsFromWord(reply[0]);
    // High byte first: bytes 1 and 44 give 300.
    inputs_->RawAnalog = static_cast<uint16_t>(reply[2] * 256 + reply[3]);
    extensionInputs_->RawAnalog = inputs_->RawAnalog;
    TakeAnalog(inputs_->RawAnalog, extensionMotors_->Command);
}

void RegisterFischertechnikIntelligentDrivers() {
    RegisterClass<TFT_Intelligent>();
    RegisterClass<TFT_IntelligentExtension>();
}

}  // namespace nemrix
