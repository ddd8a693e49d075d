/*
 * Reads a joystick and spreads its state over three input ports: axes, hat and buttons. Each port
 * owns its Poll object, which SimStart arms with the port's BaseAddress; the run step then asks it
 * for a fresh state and leaves the pins untouched when there is none. The component around them
 * builds the ports and passes the joystick choice between the dialog, the settings and the base
 * address.
 */
#include "hardware/modules/GamePad.h"

#include "core/text/Translator.h"
#include "platform/Joystick.h"

namespace nemrix {

namespace {

// Skips a pin number the port does not have, so a shortened pin list is not indexed past its end.
void SetIfPin(TIOPort& port, int index, long double value) {
    if (port.IsPinIndex(index)) port.Pins[static_cast<std::size_t>(index)]->SetValue(value);
}

}  // namespace

TGamePadAchsenPort::TGamePadAchsenPort() {
    ClearPinList();
    Name = Translate("Achsen");
    for (const char* axis : {"X", "Y", "Z", "U", "V", "R"}) AddPin(axis, axis, -100.0L, 100.0L, true).RawMax = 65535;
    SetIsInput(true);
}

void TGamePadAchsenPort::SimStart() {
    TAInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TGamePadAchsenPort::MachEsJetzt() {
    platform::JoystickState state;
    if (!Poll.Poll(BaseAddress, state)) return;
    // Pins X Y Z U V R; the service's axes are X Y Z R U V.
    static constexpr std::size_t kAxisOfPin[6] = {0, 1, 2, 4, 5, 3};
    // The axes are reordered through the table: pin 3 (U) takes service axis 4, and pin 5 (R)
    // takes axis 3.
    for (int i = 0; i < 6 && IsPinIndex(i); ++i) {
        Pins[static_cast<std::size_t>(i)]->SetRawValue(static_cast<uint16_t>(state.axes[kAxisOfPin[i]] & 0xFFFF));
        // Has to follow SetRawValue, since it negates the value just stored there.
        if (i == 1) Pins[1]->SetValue(-Pins[1]->Value);  // pushing forward reads positive
    }
}

TGamePadSteuerPort::TGamePadSteuerPort() {
    ClearPinList();
    Name = ByLanguage("Steuerkreuz", "Point of view", "Position");
    AddPin(Translate("Links"), "PL", 0.0L, 5.0L, false);
    AddPin(Translate("Rechts"), "PR", 0.0L, 5.0L, false);
    AddPin(Translate("Auf"), "PU", 0.0L, 5.0L, false);
    AddPin(Translate("Ab"), "PD", 0.0L, 5.0L, false);
    AddPin("Point of view", "POV", 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TGamePadSteuerPort::SimStart() {
    TDInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TGamePadSteuerPort::MachEsJetzt() {
    platform::JoystickState state;
    if (!Poll.Poll(BaseAddress, state)) return;
    const uint32_t pov = state.pov;
    // The hat angle comes in hundredths of a degree and is compared exactly. A diagonal such as
    // 4500 therefore leaves the four direction pins low, while the angle pin reads 45.
    SetIfPin(*this, 0, pov == 27000 ? TPin::kHigh : TPin::kLow);
    SetIfPin(*this, 1, pov == 9000 ? TPin::kHigh : TPin::kLow);
    SetIfPin(*this, 2, pov == 0 ? TPin::kHigh : TPin::kLow);
    SetIfPin(*this, 3, pov == 18000 ? TPin::kHigh : TPin::kLow);
    SetIfPin(*this, 4, static_cast<long double>(pov) / 100.0L);
}

TGamePadButtonPort::TGamePadButtonPort() {
    ClearPinList();
    Name = Translate("Kn\xF6pfe");
    AddPin(Translate("Kn\xF6pfe"), "BTN", 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TGamePadButtonPort::SimStart() {
    TDInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TGamePadButtonPort::MachEsJetzt() {
    platform::JoystickState state;
    if (!Poll.Poll(BaseAddress, state)) return;
    // The whole mask goes out as one number: bits 0 and 2 set give 5.
    SetIfPin(*this, 0, static_cast<long double>(state.buttons));
}

TGamePad::TGamePad() {
    Name = "GamePad";
    HelpContext = kHelpContext;
    // The order is fixed, because AxesPort, PovPort and ButtonPort cast SubPorts 0, 1 and 2 to
    // these types without a check.
    SubPorts.push_back(std::make_unique<TGamePadAchsenPort>());
    SubPorts.push_back(std::make_unique<TGamePadSteuerPort>());
    SubPorts.push_back(std::make_unique<TGamePadButtonPort>());
    BuildPinTable();
    InputCount = 0;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TGamePad::Praefix() const { return "JS"; }
std::string TGamePad::BiboName() const { return "GamePad"; }
std::string TGamePad::Beschriftung() const { return "GamePad"; }

void TGamePad::getKonfigData() {
    TIOInterface::getKonfigData();
    AddJoystickRow(*this, JoystickList);
}

void TGamePad::ApplyConfig() {
    // Takes the dialog's choice over before the base class applies its part of the configuration.
    ApplyJoystickChoice(*this);
    TIOInterface::ApplyConfig();
}

// Neither function calls the TIOInterface version; the joystick helpers do the saving and reading
// here.
void TGamePad::WriteSettings(TIniFile& ini, const std::string& section) { WriteJoystickSettings(*this, ini, section); }
void TGamePad::ReadSettings(TIniFile& ini, const std::string& section) { ReadJoystickSettings(*this, ini, section); }

void RegisterGamePad() { RegisterClass<TGamePad>(); }

}  // namespace nemrix
