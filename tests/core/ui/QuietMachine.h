#pragma once
// The machine as the project's tests see it, for walks over every driver class: no road to the
// ports, no browser, no sound, no USB, joystick or MIDI device; of the makers' libraries the
// stand-ins that list boards and devices (Data Translation's, Meilhaus' IDS, fischertechnik's).
#include <string>

#include "core/model/ClassRegistry.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/DLL_meIDS.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/AdaCardCommon.h"
#include "hardware/modules/ComLineCommon.h"
#include "platform/HidDevice.h"
#include "platform/Joystick.h"
#include "platform/MidiDevices.h"
#include "platform/PortAccess.h"
#include "platform/ShellOpen.h"
#include "platform/VendorLibrary.h"
#include "platform/WaveInput.h"

namespace nemrix::test {

struct TQuietMachine {
    TQuietMachine() {
        ports.openResult = platform::kPortDeviceNotOpen;
        SetDirectPortAccess(false);
        platform::SetVendorLibraryFolder(NEMRIX_DIALOG_BOARDS_DIR);
    }
    ~TQuietMachine() {
        Oldaapi32Library().Unload();
        MeIDSLibrary().Unload();
        FtLibLibrary().Unload();
        platform::SetVendorLibraryFolder(std::string());
        SetDirectPortAccess(false);
        FreeTVicPortLibrary();
    }
    TQuietMachine(const TQuietMachine&) = delete;
    TQuietMachine& operator=(const TQuietMachine&) = delete;

    platform::FakePortIoDevice ports;
    platform::ScopedPortIoDevice portsScope{ports};
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener openerScope{opener};
    platform::FakeWaveInputSystem sound;
    platform::FakeHid hid;
    platform::ScopedHid hidScope{hid};
    platform::FakeJoysticks joysticks;
    platform::ScopedJoysticks joysticksScope{joysticks};
    platform::FakeMidiDevices midi;
    platform::ScopedMidiDevices midiScope{midi};
};

// A converter driven through a COM port's lines bit by bit waits in every step, and its wait steps
// the circuit: in a run it goes alone, one on its port (the lines of a port drive one device).
inline bool DrivesThePortsLines(const std::string& name) {
    const TClassInfo& cls = FindClass(name);
    return cls.InheritsFrom(TComRegisterInterface::ClassInfo()) || cls.InheritsFrom(TComLineInterface::ClassInfo()) ||
           cls.InheritsFrom(TAdaCardInterface::ClassInfo());
}

}  // namespace nemrix::test
