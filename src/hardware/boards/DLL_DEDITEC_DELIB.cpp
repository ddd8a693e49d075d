/*
 * Binds the functions of the DELIB library at run time through pointers, so the program itself is
 * not linked against it. The pointers in namespace delib start as null; DelibLibrary pairs them
 * with their export names in one shared loader object, and LoadDelibLibrary asks that object to
 * load. Callers have to load first and test the pointer they need, because calling through a null
 * one is undefined behaviour.
 */
#include "hardware/boards/DLL_DEDITEC_DELIB.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace delib {
// Constant initialisation sets these to null before any constructor of a global object runs, so
// testing one is valid even that early.
uint32_t (*OpenModule)(uint32_t, uint32_t) = nullptr;
uint32_t (*CloseModule)(uint32_t) = nullptr;
TRead DIGet1 = nullptr, DIGet8 = nullptr, DIGet16 = nullptr, DIGet32 = nullptr, DOReadback32 = nullptr;
TWrite DOSet1 = nullptr, DOSet8 = nullptr, DOSet16 = nullptr, DOSet32 = nullptr;
TWrite DASet = nullptr, DASetMode = nullptr, ADSetMode = nullptr;
TWriteFloat DASetVolt = nullptr, DASetmA = nullptr;
TRead ADGet = nullptr;
TReadFloat ADGetVolt = nullptr, ADGetmA = nullptr;
// Returns nothing, so a caller cannot learn from the call itself whether the command worked.
void (*SpecialCommand)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;

uint32_t (*ScanModule)(uint32_t, uint32_t) = nullptr;
uint32_t (*GetDELIBVersion)(uint32_t, uint32_t) = nullptr;
uint32_t (*Ping)(uint32_t, uint32_t) = nullptr;
TRead ReadByte = nullptr, ReadWord = nullptr, ReadLong = nullptr, DIGetFF32 = nullptr, ADGetMode = nullptr,
      DAGetMode = nullptr;
TWrite WriteByte = nullptr, WriteWord = nullptr, WriteLong = nullptr;
// The namespace keeps this apart from the Windows function of the same name, which reports other
// errors.
uint32_t (*GetLastError)() = nullptr;
uint32_t (*StepperCommand)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
uint32_t (*StepperGetStatus)(uint32_t, uint32_t, uint32_t) = nullptr;
// Takes ten values where StepperCommand takes seven, so the two cannot stand in for each other.
uint32_t (*StepperCommandEx)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t) = nullptr;
}  // namespace delib

// The object is built once, at the first call, and later calls share it. Each row must pair an
// export name with the pointer of the matching signature: the name is only a string, so the
// compiler cannot notice a mix-up.
platform::VendorLibrary& DelibLibrary() {
    using platform::OptionalEntry;
    using namespace delib;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "delib.dll", {
                         OptionalEntry("DapiOpenModule", OpenModule),
                         OptionalEntry("DapiCloseModule", CloseModule),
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
                         OptionalEntry("DapiDIGet1", DIGet1),
                         OptionalEntry("DapiDIGet8", DIGet8),
                         OptionalEntry("DapiDIGet16", DIGet16),
                         OptionalEntry("DapiDIGet32", DIGet32),
                         OptionalEntry("DapiDIGetFF32", DIGetFF32),
                         OptionalEntry("DapiDOSet1", DOSet1),
                         OptionalEntry("DapiDOSet8", DOSet8),
                         OptionalEntry("DapiDOSet16", DOSet16),
                         OptionalEntry("DapiDOSet32", DOSet32),
                         OptionalEntry("DapiDOReadback32", DOReadback32),
                         OptionalEntry("DapiADSetMode", ADSetMode),
                         OptionalEntry("DapiADGetMode", ADGetMode),
                         OptionalEntry("DapiADGet", ADGet),
                         OptionalEntry("DapiADGetVolt", ADGetVolt),
                         OptionalEntry("DapiADGetmA", ADGetmA),
                         OptionalEntry("DapiDASetMode", DASetMode),
                         OptionalEntry("DapiDAGetMode", DAGetMode),
                         OptionalEntry("DapiDASet", DASet),
                         OptionalEntry("DapiDASetVolt", DASetVolt),
                         OptionalEntry("DapiDASetmA", DASetmA),
                         OptionalEntry("DapiStepperCommand", StepperCommand),
                         OptionalEntry("DapiStepperGetStatus", StepperGetStatus),
                         OptionalEntry("DapiStepperCommandEx", StepperCommandEx),
                         OptionalEntry("DapiSpecialCommand", SpecialCommand),
                     },
        {"libdelib.so"});
    // The reference stays valid even while global objects are destroyed at exit, since nothing
    // deletes the object.
    return *lib;
}

bool LoadDelibLibrary() { return DelibLibrary().Load(); }

// Asks for the state without requesting a load, though a first call still builds the loader
// object.
bool DelibLibraryLoaded() { return DelibLibrary().Loaded(); }

}  // namespace nemrix
