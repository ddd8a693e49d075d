#pragma once
// The OPC Data Access 2.0 client drivers: TOPC_DA2_ReadClient reads a list of server items into
// its outputs, TOPC_DA2_WriteClient writes its inputs into a list of server items. Both are
// TOPC_DA2_Client, whose one port (TOPC_DA2_Client_Port) has one pin per item in list order (the
// write client's last pin "Write Enable" EN).
//
// Run start connects: the server (by ProgID, on the host or this computer), one active group
// "RealView" at the update rate, the items in order (an item whose adding fails keeps the server
// handle it had). The step serves the items at most once per update rate: the read client reads
// each from the server's cache (a failed read keeps the pin's value and text), the write client
// writes while EN is high: every item on EN's rising edge, afterwards only the changed ones. Run
// stop removes the group and releases the server. The last written values and texts and EN's
// previous level live in the pins' scratch state and survive from run to run.
//
// The road to the servers is platform::OpcDa. Where it is not available (Linux) nothing connects:
// a run with clients whose server is set warns once (OpcNotAvailableText) and those drivers stay
// stopped with their pins as they were, and the dialog lists no server.
//
// The property dialog is a form of its own (TOPCclientForm, OPCclientForm.h), made per edit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"
#include "platform/OpcDa.h"

namespace nemrix {

class TOPCclientForm;

// One configured item: its ID and what adding, reading and writing it learnt.
struct TItemData {
    std::string ItemID;
    uint32_t ServerHandle = 0;
    uint16_t CanonicalType = platform::kVtEmpty;
    std::string ValueText;  // the last value read or written
    uint16_t Quality = 0;   // of the last read
};

class TItemList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TItemData& operator[](int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    TItemData& Add(const std::string& itemId);
    void Clear() { items_.clear(); }
    std::vector<std::string> ItemIDs() const;

private:
    std::vector<std::unique_ptr<TItemData>> items_;
};

struct TOPCServerInfo {
    std::string ProgID;
    std::string CLSID;
    std::string Vendor;
    std::string Description;
};

// The OPC servers registered on one host, sorted by ProgID (compared without case); a ProgID or a
// CLSID is listed once.
class TOPCServerList {
public:
    std::vector<std::string> Categories;  // none in this program: the list comes from the registry
    std::string Host;
    std::function<void(int percent)> OnProgress;  // never set
    bool RemoteRegistryReached = false;
    bool RegistryOpened = false;
    bool ServerBrowserUsed = false;
    bool ScanRegistryEnabled = true;
    bool UseServerBrowser = false;

    // Frees the old entries, then scans the registry.
    void Refresh();
    void ScanRegistry();
    // Adds nothing when the CLSID or the ProgID is already listed.
    void AddEntry(const std::string& progId, const std::string& clsid, const std::string& vendor,
                  const std::string& description);

    int Count() const { return static_cast<int>(entries_.size()); }
    const TOPCServerInfo& Entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
    std::vector<std::string> ProgIDs() const;
    // The entry of that ProgID (compared without case), or -1.
    int IndexOf(const std::string& progId) const;

private:
    std::vector<TOPCServerInfo> entries_;
};

class TOPC_DA2_Client_Port : public TIOPort {
    NEMRIX_CLASS(TOPC_DA2_Client_Port, TIOPort)
public:
    // n item pins ("Read Item i" $Ri, or "Write Item i" Wi and then "Write Enable" EN), each 0..5;
    // an input port for the read kind, an output port for the write kind.
    void BuildItemPins(int count, bool read);
};

// The OPC calls of the drivers: each answers the COM result.
platform::OpcResult OpcAddGroup(platform::OpcServer& server, uint32_t updateRate, uint32_t& groupHandle,
                                std::shared_ptr<platform::OpcGroup>& group);
platform::OpcResult OpcAddItem(platform::OpcGroup& group, TItemData& item);
platform::OpcResult OpcReadItem(platform::OpcGroup& group, TItemData& item);
platform::OpcResult OpcWriteItem(platform::OpcGroup& group, TItemData& item, const std::string& text);
platform::OpcResult OpcBrowseFlat(platform::OpcServer& server, std::vector<std::string>& itemIds);
// The server of that ProgID on the host (empty: this computer); raises platform::OpcError with the
// error's text when it cannot be got.
std::shared_ptr<platform::OpcServer> GetOpcServer(const std::string& host, const std::string& progId);

// "OPC DA is not available on Linux: ..." in the current language.
std::string OpcNotAvailableText();

class TOPC_DA2_Client : public TIOInterface {
    NEMRIX_CLASS(TOPC_DA2_Client, TIOInterface)
public:
    static constexpr int32_t kDefaultUpdateRate = 500;
    static constexpr int kHelpContext = 36006;

    ~TOPC_DA2_Client() override;

    // Fields in declared order.
    std::string Host;
    std::string Server;  // ProgID
    TItemList Items;
    int32_t UpdateRate = kDefaultUpdateRate;
    uint32_t TimeStamp = 0;
    std::shared_ptr<platform::OpcServer> ServerInterface;
    std::shared_ptr<platform::OpcGroup> GroupInterface;
    uint32_t GroupHandle = 0;

    bool IsReadClient() const { return read_; }
    TOPC_DA2_Client_Port& Port() const { return static_cast<TOPC_DA2_Client_Port&>(*SubPorts.at(0)); }
    // The form of the open property edit (nullptr outside one).
    TOPCclientForm* Form() const { return form_.get(); }

    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    TPropDialog* CreateConfigDialog() override;
    void getKonfigData() override;
    int RunConfigDialog() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    // The client is named after its server; without one it keeps the name it was made with.
    std::string ClientName() const;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

protected:
    explicit TOPC_DA2_Client(bool read);

private:
    void Connect();
    void ReleaseInterfaces();
    void ReadItems();
    void WriteItems();

    bool read_;
    std::unique_ptr<TOPCclientForm> form_;
};

class TOPC_DA2_ReadClient : public TOPC_DA2_Client {
    NEMRIX_CLASS(TOPC_DA2_ReadClient, TOPC_DA2_Client)
public:
    TOPC_DA2_ReadClient();
    std::string Praefix() const override { return "OPCR-"; }
    std::string BiboName() const override { return "OPC DA V2 Client\r(READ)"; }
    std::string Beschriftung() const override { return "OPC"; }
};

class TOPC_DA2_WriteClient : public TOPC_DA2_Client {
    NEMRIX_CLASS(TOPC_DA2_WriteClient, TOPC_DA2_Client)
public:
    TOPC_DA2_WriteClient();
    std::string Praefix() const override { return "OPCW-"; }
    std::string BiboName() const override { return "OPC DA V2 Client\r(WRITE)"; }
    std::string Beschriftung() const override { return "OPC"; }
};

void RegisterOpcClients();

}  // namespace nemrix
