#pragma once
// The binding of FTDI's D2XX interface: the C signatures, status codes and flags FTDI publishes,
// and the loaders of the two files through which the drivers reach it:
//   "UIO88.DLL"   the ELV UIO88's copy of the interface, loaded by LoadUIO88Library
//   "FTD2XX.dll"  FTDI's own file, loaded by LoadELVUAD8Library (the UAD8 and the boards' loaders)
// Both are looked for in the program's library folder only (lib/libUIO88.so, lib/libFTD2XX.so),
// where the build puts the project's own D2XX library over libftdi1; FTDI's Linux library may
// replace those files. Each loader has its own set of entry pointers, null while its file is not
// loaded; a file without one of the entries its loader requires counts as missing.
//
// The libraries are loaded on first need and stay loaded until the program ends. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix::d2xx {

using FT_HANDLE = void*;
using FT_STATUS = uint32_t;  // ULONG of FTDI's Linux headers: 32 bits
using DWORD = uint32_t;
using ULONG = uint32_t;
using USHORT = uint16_t;
using UCHAR = uint8_t;

// Status codes.
inline constexpr FT_STATUS FT_OK = 0;
inline constexpr FT_STATUS FT_INVALID_HANDLE = 1;
inline constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
inline constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
inline constexpr FT_STATUS FT_IO_ERROR = 4;
inline constexpr FT_STATUS FT_INSUFFICIENT_RESOURCES = 5;
inline constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
inline constexpr FT_STATUS FT_INVALID_BAUD_RATE = 7;
inline constexpr FT_STATUS FT_INVALID_ARGS = 16;
inline constexpr FT_STATUS FT_NOT_SUPPORTED = 17;
inline constexpr FT_STATUS FT_OTHER_ERROR = 18;

// Open and list flags.
inline constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
inline constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
inline constexpr DWORD FT_OPEN_BY_LOCATION = 4;
inline constexpr DWORD FT_LIST_NUMBER_ONLY = 0x80000000u;
inline constexpr DWORD FT_LIST_BY_INDEX = 0x40000000u;
inline constexpr DWORD FT_LIST_ALL = 0x20000000u;

// Line settings.
inline constexpr UCHAR FT_BITS_8 = 8;
inline constexpr UCHAR FT_BITS_7 = 7;
inline constexpr UCHAR FT_STOP_BITS_1 = 0;
inline constexpr UCHAR FT_STOP_BITS_2 = 2;
inline constexpr UCHAR FT_PARITY_NONE = 0;
inline constexpr UCHAR FT_PARITY_ODD = 1;
inline constexpr UCHAR FT_PARITY_EVEN = 2;
inline constexpr USHORT FT_FLOW_NONE = 0x0000;
inline constexpr ULONG FT_PURGE_RX = 1;
inline constexpr ULONG FT_PURGE_TX = 2;
// Bit modes of FT_SetBitMode.
inline constexpr UCHAR FT_BITMODE_RESET = 0x00;
inline constexpr UCHAR FT_BITMODE_ASYNC_BITBANG = 0x01;

// Descriptions and serial numbers are at most this long, with their terminating zero.
inline constexpr int kStringBuffer = 64;

// The entries of "FTD2XX.dll" looked up beside those the drivers call.
inline constexpr int kOptionalEntryCount = 33;
extern const char* const kOptionalFtd2xxEntries[kOptionalEntryCount];

