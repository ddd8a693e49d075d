#pragma once
// The Deditec modules' vendor library "delib.dll" (on Linux lib/libdelib.so in the program folder).
//
// Arguments and results are 32-bit unsigned integers unless given; volts and milliamperes travel
// as single-precision floats. Every entry is optional: each DELIB driver names the entries it
// calls (its function's among them) and reports the ones the library lacks; the others still run.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace delib {
using TRead = uint32_t (*)(uint32_t handle, uint32_t channel);
using TWrite = void (*)(uint32_t handle, uint32_t channel, uint32_t value);
using TReadFloat = float (*)(uint32_t handle, uint32_t channel);
using TWriteFloat = void (*)(uint32_t handle, uint32_t channel, float value);

// Called by the drivers.
extern uint32_t (*OpenModule)(uint32_t moduleId, uint32_t moduleNumber);
extern uint32_t (*CloseModule)(uint32_t handle);
extern TRead DIGet1, DIGet8, DIGet16, DIGet32, DOReadback32;
extern TWrite DOSet1, DOSet8, DOSet16, DOSet32;
extern TWrite DASet, DASetMode, ADSetMode;
extern TWriteFloat DASetVolt, DASetmA;
extern TRead ADGet;
extern TReadFloat ADGetVolt, ADGetmA;
extern void (*SpecialCommand)(uint32_t handle, uint32_t command, uint32_t sub, uint32_t value, uint32_t reserved);

// Looked up, never called.
extern uint32_t (*ScanModule)(uint32_t moduleId, uint32_t command);
extern uint32_t (*GetDELIBVersion)(uint32_t mode, uint32_t reserved);
extern uint32_t (*Ping)(uint32_t handle, uint32_t value);
extern TRead ReadByte, ReadWord, ReadLong, DIGetFF32, ADGetMode, DAGetMode;
extern TWrite WriteByte, WriteWord, WriteLong;
extern uint32_t (*GetLastError)();
extern uint32_t (*StepperCommand)(uint32_t handle, uint32_t motor, uint32_t cmd, uint32_t par1, uint32_t par2,
                                  uint32_t par3, uint32_t par4);
extern uint32_t (*StepperGetStatus)(uint32_t handle, uint32_t motor, uint32_t cmd);
extern uint32_t (*StepperCommandEx)(uint32_t handle, uint32_t motor, uint32_t cmd, uint32_t par1, uint32_t par2,
                                    uint32_t par3, uint32_t par4, uint32_t par5, uint32_t par6, uint32_t par7);
}  // namespace delib

// True when the library is loaded (already or now). No message.
bool LoadDelibLibrary();
bool DelibLibraryLoaded();
// The loader itself. Tests unload it through this; the program never does.
platform::VendorLibrary& DelibLibrary();

}  // namespace nemrix
