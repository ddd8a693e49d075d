#pragma once
// The Schmidt Ethernet modules' vendor library "ETDL.dll" (on Linux lib/libETDL.so in the program
// folder).
//
// IP addresses travel as 32-bit numbers (first octet in the highest byte); module numbers, types,
// channels and the output byte as bytes. Results are 16 bits wide (0 = success); they are declared
// 32 bits wide here and only their low 16 bits are looked at. Every entry is optional: each ETDL
// driver names the ones it calls (the connection's three and its port's exchange) and reports the
// ones the library lacks.
//
// Loaded on first use; the main window frees it when it closes (FreeETDLLibrary).
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace etdl {
extern uint32_t (*Status)();
extern uint32_t (*Connect)(uint32_t ip);
extern uint32_t (*Disconnect)();
extern uint32_t (*ReadDigital)(uint32_t ip, int32_t reserved, uint8_t module, uint32_t* result);
extern uint32_t (*WriteDigital)(uint32_t ip, int32_t reserved, uint8_t module, uint8_t outputs);
extern uint32_t (*ReadAnalog)(uint32_t ip, int32_t reserved, uint8_t type, uint8_t module, uint8_t channel,
                              uint8_t* result);
}  // namespace etdl

// True when the library is loaded (already or now). No message.
bool LoadETDLLibrary();
bool ETDLLibraryLoaded();
// Unloads the library when it is loaded.
void FreeETDLLibrary();
platform::VendorLibrary& ETDLLibrary();

}  // namespace nemrix
