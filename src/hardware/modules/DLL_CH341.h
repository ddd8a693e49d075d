#pragma once
// The CH341 USB bridge's vendor library "CH341DLL.dll" (on Linux lib/libCH341DLL.so in the program
// folder: the chip maker ships no Linux library under that name, so the program brings its own over
// libusb, tools/ch341) and the USB-VEXO7 module's own library "UVEXO7DLL.dll" (lib/libUVEXO7DLL.so,
// the same library of the program's own), which offers three of the same entries.
//
// Every entry takes the device index (0 = first device) first and answers a Boolean of which only
// the low byte counts (Succeeded). Integers are 32-bit; "var" arguments are passed by address and
// may be changed by the library.
//
// CH341DLL: open and close are required, every other entry is optional; the driver that calls an
// entry checks it (TCH341LibraryDevice::CheckLibrary). UVEXO7DLL: all three are required. Each library is loaded
// once and stays loaded. GUI thread only.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace ch341 {

using TResult = int32_t;

extern TResult (*CH341OpenDevice)(uint32_t index);
extern TResult (*CH341CloseDevice)(uint32_t index);
extern TResult (*CH341MemWriteAddr0)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341MemWriteAddr1)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341MemReadAddr0)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341MemReadAddr1)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341EppReadData)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341EppWriteData)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341EppReadAddr)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341EppWriteAddr)(uint32_t index, uint8_t* buffer, uint32_t* length);
extern TResult (*CH341EppSetAddr)(uint32_t index, uint32_t address);
extern TResult (*CH341GetStatus)(uint32_t index, uint32_t* state);
extern TResult (*CH341GetInput)(uint32_t index, uint32_t* state);
extern TResult (*CH341SetOutput)(uint32_t index, uint32_t enable, uint32_t direction, uint32_t data);
extern TResult (*CH341Set_D5_D0)(uint32_t index, uint32_t direction, uint32_t data);
extern TResult (*CH341StreamI2C)(uint32_t index, uint32_t writeLength, uint8_t* writeBuffer, uint32_t readLength,
                                 uint8_t* readBuffer);
extern TResult (*CH341ReadI2C)(uint32_t index, uint8_t device, uint32_t address, uint8_t* byte);
extern TResult (*CH341WriteI2C)(uint32_t index, uint8_t device, uint32_t address, uint8_t byte);
extern TResult (*CH341ReadEEPROM)(uint32_t index, uint8_t type, uint32_t address, uint32_t length, uint8_t* buffer);
extern TResult (*CH341WriteEEPROM)(uint32_t index, uint8_t type, uint32_t address, uint32_t length, uint8_t* buffer);
extern TResult (*CH341SetStream)(uint32_t index, uint32_t mode);
extern TResult (*CH341BitStreamSPI)(uint32_t index, uint32_t length, uint8_t* buffer);
extern TResult (*CH341StreamSPI4)(uint32_t index, uint32_t chipSelect, uint32_t length, uint8_t* buffer);
extern TResult (*CH341StreamSPI3)(uint32_t index, uint32_t chipSelect, uint32_t length, uint8_t* buffer);

// The library's Boolean: only the low byte counts.
inline bool Succeeded(TResult result) { return (result & 0xFF) != 0; }

}  // namespace ch341

namespace uvexo7 {

extern ch341::TResult (*CH341OpenDevice)(uint32_t index);
extern ch341::TResult (*CH341CloseDevice)(uint32_t index);
extern ch341::TResult (*CH341SetOutput)(uint32_t index, uint32_t enable, uint32_t direction, uint32_t data);

}  // namespace uvexo7

// The loaders themselves (tests unload them to try other libraries).
platform::VendorLibrary& CH341Library();
platform::VendorLibrary& UVEXO7Library();

// True when the library is loaded (already or now). No message.
bool LoadCH341Library();
bool LoadUVEXO7Library();

}  // namespace nemrix
