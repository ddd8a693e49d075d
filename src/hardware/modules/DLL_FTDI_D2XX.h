#pragma once
// FTDI's "FTD2XX.dll" as the FTDI device drivers see it: its loader (the one D2XX binding of
// D2xxBinding, which the ELV converters load as LoadELVUAD8Library), the device count and the
// description of the device at an index, kept in two globals, and the status texts of the
// library's error codes, shown in a message box.
//
// GUI thread only.
#include <cstdint>
#include <string>

namespace nemrix {

// True when "FTD2XX.dll" is loaded (already or now): every entry a driver calls resolved. No
// message.
bool LoadFTD2XXLibrary();
// Unloads it (at the main window's end).
void FreeFTD2XXLibrary();

// The count of the last FtdiGetDeviceCount, the description of the last successful
// FtdiGetDescription (at most 64 characters).
extern uint32_t FtdiDeviceCount;
extern std::string FtdiDescription;
// Whether FtdiReportStatus shows anything (always set).
extern bool FtdiShowErrors;

// " - Device not found..." and the others for the status codes 1 .. 17; empty for any other.
std::string FtdiStatusText(uint32_t status);
// An error box with the operation text followed by the status text, for a status other than 0.
void FtdiReportStatus(const std::string& operation, uint32_t status);
// The number of attached FTDI devices into FtdiDeviceCount; a failure is reported as
// "GetFTDeviceCount". The status (an error status also when the library is not loaded).
uint32_t FtdiGetDeviceCount();
// The description of the device at index into FtdiDescription (which keeps its text on a
// failure). The status.
uint32_t FtdiGetDescription(uint32_t index);

}  // namespace nemrix
