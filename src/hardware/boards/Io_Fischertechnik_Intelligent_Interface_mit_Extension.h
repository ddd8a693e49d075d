#pragma once
// TFT_IntelligentExtension: the Intelligent Interface with the Extension module 16554: four more
// motors M5..M8 and inputs E9..E16. The command byte alternates $CA and $C6 ($CA first) and goes
// out with the interface's and the Extension's motor bytes; a reply is four bytes (interface
// inputs, Extension inputs, analog high and low), read only once at least five wait, so the
// inputs lag one reply. Ports: motors, inputs, Extension inputs, Extension motors, analog.
#include "hardware/boards/io_Fischertechnik_Intelligent_Interface.h"

namespace nemrix {

class TFT_IntelligentExtensionDOutPort : public TFT_IntelligentDOutPort {
    NEMRIX_CLASS(TFT_IntelligentExtensionDOutPort, TFT_IntelligentDOutPort)

public:
    TFT_IntelligentExtensionDOutPort();

    uint8_t InterfaceMotors = 0;  // filled before every send

    // Toggles the command byte, then sends it with both motor bytes.
    void MachEsJetzt() override;
};

class TFT_IntelligentExtensionDInPort : public TFT_IntelligentDInPort {
    NEMRIX_CLASS(TFT_IntelligentExtensionDInPort, TFT_IntelligentDInPort)

public:
    TFT_IntelligentExtensionDInPort();

    uint8_t InterfaceInputs = 0;  // the first byte of the last reply
};

class TFT_IntelligentExtension : public TFT_Intelligent {
    NEMRIX_CLASS(TFT_IntelligentExtension, TFT_Intelligent)

public:
    TFT_IntelligentExtension();

    TFT_IntelligentExtensionDOutPort& ExtensionMotors() const { return *extensionMotors_; }
    TFT_IntelligentExtensionDInPort& ExtensionInputs() const { return *extensionInputs_; }

    std::string Praefix() const override { return "FTIE"; }
    std::string BiboName() const override { return "fischertechnik\r30402 + 16554"; }
    std::string Beschriftung() const override { return "fischertechnik 30402 + 16554"; }
    void MachEsJetzt() override;

private:
    TFT_IntelligentExtensionDOutPort* extensionMotors_ = nullptr;
    TFT_IntelligentExtensionDInPort* extensionInputs_ = nullptr;
};

// Registers both Intelligent Interface drivers.
void RegisterFischertechnikIntelligentDrivers();

}  // namespace nemrix
