#include "hardware/boards/DLL_DEDITEC_DELIB.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace delib {
uint32_t (*OpenModule)(uint32_t, uint32_t) = nullptr;
uint32_t (*CloseModule)(uint32_t) = nullptr;
TRead DIGet1 = nullptr, DIGet8 = nullptr, DIGet16 = nullptr, DIGet32 = nullptr, DOReadback32 = nullptr;
TWrite DOSet1 = nullptr, DOSet8 = nullptr, DOSet16 = nullptr, DOSet32 = nullptr;
TWrite DASet = nullptr, DASetMode = nullptr, ADSetMode = nullptr;
TWriteFloat DASetVolt = nullptr, DASetmA = nullptr;
TRead ADGet = nullptr;
TReadFloat ADGetVolt = nullptr, ADGetmA = nullptr;
void (*SpecialCommand)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;

uint32_t (*ScanModule)(uint32_t, uint32_t) = nullptr;
uint32_t (*GetDELIBVersion)(uint32_t, uint32_t) = nullptr;
uint32_t (*Ping)(uint32_t, uint32_t) = nullptr;
TRead ReadByte = nullptr, ReadWord = nullptr, ReadLong = nullptr, DIGetFF32 = nullptr, ADGetMode = nullptr,
      DAGetMode = nullptr;
TWrite WriteByte = nullptr, WriteWord = nullptr, WriteLong = nullptr;
uint32_t (*GetLastError)() = nullptr;
uint32_t (*StepperCommand)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
uint32_t (*StepperGetStatus)(uint32_t, uint32_t, uint32_t) = nullptr;
uint32_t (*StepperCommandEx)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t) = nullptr;
}  // namespace delib

platform::VendorLibrary& DelibLibrary() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace delib;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "delib.dll", {
                         RequiredEntry("DapiOpenModule", OpenModule),
                         RequiredEntry("DapiCloseModule", CloseModule),
                         OptionalEntry("DapiScanModule", ScanModule),
                         OptionalEntry("DapiGetDELIBVersion", GetDELIBVersion),
                         OptionalEntry("DapiPing", Ping),
                         OptionalEntry("DapiReadByte", ReadByte),
                         OptionalEntry("DapiWriteByte", WriteByte),
                         OptionalEntry("DapiReadWord", ReadWord),
                         OptionalEntry("DapiWriteWord", WriteWord),
                         OptionalEntry("DapiReadLong", ReadLong),
                         OptionalEntry("DapiWriteLong", WriteLong),
                         OptionalEntry("DapiGetLastError", GetLastError),
                         RequiredEntry("DapiDIGet1", DIGet1),
                         RequiredEntry("DapiDIGet8", DIGet8),
                         RequiredEntry("DapiDIGet16", DIGet16),
                         RequiredEntry("DapiDIGet32", DIGet32),
                         OptionalEntry("DapiDIGetFF32", DIGetFF32),
                         RequiredEntry("DapiDOSet1", DOSet1),
                         RequiredEntry("DapiDOSet8", DOSet8),
                         RequiredEntry("DapiDOSet16", DOSet16),
                         RequiredEntry("DapiDOSet32", DOSet32),
                         RequiredEntry("DapiDOReadback32", DOReadback32),
                         RequiredEntry("DapiADSetMode", ADSetMode),
                         OptionalEntry("DapiADGetMode", ADGetMode),
                         RequiredEntry("DapiADGet", ADGet),
                         RequiredEntry("DapiADGetVolt", ADGetVolt),
                         RequiredEntry("DapiADGetmA", ADGetmA),
                         RequiredEntry("DapiDASetMode", DASetMode),
                         OptionalEntry("DapiDAGetMode", DAGetMode),
                         RequiredEntry("DapiDASet", DASet),
                         RequiredEntry("DapiDASetVolt", DASetVolt),
                         RequiredEntry("DapiDASetmA", DASetmA),
                         OptionalEntry("DapiStepperCommand", StepperCommand),
                         OptionalEntry("DapiStepperGetStatus", StepperGetStatus),
                         OptionalEntry("DapiStepperCommandEx", StepperCommandEx),
                         RequiredEntry("DapiSpecialCommand", SpecialCommand),
                     },
        {"libdelib.so"});
    return *lib;
}

bool LoadDelibLibrary() { return DelibLibrary().Load(); }

bool DelibLibraryLoaded() { return DelibLibrary().Loaded(); }

}  // namespace nemrix
