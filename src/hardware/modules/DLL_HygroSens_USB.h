#pragma once
// The HYGROSENS USB boards' vendor libraries "USB8IO.DLL" (relay board REL8HC-IN8-USB),
// "USB32IO.DLL" (32 inputs, 32 outputs) and "USB8IOADD.DLL" (8 outputs, 8 inputs, 4 A/D inputs
// and one D/A output). On Linux they are looked for as lib/libUSB8IO.so, lib/libUSB32IO.so and
// lib/libUSB8IOADD.so in the program folder; the maker ships none, so the boards stay idle unless
// compatible libraries are put there.
//
// The three libraries export the same core entries under the same names; each has its own set of
// procedure pointers. The entries take the C calling convention; the USB device index (0 .. 31) is
// a byte, OpenDevice answers the board's 16-bit identification (type code + card number) and
// GetDeviceError 0 when the last call on that index succeeded. A library without one of the
// entries its board needs counts as missing.
//
// Each library is loaded on first need and stays loaded until its unloader runs (the main window
// frees USB8IO and USB32IO at close). GUI thread only.
#include <functional>
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

struct THygroSensEntries {
    uint16_t (*OpenDevice)(uint8_t index, const char* driverName, int32_t reserved1, int32_t reserved2) = nullptr;
    void (*CloseDevice)(uint8_t index) = nullptr;
    void (*SetDeviceEnabled)(uint8_t index, int32_t enabled) = nullptr;
    void (*SetDeviceDisabled)(uint8_t index) = nullptr;
    int32_t (*GetDeviceError)(uint8_t index) = nullptr;
    // Writes the output byte, answers the input byte.
    uint8_t (*PB_ReadByte)(uint8_t index, uint8_t outputs) = nullptr;
    void (*PB_WriteBlockInc)(uint8_t index, int32_t address, uint8_t* buffer, int32_t count) = nullptr;
    void (*PB_ReadBlockInc)(uint8_t index, int32_t address, uint8_t* buffer, int32_t count) = nullptr;
    void (*I2C_ReadBlock)(uint8_t index, uint8_t address, uint8_t* buffer, int32_t count) = nullptr;
    void (*I2C_WriteBlock)(uint8_t index, uint8_t address, uint8_t* buffer, int32_t count) = nullptr;
};

// One board library: its entries, its loader and the type code its boards answer with.
struct THygroSensLibrary {
    THygroSensEntries& Entries;
    platform::VendorLibrary& Library;
    uint16_t TypeCode;
};

constexpr uint16_t kUSB8IOTypeCode = 0x100;
constexpr uint16_t kUSB32IOTypeCode = 0x200;
constexpr uint16_t kUSB8IOADDTypeCode = 0x400;
// The board index of "no board".
constexpr uint8_t kNoHygroSensBoard = 255;
// Device indexes FindBoard asks.
constexpr int kHygroSensIndexes = 32;

THygroSensLibrary& USB8IO();
THygroSensLibrary& USB32IO();
THygroSensLibrary& USB8IOADD();

// True when the library is loaded (already or now). No message.
bool LoadUSB8IOLibrary();
bool LoadUSB32IOLibrary();
bool LoadUSB8IOADDLibrary();
// Release the library when it is loaded.
void FreeUSB8IOLibrary();
void FreeUSB32IOLibrary();

// The USB device index (0 .. 31) of the board of the library's type with that card number: each
// index is opened, its error asked and, when it answered, closed again. kNoHygroSensBoard when
// none answers with type code + card, or when the library is not loaded. An index `held` answers
// for (with its board's id) is open for other drivers of the run: it is not opened or closed.
uint8_t FindBoard(const THygroSensLibrary& library, int card,
                  const std::function<bool(uint8_t index, uint16_t& id)>& held = {});

}  // namespace nemrix
