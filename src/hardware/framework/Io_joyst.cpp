/*
 * Reads a joystick into pins and lets the user pick which one. The chosen number travels from the
 * property page or the settings file into the driver's BaseAddress, and UpdatePorts hands it on to
 * the axis and button ports. At run start each port checks through its own TJoystickPoll whether
 * that joystick answers. During the run each step asks the poll for a state and writes pins when
 * it gets one. The free functions take a TIOInterface, so other joystick drivers can use the same
 * row, choice and settings key.
 */
#include "hardware/framework/Io_joyst.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/framework/HardwareDevices.h"
#include "platform/Clock.h"
#include "platform/Joystick.h"

namespace nemrix {

namespace {
constexpr int kHighestJoystick = platform::kMaxJoysticks;

// The joystick number a base address keeps: any it can hold (one this machine cannot reach as
// well; the ports then stay idle), else 0.
uint16_t JoystickNumber(int32_t number) { return static_cast<uint16_t>(number >= 0 && number <= 0xFFFF ? number : 0); }
}  // namespace

std::vector<std::string> AnsweringJoystickNames() {
    platform::Joysticks& joysticks = platform::GetJoysticks();
    const int count = joysticks.DeviceCount();
    std::vector<std::string> names;
    // DeviceCount can include slots without a responding device, so each index is queried before
    // it is named. Indexes start at 0 and labels at 1: index 0 becomes "Joystick #1".
    for (int index = 0; index < count && index < kHighestJoystick; ++index) {
        platform::JoystickState state;
        if (joysticks.Query(index, state)) names.push_back("Joystick #" + std::to_string(index + 1));
    }
    return names;
}

std::vector<std::string> JoystickChoices() {
    std::vector<std::string> list{Translate("Kein")};
    for (std::string& name : AnsweringJoystickNames()) list.push_back(std::move(name));
    return list;
}

bool JoystickUsable(int number) {
    platform::Joysticks& joysticks = platform::GetJoysticks();
    // Number 0 means no joystick and is refused here, so the query below never gets index -1.
    if (number <= 0 || number > joysticks.DeviceCount()) return false;
    platform::JoystickState state;
    return joysticks.Query(number - 1, state);
}

// The stored time moves only when the interval has passed. With last = 1000, a call at 1024
// returns false and leaves it, and a call at 1025 returns true and sets it to 1025. After a wrap
// from 4294967290 to 5, last becomes 5 and the next query is due at 30.
bool JoystickPollDue(uint32_t& last) {
    const uint32_t now = platform::GetClock().TickCount();
    if (now < last) last = now;
    if (now - last < kJoystickPollMs) return false;
    last = now;
    return true;
}

// Taking the current tick as the last read puts the first query at least 25 ms after the start.
// Until then the pins keep what they held.
void TJoystickPoll::Start(int number) {
    disabled_ = !JoystickUsable(number);
    lastRead_ = platform::GetClock().TickCount();
}

bool TJoystickPoll::Poll(int number, platform::JoystickState& state) {
    // The disabled test comes first, so a missing joystick costs no clock read or query. The
    // interval restarts before the query, so a failed one is retried after 25 ms and not on the
    // next step.
    if (disabled_ || !JoystickPollDue(lastRead_)) return false;
    return platform::GetJoysticks().Query(number - 1, state);
}

// ===================================================================================== ports

TJoystickAInPort::TJoystickAInPort() {
    ClearPinList();
    Name = ByLanguage("Joystick-Achsen", "Joystick axes", "Axes joystick");
    // RawMax 65535 matches the 16-bit raw value that MachEsJetzt passes in. The pin order X, Y, Z
    // must follow the order of state.axes, because both use the same index.
    AddPin(ByLanguage("X-Achse", "x-axis", "Axe-x"), "X", -100.0L, 100.0L, true).RawMax = 65535;
    AddPin(ByLanguage("Y-Achse", "y-axis", "Axe-y"), "Y", -100.0L, 100.0L, true).RawMax = 65535;
    AddPin(ByLanguage("Z-Achse", "z-axis", "Axe-Z"), "Z", -100.0L, 100.0L, true).RawMax = 65535;
    SetIsInput(true);
}

void TJoystickAInPort::SimStart() {
    TAInPort::SimStart();
    // The number is taken from BaseAddress, so UpdatePorts must have delivered it before the run
    // starts.
    Poll.Start(BaseAddress);
}

void TJoystickAInPort::MachEsJetzt() {
    platform::JoystickState state;
    if (!Poll.Poll(BaseAddress, state)) return;
    for (int i = 0; i < 3 && IsPinIndex(i); ++i) {
        Pins[static_cast<std::size_t>(i)]->SetRawValue(static_cast<uint16_t>(state.axes[static_cast<std::size_t>(i)]));
    }
    // The sign is turned only after a fresh raw value was set above. Without the early return,
    // steps between two queries would flip the held value back and forth. The range is symmetric,
    // so the negated value stays inside it.
    if (IsPinIndex(1)) Pins[1]->SetValue(-Pins[1]->Value);  // pushing forward reads positive
}

TJoystickDInPort::TJoystickDInPort() {
    ClearPinList();
    Name = ByLanguage("Joystick-Buttons", "Joystick buttons", "Boutons joystick");
    for (int n = 0; n < 4; ++n) {
        AddPin("Button " + std::to_string(n + 1), "B" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(true);
}

void TJoystickDInPort::SimStart() {
    TDInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TJoystickDInPort::MachEsJetzt() {
    platform::JoystickState state;
    if (!Poll.Poll(BaseAddress, state)) return;
    for (int i = 0; i < 4 && IsPinIndex(i); ++i) {
        // Bit i of the button mask drives pin i: a mask of 5 sets pins 0 and 2 high and pins 1 and
        // 3 low.
        Pins[static_cast<std::size_t>(i)]->SetValue(state.buttons & (1u << i) ? TPin::kHigh : TPin::kLow);
    }
}

// ===================================================================================== driver

TJoystick::TJoystick() {
    Name = ByLanguage("Joystick-Interface", "Joystick interface", "Interface joystick");
    HelpContext = kHelpContext;
    // AxesPort and ButtonPort cast SubPorts[0] and SubPorts[1] without a check, so this order must
    // stay.
    SubPorts.push_back(std::make_unique<TJoystickAInPort>());
    SubPorts.push_back(std::make_unique<TJoystickDInPort>());
    BuildPinTable();
    InputCount = 0;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TJoystick::Praefix() const { return "JS"; }
std::string TJoystick::BiboName() const { return "Joystick"; }
std::string TJoystick::Beschriftung() const { return "Joystick"; }

void AddJoystickRow(TIOInterface& driver, std::vector<std::string>& list) {
    // The list is built once per driver and then kept, since it holds at least the "Kein" entry.
    // Joysticks connected later do not appear in it.
    if (list.empty()) list = JoystickChoices();
    driver.ShowPortsInPinEditor();
    // A joystick this machine does not have shows by its number.
    driver.ConfigPage().AddDeviceRow("Joystick", driver.SelectedBoard, list, TJoystick::kRowWidth, "Joystick");
}

void WriteJoystickSettings(const TIOInterface& driver, TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", driver.Name);
    ini.WriteInteger(section, "Joystick#", driver.BaseAddress);
}

void ReadJoystickSettings(TIOInterface& driver, TIniFile& ini, const std::string& section) {
    const int32_t number = ini.ReadInteger(section, "Joystick#", 0);
    // A missing key reads as 0, no joystick. A number outside 0 to 65535, such as 70000 or -1,
    // becomes 0 too.
    driver.BaseAddress = JoystickNumber(number);
    driver.UpdatePorts();
}

void TJoystick::getKonfigData() {
    TIOInterface::getKonfigData();
    AddJoystickRow(*this, JoystickList);
}

void ApplyJoystickChoice(TIOInterface& driver) {
    const int32_t chosen = driver.SelectedBoard;
    driver.BaseAddress = JoystickNumber(chosen);
    driver.UpdatePorts();
}

void TJoystick::ApplyConfig() {
    ApplyJoystickChoice(*this);
    TIOInterface::ApplyConfig();
}

void TJoystick::WriteSettings(TIniFile& ini, const std::string& section) { WriteJoystickSettings(*this, ini, section); }
void TJoystick::ReadSettings(TIniFile& ini, const std::string& section) { ReadJoystickSettings(*this, ini, section); }

void RegisterJoystickInterface() {
    RegisterClass<TJoystick>();
    // The current lists are copied, one entry is replaced and the whole is set back, so entries
    // installed by other drivers survive. The function itself is stored, not its result, so
    // joysticks are looked up when it is called.
    THardwareDeviceLists lists = HardwareDeviceLists();
    lists.Joysticks = AnsweringJoystickNames;
    SetHardwareDeviceLists(std::move(lists));
}

}  // namespace nemrix
