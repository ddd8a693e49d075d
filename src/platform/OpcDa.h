#pragma once
// OPC Data Access 2.0 as the OPC client drivers reach it: the servers a computer has registered,
// a server got by ProgID (on this computer or another), one group of items on it with its item
// management and synchronous I/O, and the flat browse of the server's item IDs. Every call answers
// a COM-style result code (0 = S_OK, negative = failure); ErrorText gives a code's text.
//
// Strings are byte strings in the program's code page (Windows-1252). A server and a group are
// released by dropping the last reference to them.
//
// OPC DA is a set of COM/DCOM interfaces of Windows programs: Linux has none of it, so the
// platform's backend is not available and answers kOpcNotAvailable to every call. Tests install
// a backend of their own with fake servers.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nemrix::platform {

using OpcResult = int32_t;

inline constexpr OpcResult kOpcOk = 0;  // S_OK
inline constexpr OpcResult kOpcFalse = 1;  // S_FALSE
inline constexpr OpcResult kOpcNotAvailable = static_cast<OpcResult>(0x80004001u);  // E_NOTIMPL
inline constexpr OpcResult kOpcFail = static_cast<OpcResult>(0x80004005u);  // E_FAIL
inline bool OpcSucceeded(OpcResult result) { return result >= 0; }

// Variant types an item may have as its canonical type.
inline constexpr uint16_t kVtEmpty = 0;
inline constexpr uint16_t kVtI2 = 2;
inline constexpr uint16_t kVtI4 = 3;
inline constexpr uint16_t kVtR4 = 4;
inline constexpr uint16_t kVtR8 = 5;
inline constexpr uint16_t kVtBstr = 8;
inline constexpr uint16_t kVtBool = 11;

// A server as a computer's registry lists it.
struct OpcServerEntry {
    std::string ProgId;
    std::string Clsid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::string Vendor;
    std::string Description;
};

// The item management and synchronous I/O of one group.
class OpcGroup {
public:
    virtual ~OpcGroup() = default;
    // Adds one active item (empty access path, client handle 0, requested type VT_EMPTY); on
    // success its server handle and canonical type. The result is the item's error code.
    virtual OpcResult AddItem(const std::string& itemId, uint32_t& serverHandle, uint16_t& canonicalType) = 0;
    // Reads one item from the server's cache; on success the value as the standard variant-to-text
    // conversion gives it, and its quality.
    virtual OpcResult ReadItem(uint32_t serverHandle, std::string& valueText, uint16_t& quality) = 0;
    // Writes one item a string value (the server converts it to the item's type).
    virtual OpcResult WriteItem(uint32_t serverHandle, const std::string& text) = 0;
};

// A server's group management and address-space browsing.
class OpcServer {
public:
    virtual ~OpcServer() = default;
    // Adds a group (client handle 0, no time bias, deadband 0, locale 0); on success the server's
    // handle of the group, the revised update rate and the group's interface.
    virtual OpcResult AddGroup(const std::string& name, bool active, uint32_t requestedRate, uint32_t& groupHandle,
                               uint32_t& revisedRate, std::shared_ptr<OpcGroup>& group) = 0;
    virtual OpcResult RemoveGroup(uint32_t groupHandle, bool force) = 0;
    // The item IDs of the flat address space (filter "*", any type, any access rights).
    virtual OpcResult BrowseFlat(std::vector<std::string>& itemIds) = 0;
};

class OpcDa {
public:
    virtual ~OpcDa() = default;
    // False where the platform has no OPC DA at all.
    virtual bool Available() const = 0;
    // The servers in the registry of the host (empty: this computer), each with the CLSID its
    // ProgID resolves to. A failure (the host's registry cannot be reached) lists none.
    virtual OpcResult ScanServers(const std::string& host, std::vector<OpcServerEntry>& servers) = 0;
    // The ProgID turned into a CLSID, the object created on the host through DCOM (empty host:
    // on this computer) and asked for IOPCServer.
    virtual OpcResult CreateServer(const std::string& host, const std::string& progId,
                                   std::shared_ptr<OpcServer>& server) = 0;
    // The system's text of a result code.
    virtual std::string ErrorText(OpcResult result) const = 0;
};

// A failed COM call, raised with its text.
class OpcError : public std::runtime_error {
public:
    OpcError(OpcResult code, const std::string& text) : std::runtime_error(text), code_(code) {}
    OpcResult Code() const { return code_; }

private:
    OpcResult code_;
};

// The backend of this platform: not available.
class NoOpcDa final : public OpcDa {
public:
    bool Available() const override { return false; }
    OpcResult ScanServers(const std::string&, std::vector<OpcServerEntry>& servers) override;
    OpcResult CreateServer(const std::string&, const std::string&, std::shared_ptr<OpcServer>& server) override;
    std::string ErrorText(OpcResult result) const override;
};

// The backend in force (the platform's unless a test installed another).
OpcDa& GetOpcDa();
// Installs a backend; nullptr restores the platform's. The caller keeps ownership.
void SetOpcDa(OpcDa* backend);

class ScopedOpcDa {
public:
    explicit ScopedOpcDa(OpcDa& backend) { SetOpcDa(&backend); }
    ~ScopedOpcDa() { SetOpcDa(nullptr); }
    ScopedOpcDa(const ScopedOpcDa&) = delete;
    ScopedOpcDa& operator=(const ScopedOpcDa&) = delete;
};

}  // namespace nemrix::platform
