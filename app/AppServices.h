#pragma once
// The program's top layer: it knows every subsystem and hands the main window what lies above the
// core (class registrations, hardware start-up and shut-down, vendor libraries, dialogs and
// message boxes). The nemrix executable, the library tool and the end-to-end tests use it.
#include <memory>

#include "core/ui/Main.h"

namespace nemrix {

// Every component, element and driver class of the program, for creation by name (after the
// core's base classes, which the main window registers itself).
void RegisterAllClasses();

// The palette's view of hardware entries (hardware component, older-device flag, manufacturer
// information).
void InstallPaletteHardwareHooks();

// The message boxes of the program: the application's error report (caption "Tessoran"), the
// port-access warning and the driver-required warning.
void InstallMessageHandlers();

// The widget dialogs the engine reaches through its services: the property dialog (with the
// sync-bytes, frame and pin dialogs), the hardware framework's pin and driver-required dialogs,
// the panel-look, number-format and colour dialogs.
void InstallDialogs();

// What the main window asks of the layers above the core.
TMainServices MainServices();

// The program's dialogs and message boxes, then the main window (its creation runs the start-up).
std::unique_ptr<TForm1> CreateMainForms(TForm1::TOptions options);

}  // namespace nemrix
