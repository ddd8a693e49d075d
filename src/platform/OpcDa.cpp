/*
 * Hands out the installed OPC DA backend or, with none installed, a built-in one whose calls fail
 * and leave the caller's output empty.
 */
#include "platform/OpcDa.h"

#include <cstdio>

namespace nemrix::platform {

namespace {
OpcDa* g_backend = nullptr;
}  // namespace

OpcResult NoOpcDa::ScanServers(const std::string&, std::vector<OpcServerEntry>& servers) {
    servers.clear();
    return kOpcNotAvailable;
}

OpcResult NoOpcDa::CreateServer(const std::string&, const std::string&, std::shared_ptr<OpcServer>& server) {
    server.reset();
    return kOpcNotAvailable;
}

std::string NoOpcDa::ErrorText(OpcResult result) const {
    // Eight hex digits and the terminator fit; the cast gives %X its unsigned argument, so
    // kOpcNotAvailable prints as 80004001.
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(result));
    return "OPC DA is not available (" + std::string(code) + ")";
}

OpcDa& GetOpcDa() {
    static NoOpcDa platformBackend;
    return g_backend ? *g_backend : platformBackend;
}

void SetOpcDa(OpcDa* backend) { g_backend = backend; }

}  // namespace nemrix::platform
