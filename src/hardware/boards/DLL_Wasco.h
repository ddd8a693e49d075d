#pragma once
// The Wasco PCI boards' vendor library: "Wasco.dll", or "Wasco64.dll" when that is missing (on
// Linux lib/libWasco.so, else lib/libWasco64.so, in the program's library folder).
//
// Every entry is a C call. The boards are reached through a 16-bit handle that "wasco_openBoard"
// fills; registers are read and written by their offset. The eight entries the Wasco driver calls
// are required; the four analog entries are looked up but never called, so a library may lack
// them. The library stays loaded until the main window frees it (FreeWascoLibrary).
//
// GUI thread only.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace wasco {

// The size of the board-information block "wasco_getBoardInfo" fills; it begins with the board's
// name as a zero-terminated text.
constexpr int kBoardInfoSize = 336;

// The entries the driver calls (null while the library is not loaded).
extern int32_t (*getBoardInfo)(int32_t board, uint8_t* info);
extern int32_t (*openBoard)(uint16_t* handle, uint8_t* info);
extern uint8_t (*inportB)(uint16_t handle, uint32_t offset);
extern uint16_t (*inportW)(uint16_t handle, uint32_t offset);
extern uint32_t (*inportD)(uint16_t handle, uint32_t offset);
extern void (*outportB)(uint16_t handle, uint32_t offset, uint8_t value);
extern void (*outportW)(uint16_t handle, uint32_t offset, uint16_t value);
extern void (*outportD)(uint16_t handle, uint32_t offset, uint32_t value);

// Looked up, never called: only whether the library has them is kept.
using TUncalledEntry = int32_t();
extern TUncalledEntry* readAnalogInp;
extern TUncalledEntry* setChannelProperties;
extern TUncalledEntry* writeAnalogOut;
extern TUncalledEntry* writeAnalogOutEx;

}  // namespace wasco

// True when the library is loaded (already or now): "Wasco.dll" is tried first, then
// "Wasco64.dll". No message; a failed load is tried again by the next call.
bool LoadWascoLibrary();
bool WascoLibraryLoaded();
// Unloads whichever of the two is loaded.
void FreeWascoLibrary();
// The two loaders, in the order they are tried (tests look at where a library came from).
platform::VendorLibrary& WascoLibrary();
platform::VendorLibrary& Wasco64Library();

}  // namespace nemrix
