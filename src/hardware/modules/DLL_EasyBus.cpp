/*
 * Keeps one table of procedure pointers and one loader for the vendor library, both built on first
 * use, next to an atomic count of running transfers. The unloader reads that count, so a transfer
 * must be announced before it enters the library and signed off after it has left.
 */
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

namespace {

std::atomic<int> g_transfersRunning{0};

}  // namespace

bool LoadEasyBusLibrary() { return EasyBusLibrary().Load(); }

void FreeEasyBusLibrary() {
    // Unloading would remove the code a transfer is still executing. The request is dropped, not
    // postponed.
    if (g_transfersRunning.load(std::memory_order_acquire) > 0) return;
    EasyBusLibrary().Unload();
}

int EasyBusTransfersRunning() { return g_transfersRunning.load(std::memory_order_acquire); }
void EasyBusTransferBegins() { g_transfersRunning.fetch_add(1, std::memory_order_acq_rel); }
void EasyBusTransferEnds() { g_transfersRunning.fetch_sub(1, std::memory_order_acq_rel); }

}  // namespace nemrix
