/*
 * Holds the function pointers for two libraries that share entry names, and the loaders that go
 * with them. Each loader function builds its library object once, pairing every entry name with
 * the pointer of its own namespace. The Load functions then run the loading on that object and
 * return its result. Drivers call through the pointers, so a load has to succeed first.
 */
#include "hardware/modules/DLL_CH341.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace ch341 {

// This and CH341CloseDevice are the only two pointers of this set that a successful load
// guarantees.
TResult (*CH341OpenDevice)(uint32_t) = nullptr;
TResult (*CH341CloseDevice)(uint32_t) = nullptr;
// From here to the end of the namespace the entries are optional: a pointer can still be null
// after a successful load, so it has to be tested before the call.
TResult (*CH341MemWriteAddr0)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341MemWriteAddr1)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341MemReadAddr0)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341MemReadAddr1)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341EppReadData)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341EppWriteData)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341EppReadAddr)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341EppWriteAddr)(uint32_t, uint8_t*, uint32_t*) = nullptr;
TResult (*CH341EppSetAddr)(uint32_t, uint32_t) = nullptr;
TResult (*CH341GetStatus)(uint32_t, uint32_t*) = nullptr;
TResult (*CH341GetInput)(uint32_t, uint32_t*) = nullptr;
// Optional in this set, while the pointer of the same name in uvexo7 is required by its loader.
TResult (*CH341SetOutput)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
TResult (*CH341Set_D5_D0)(uint32_t, uint32_t, uint32_t) = nullptr;
TResult (*CH341StreamI2C)(uint32_t, uint32_t, uint8_t*, uint32_t, uint8_t*) = nullptr;
TResult (*CH341ReadI2C)(uint32_t, uint8_t, uint32_t, uint8_t*) = nullptr;
TResult (*CH341WriteI2C)(uint32_t, uint8_t, uint32_t, uint8_t) = nullptr;
TResult (*CH341ReadEEPROM)(uint32_t, uint8_t, uint32_t, uint32_t, uint8_t*) = nullptr;
TResult (*CH341WriteEEPROM)(uint32_t, uint8_t, uint32_t, uint32_t, uint8_t*) = nullptr;
TResult (*CH341SetStream)(uint32_t, uint32_t) = nullptr;
TResult (*CH341BitStreamSPI)(uint32_t, uint32_t, uint8_t*) = nullptr;
TResult (*CH341StreamSPI4)(uint32_t, uint32_t, uint32_t, uint8_t*) = nullptr;
TResult (*CH341StreamSPI3)(uint32_t, uint32_t, uint32_t, uint8_t*) = nullptr;

}  // namespace ch341

namespace uvexo7 {

// A second set under the same names. The separate namespace lets both libraries be loaded at once
// without one replacing the pointers of the other, and a handle-free index passed here goes to the
// library of this set.
ch341::TResult (*CH341OpenDevice)(uint32_t) = nullptr;
ch341::TResult (*CH341CloseDevice)(uint32_t) = nullptr;
ch341::TResult (*CH341SetOutput)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;

}  // namespace uvexo7

// Never freed: each library stays until it is unloaded or the process ends.
platform::VendorLibrary& CH341Library() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace ch341;
    // The unqualified pointer names resolve to the ch341 set through the using directive above.
    // Name and pointer are paired by hand, and many entries share one signature, so the compiler
    // would not notice two of them swapped.
    static auto* library = new platform::VendorLibrary(
        "CH341DLL.dll",
        {RequiredEntry("CH341OpenDevice", CH341OpenDevice), RequiredEntry("CH341CloseDevice", CH341CloseDevice),
         OptionalEntry("CH341MemWriteAddr0", CH341MemWriteAddr0),
         OptionalEntry("CH341MemWriteAddr1", CH341MemWriteAddr1),
         OptionalEntry("CH341MemReadAddr0", CH341MemReadAddr0), OptionalEntry("CH341MemReadAddr1", CH341MemReadAddr1),
         OptionalEntry("CH341EppReadData", CH341EppReadData), OptionalEntry("CH341EppWriteData", CH341EppWriteData),
         OptionalEntry("CH341EppReadAddr", CH341EppReadAddr), OptionalEntry("CH341EppWriteAddr", CH341EppWriteAddr),
         OptionalEntry("CH341EppSetAddr", CH341EppSetAddr), OptionalEntry("CH341GetStatus", CH341GetStatus),
         OptionalEntry("CH341GetInput", CH341GetInput), OptionalEntry("CH341SetOutput", CH341SetOutput),
         OptionalEntry("CH341Set_D5_D0", CH341Set_D5_D0), OptionalEntry("CH341StreamI2C", CH341StreamI2C),
         OptionalEntry("CH341ReadI2C", CH341ReadI2C), OptionalEntry("CH341WriteI2C", CH341WriteI2C),
         OptionalEntry("CH341ReadEEPROM", CH341ReadEEPROM), OptionalEntry("CH341WriteEEPROM", CH341WriteEEPROM),
         OptionalEntry("CH341SetStream", CH341SetStream), OptionalEntry("CH341BitStreamSPI", CH341BitStreamSPI),
         OptionalEntry("CH341StreamSPI4", CH341StreamSPI4), OptionalEntry("CH341StreamSPI3", CH341StreamSPI3)});
    return *library;
}

platform::VendorLibrary& UVEXO7Library() {
    using platform::RequiredEntry;
    using namespace uvexo7;
    // The same entry names as in CH341Library, but here they mean the uvexo7 pointers, because
    // only that namespace is opened in this function. All three are required, so callers need no
    // test for single entries after a successful load.
    static auto* library = new platform::VendorLibrary(
        "UVEXO7DLL.dll", {RequiredEntry("CH341OpenDevice", CH341OpenDevice),
                          RequiredEntry("CH341CloseDevice", CH341CloseDevice),
                          RequiredEntry("CH341SetOutput", CH341SetOutput)});
    return *library;
}

// Both functions can be called before every use: the library object is the same each time, and a
// library already loaded also gives true.
bool LoadCH341Library() { return CH341Library().Load(); }
bool LoadUVEXO7Library() { return UVEXO7Library().Load(); }

}  // namespace nemrix
