#pragma once
// The device names the hardware overview offers for the connections that choose a device: the
// MIDI input and output devices and the joysticks that answer, each list in device order and
// without the leading "none" entry. The MIDI and joystick drivers install their queries; until
// then every list is empty (the overview offers "Kein" only).
#include <functional>
#include <string>
#include <vector>

namespace nemrix {

struct THardwareDeviceLists {
    std::function<std::vector<std::string>()> MidiInputs;
    std::function<std::vector<std::string>()> MidiOutputs;
    std::function<std::vector<std::string>()> Joysticks;  // "Joystick #1" ...
};

void SetHardwareDeviceLists(THardwareDeviceLists lists);
const THardwareDeviceLists& HardwareDeviceLists();

// The lists as asked now (empty where no query is installed).
std::vector<std::string> MidiInputDeviceNames();
std::vector<std::string> MidiOutputDeviceNames();
std::vector<std::string> JoystickNames();

}  // namespace nemrix
