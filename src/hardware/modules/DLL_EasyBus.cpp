#include "hardware/modules/DLL_EasyBus.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

TEasyBusEntries& EasyBusEntries() {
    static TEasyBusEntries entries;
    return entries;
}

platform::VendorLibrary& EasyBusLibrary() {
    static auto* library = [] {
        TEasyBusEntries& e = EasyBusEntries();
        return new platform::VendorLibrary(
            "B32E.drv", {platform::RequiredEntry("EBOpenCom", e.EBOpenCom),
                         platform::RequiredEntry("EBCloseCom", e.EBCloseCom),
                         platform::RequiredEntry("EBTransmit", e.EBTransmit),
                         platform::OptionalEntry("GetType", e.GetType), platform::OptionalEntry("GetUnit", e.GetUnit)});
    }();
    return *library;
}

bool LoadEasyBusLibrary() { return EasyBusLibrary().Load(); }
void FreeEasyBusLibrary() { EasyBusLibrary().Unload(); }

}  // namespace nemrix
