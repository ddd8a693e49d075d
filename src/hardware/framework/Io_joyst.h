#pragma once
// TJoystick: a joystick's X, Y and Z axes (-100 .. +100, pushing forward positive) and its first
// four buttons as outputs of the component; it has no inputs. The joystick number (0 none,
// 1 the first joystick of the platform's joystick service) is kept in the base address.
//
// Whether the joystick answers is decided once per run at run start: a missing one disables both
// ports for the run, silently. Each port queries the device on its own, at most every 25 ms of the
// 32-bit tick counter, and the pins hold their values in between.
//
// Also here, for every joystick driver: the poll interval and the list of the joysticks that
// answer, which the hardware overview offers too.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

namespace platform {
struct JoystickState;
}

inline constexpr uint32_t kJoystickPollMs = 25;

// "Joystick #1" ... for every joystick that answers a query, in device order.
std::vector<std::string> AnsweringJoystickNames();
// The "Joystick" choice of property pages: "Kein" in the current language, then the answering
// joysticks.
std::vector<std::string> JoystickChoices();
// Whether joystick number (1-based) can serve a run: present and answering.
bool JoystickUsable(int number);
// True (and last := now) when kJoystickPollMs have passed since last; a tick counter that went
// back (wrapped) restarts the interval.
bool JoystickPollDue(uint32_t& last);

// The run state of a joystick port: disabled for the run, time of the last query.
class TJoystickPoll {
public:
    void Start(int number);
    // The state to show, when this step queries the device and it answers.
    bool Poll(int number, platform::JoystickState& state);
    bool Disabled() const { return disabled_; }

private:
    bool disabled_ = true;
    uint32_t lastRead_ = 0;
};

class TJoystickAInPort : public TAInPort {
    NEMRIX_CLASS(TJoystickAInPort, TAInPort)

public:
    TJoystickAInPort();
    void SimStart() override;
    void MachEsJetzt() override;
    TJoystickPoll Poll;
};

class TJoystickDInPort : public TDInPort {
    NEMRIX_CLASS(TJoystickDInPort, TDInPort)

public:
    TJoystickDInPort();
    void SimStart() override;
    void MachEsJetzt() override;
    TJoystickPoll Poll;
};

class TJoystick : public TIOInterface {
    NEMRIX_CLASS(TJoystick, TIOInterface)

public:
    static constexpr int kHelpContext = 18775;
    static constexpr int kRowWidth = 130;

    TJoystick();

    TJoystickAInPort& AxesPort() const { return static_cast<TJoystickAInPort&>(*SubPorts[0]); }
    TJoystickDInPort& ButtonPort() const { return static_cast<TJoystickDInPort&>(*SubPorts[1]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    std::vector<std::string> JoystickList;  // the dialog's choice, made at the first edit
};

// Shared by the joystick drivers: the "Joystick" row over the list (made when missing) bound to
// the selected-board field, its choice, and the settings key "Joystick#".
void AddJoystickRow(TIOInterface& driver, std::vector<std::string>& list);
// Joystick number := the entry chosen in the row (left as shown, it stays); the ports get it.
void ApplyJoystickChoice(TIOInterface& driver);
void WriteJoystickSettings(const TIOInterface& driver, TIniFile& ini, const std::string& section);
void ReadJoystickSettings(TIOInterface& driver, TIniFile& ini, const std::string& section);

// Registers the joystick driver and installs the joystick list of the hardware overview.
void RegisterJoystickInterface();

}  // namespace nemrix
