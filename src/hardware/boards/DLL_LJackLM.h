#pragma once
// The LabJack U12's C library: "ljackuw.dll" on Windows, LabJack's Linux U12 driver "libljacklm.so"
// (found through the system's library search; failing that lib/libljackuw.so in the program
// folder). Both declare the same functions with `long` numbers (32 bits on Windows, the platform's
// width on Linux), and they are bound so.
//
// The U12 driver reaches its device through the vendor's device control where one can be created;
// where none can (Linux), a control made here carries the driver's three calls to the library:
// MakeList packs four numbers of 0 .. 255 into one (lowest first), AISample and the digital
// exchange (the control's DigitalIO, the library's AOUpdate) pass their arguments on and write the
// results back into the by-reference places the driver reads. A library error raises ActiveXError,
// which ends that exchange as a control's error does.
//
// Loaded on first use, kept until the program ends. GUI thread only.
#include <memory>

namespace nemrix::platform {
class VendorLibrary;
class ActiveXControl;
}  // namespace nemrix::platform

namespace nemrix {

namespace ljacklm {
extern long (*AISample)(long* idnum, long demo, long* stateIO, long updateIO, long ledOn, long numChannels,
                        long* channels, long* gains, long disableCal, long* overVoltage, float* voltages);
extern long (*AOUpdate)(long* idnum, long demo, long trisD, long trisIO, long* stateD, long* stateIO,
                        long updateDigital, long resetCounter, unsigned long* count, float analogOut0,
                        float analogOut1);
}  // namespace ljacklm

platform::VendorLibrary& LJackLMLibrary();
// The control over the library (the library must be loaded).
std::unique_ptr<platform::ActiveXControl> MakeLJackLMControl();

}  // namespace nemrix