// One loader's entry points; an entry its loader does not fetch stays null.
struct TD2xxEntries {
    FT_STATUS (*Open)(int deviceNumber, FT_HANDLE* handle) = nullptr;
    FT_STATUS (*OpenEx)(void* arg1, DWORD flags, FT_HANDLE* handle) = nullptr;
    FT_STATUS (*Close)(FT_HANDLE handle) = nullptr;
    FT_STATUS (*SetBaudRate)(FT_HANDLE handle, ULONG baudRate) = nullptr;
    FT_STATUS (*SetDataCharacteristics)(FT_HANDLE handle, UCHAR wordLength, UCHAR stopBits, UCHAR parity) = nullptr;
    FT_STATUS (*SetFlowControl)(FT_HANDLE handle, USHORT flowControl, UCHAR xon, UCHAR xoff) = nullptr;
    FT_STATUS (*SetTimeouts)(FT_HANDLE handle, ULONG readTimeout, ULONG writeTimeout) = nullptr;
    FT_STATUS (*Write)(FT_HANDLE handle, void* buffer, DWORD bytesToWrite, DWORD* bytesWritten) = nullptr;
    FT_STATUS (*Read)(FT_HANDLE handle, void* buffer, DWORD bytesToRead, DWORD* bytesReturned) = nullptr;
    FT_STATUS (*Purge)(FT_HANDLE handle, ULONG mask) = nullptr;
    // Two argument forms: (DWORD* count, null, FT_LIST_NUMBER_ONLY) and (index, char buffer,
    // FT_LIST_BY_INDEX | FT_OPEN_BY_...).
    FT_STATUS (*ListDevices)(void* arg1, void* arg2, DWORD flags) = nullptr;
    FT_STATUS (*SetChars)(FT_HANDLE handle, UCHAR eventChar, UCHAR eventCharEnabled, UCHAR errorChar,
                          UCHAR errorCharEnabled) = nullptr;
    FT_STATUS (*GetQueueStatus)(FT_HANDLE handle, DWORD* rxBytes) = nullptr;
    FT_STATUS (*ResetDevice)(FT_HANDLE handle) = nullptr;
    FT_STATUS (*SetBitMode)(FT_HANDLE handle, UCHAR mask, UCHAR mode) = nullptr;
    // The entries of "FTD2XX.dll" that no driver calls: looked up by name (kOptionalFtd2xxEntries),
    // null where the library lacks them.
    void (*Optional[kOptionalEntryCount])() = {};
};

// Both libraries are looked for first as FTDI's own Linux library "libftd2xx.so" (through the
// system's library search), which exports the same entries with the same C types (FTDI's Linux
// headers make DWORD and ULONG 32 bits wide), then in the program's library folder.
// The entries of "UIO88.DLL": OpenEx, Close, SetBaudRate, SetDataCharacteristics, SetFlowControl,
// SetTimeouts, Write, Read, Purge, ListDevices, SetChars.
TD2xxEntries& Uio88();
// The entries of "FTD2XX.dll": required are those every FTDI driver calls (Open, OpenEx, Close,
// ResetDevice, SetBaudRate, SetDataCharacteristics, SetFlowControl, SetTimeouts, Purge, Write, Read,
// GetQueueStatus, ListDevices); SetBitMode only the drivers that call it need (they name it:
// TFTDIDevice::NeededEntries); SetChars and the Optional ones may be missing.
TD2xxEntries& Ftd2xx();

// Count of the attached devices; false on an error status (or a missing entry).
bool CountDevices(const TD2xxEntries& api, DWORD& count);
// The description (by = FT_OPEN_BY_DESCRIPTION) or serial number (FT_OPEN_BY_SERIAL_NUMBER) of the
// device at index; false on an error status. The text ends at its first zero or at the buffer.
bool DeviceString(const TD2xxEntries& api, DWORD index, DWORD by, std::string& text);
// The indexes of the attached devices with that description, in index order (none on an error).
std::vector<DWORD> DevicesDescribed(const TD2xxEntries& api, const std::string& description);

}  // namespace nemrix::d2xx

namespace nemrix {

// True when "UIO88.DLL" is loaded (already or now). No message.
bool LoadUIO88Library();
platform::VendorLibrary& UIO88Library();
// True when "FTD2XX.dll" is loaded (already or now). No message. The ELV converters' name for it;
// LoadFTD2XXLibrary (DLL_FTDI_D2XX) is the same call.
bool LoadELVUAD8Library();
platform::VendorLibrary& FTD2XXLibrary();

}  // namespace nemrix
