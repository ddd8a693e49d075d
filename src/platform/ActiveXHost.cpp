/*
 * Holds the installed host as an unowned global pointer and falls back to a function-local static
 * host while none is set.
 */
#include "platform/ActiveXHost.h"

namespace nemrix::platform {

namespace {
ActiveXHost* g_host = nullptr;
}  // namespace

ActiveXHost& GetActiveXHost() {
    static NoActiveXHost platformHost;
    return g_host ? *g_host : platformHost;
}

void SetActiveXHost(ActiveXHost* host) { g_host = host; }

}  // namespace nemrix::platform
