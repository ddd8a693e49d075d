#pragma once
// The Quancom card library "QLIB32.dll" (on Linux lib/libQLIB32.so in the program folder): opens
// a card by its QLIB card-type number and card or device number and gives a handle (0: not
// opened) through which the channel entries read and write.
//
// All entries take 32-bit integers with the C calling convention of the platform; "ReadDI64"
// answers a 64-bit reading. Every entry is optional: each Quancom driver names the ones it calls
// (opening and closing the card and its function's) and reports those the library lacks, while
// the drivers that do not call them run. "QAPIGetLastErrorStringEx" is looked up but never called.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <cstdint>
#include <string>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace qlib {
// The procedure pointers, null while the library is not loaded.
extern uint32_t (*QAPIExtOpenCard)(uint32_t cardType, uint32_t cardNumber);
extern void (*QAPIExtCloseCard)(uint32_t handle);
extern void (*QAPIExtWriteDO1)(uint32_t handle, uint32_t channel, uint32_t value, uint32_t mode);
extern void (*QAPIExtWriteDO8)(uint32_t handle, uint32_t channel, uint32_t value, uint32_t mode);
extern void (*QAPIExtWriteDO16)(uint32_t handle, uint32_t channel, uint32_t value, uint32_t mode);
extern void (*QAPIExtWriteDO32)(uint32_t handle, uint32_t channel, uint32_t value, uint32_t mode);
extern void (*QAPIExtWriteDO64)(uint32_t handle, uint32_t channel, uint32_t low, uint32_t high, uint32_t mode);
extern uint32_t (*QAPIExtReadDI1)(uint32_t handle, uint32_t channel, uint32_t mode);
extern uint32_t (*QAPIExtReadDI8)(uint32_t handle, uint32_t channel, uint32_t mode);
extern uint32_t (*QAPIExtReadDI16)(uint32_t handle, uint32_t channel, uint32_t mode);
extern uint32_t (*QAPIExtReadDI32)(uint32_t handle, uint32_t channel, uint32_t mode);
extern uint64_t (*QAPIExtReadDI64)(uint32_t handle, uint32_t channel, uint32_t mode);
extern void (*QAPIExtWriteDA)(uint32_t handle, uint32_t channel, uint32_t value, uint32_t mode);
extern void (*QAPIExtLatchDA)(uint32_t handle);
extern int32_t (*QAPIExtReadAD)(uint32_t handle, uint32_t channel, uint32_t mode);
extern void (*QAPIGetLastErrorStringEx)(char* text, uint32_t size);
}  // namespace qlib

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadQLib32Library();
bool QLib32LibraryLoaded();
// The loader itself (its LoadOrReport gives the driver-required warning). Tests unload it through
// this; the program never does.
platform::VendorLibrary& QLib32Library();

// The name of a QLIB card-type number: "PAR8DA" (0) .. "PCIEXPPROTO1" (113); "RESERVED" otherwise.
std::string QLibCardTypeName(int code);

}  // namespace nemrix
