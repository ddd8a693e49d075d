#pragma once
// THT_USB_8841: the HYGROSENS board with 8 digital outputs, 8 digital inputs, 4 A/D inputs and one
// D/A output through "USB8IOADD.DLL" (type code $400). Its converter is an I2C chip at address $90
// with the control byte of a PCF8591: output enable $40 + channel advance $04 + the input mode
// ($00 four single-ended inputs, $10 three differential, $20 two single-ended and one
// differential, $30 two differential). Every board step serves the four ports, each at most every
// 100 ms: the digital ports as on the relay board (one PB_ReadByte), the A/D inputs as one
// I2C_ReadBlock of pins + 1 bytes (the first byte is the previous conversion and skipped; a
// differential byte b reads as the two's complement (b - 128) and $FF on the pin's raw scale), the
// D/A output as an I2C_WriteBlock of the control byte and the output's raw value.
//
// Record: the driver record, then the mode as an Integer (0 .. 3).
#include <array>

#include "hardware/modules/HygroSensUsbCommon.h"

namespace nemrix {

class TComboPropEditor;

constexpr int kHygroSensAdModes = 4;
// The control byte of each input mode.
constexpr std::array<uint8_t, kHygroSensAdModes> kHygroSensAdControl = {0x44, 0x54, 0x64, 0x74};

class THT_USB_8841_AInPort : public THygroSensUsbPort {
    NEMRIX_CLASS(THT_USB_8841_AInPort, THygroSensUsbPort)
public:
    // At most four inputs take part in one reading.
    static constexpr int kMaxInputs = 4;

    THT_USB_8841_AInPort();
    // The pins of an input mode (0 .. 3); a differential pin carries option byte 1 = 1.
    void BuildPins(int mode);
    void MachEsJetzt() override;

    uint8_t ControlByte = kHygroSensAdControl[0];  // set at run start from the mode
};

class THT_USB_8841_AOutPort : public THygroSensUsbPort {
    NEMRIX_CLASS(THT_USB_8841_AOutPort, THygroSensUsbPort)
public:
    THT_USB_8841_AOutPort();
    void MachEsJetzt() override;

    uint8_t ControlByte = kHygroSensAdControl[0];
};

class THT_USB_8841 : public THygroSensUsbBoard {
    NEMRIX_CLASS(THT_USB_8841, THygroSensUsbBoard)

public:
    THT_USB_8841();

    THygroSensByteOutPort& Outputs() const { return static_cast<THygroSensByteOutPort&>(*SubPorts[0]); }
    THygroSensByteInPort& Inputs() const { return static_cast<THygroSensByteInPort&>(*SubPorts[1]); }
    THT_USB_8841_AInPort& AnalogInputs() const { return static_cast<THT_USB_8841_AInPort&>(*SubPorts[2]); }
    THT_USB_8841_AOutPort& AnalogOutput() const { return static_cast<THT_USB_8841_AOutPort&>(*SubPorts[3]); }

    int32_t Mode = 0;  // input mode 0 .. 3, bound to the row "Modus"

    // The row "Modus": a choice rebuilds the analogue input pins at once.
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // A mode outside 0 .. 3 is a damaged record.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // Also: both converter ports take the control byte of the mode.
    void SimStart() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    // The row's items.
    static const std::vector<std::string>& ModeNames();

private:
    // The analogue input pins for a mode and the flat table after them.
    void RebuildInputs(int mode);
    int32_t pinsMode_ = 0;  // the mode the analogue input pins were built for
};

void RegisterHygroSensUsb8841();

}  // namespace nemrix
