#pragma once
// TGamePad: one game controller with six axes (-100 .. +100; Y pushing forward positive), the
// point-of-view hat as four direction pins and its angle in degrees, and the buttons as one
// bit-mask value; every pin is an output of the component. The joystick number (0 none, 1 the
// first joystick of the platform's joystick service) is kept in the base address. Each of the
// three ports polls the device on its own, at most every 25 ms; a joystick missing at run start
// disables the ports for the run, silently.
#include <string>
#include <vector>

#include "hardware/framework/Io_joyst.h"

namespace nemrix {

class TGamePadAchsenPort : public TAInPort {
    NEMRIX_CLASS(TGamePadAchsenPort, TAInPort)

public:
    TGamePadAchsenPort();
    void SimStart() override;
    void MachEsJetzt() override;
    TJoystickPoll Poll;
};

class TGamePadSteuerPort : public TDInPort {
    NEMRIX_CLASS(TGamePadSteuerPort, TDInPort)

public:
    TGamePadSteuerPort();
    void SimStart() override;
    void MachEsJetzt() override;
    TJoystickPoll Poll;
};

class TGamePadButtonPort : public TDInPort {
    NEMRIX_CLASS(TGamePadButtonPort, TDInPort)

public:
    TGamePadButtonPort();
    void SimStart() override;
    void MachEsJetzt() override;
    TJoystickPoll Poll;
};

class TGamePad : public TIOInterface {
    NEMRIX_CLASS(TGamePad, TIOInterface)

public:
    static constexpr int kHelpContext = 18776;

    TGamePad();

    TGamePadAchsenPort& AxesPort() const { return static_cast<TGamePadAchsenPort&>(*SubPorts[0]); }
    TGamePadSteuerPort& PovPort() const { return static_cast<TGamePadSteuerPort&>(*SubPorts[1]); }
    TGamePadButtonPort& ButtonPort() const { return static_cast<TGamePadButtonPort&>(*SubPorts[2]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    std::vector<std::string> JoystickList;  // the dialog's choice, made at the first edit
};

void RegisterGamePad();

}  // namespace nemrix
