/*
 * Keeps scripted servers, items and result codes in plain maps that a test fills in, and serves
 * them through the platform's server and group interfaces. A call passes from the fake to a server
 * object and on to a group object; both work on the same Server entry by reference, so a result or
 * value the test changes later shows in the next call. Calls are logged before their outcome is
 * decided, so refused ones appear in the log too.
 */
#pragma once
// An OPC DA backend for the tests: servers registered per host (ProgID, CLSID, vendor,
// description), each with items (canonical type, value text, the result of each call), and one
// log of every call in order:
//     "Scan <host>", "Create <host>|<ProgID>", "AddGroup <name> <active> <rate>", "RemoveGroup <h> <force>",
//     "AddItem <ID>", "Read <ID>", "Write <ID>=<text>", "Browse", "ReleaseGroup", "ReleaseServer".
// Install it with platform::ScopedOpcDa.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/OpcDa.h"

namespace nemrix::test {

// The server and group objects keep references to this fake and to an entry of Servers, and their
// destructors write to Log. So the fake must outlive them, and an entry must not be erased while
// one of them is in use.
class FakeOpcDa : public platform::OpcDa {
public:
    struct Item {
        uint16_t Type = platform::kVtR8;
        std::string Value;
        platform::OpcResult AddResult = platform::kOpcOk;
        platform::OpcResult ReadResult = platform::kOpcOk;
        platform::OpcResult WriteResult = platform::kOpcOk;
        // 0 means not added yet.
        uint32_t Handle = 0;  // given by the first successful add
    };
    struct Server {
        std::map<std::string, Item> Items;
        std::vector<std::string> BrowseOrder;  // item IDs as the browse gives them
        platform::OpcResult CreateResult = platform::kOpcOk;
        platform::OpcResult GroupResult = platform::kOpcOk;
    };

    std::map<std::string, std::vector<platform::OpcServerEntry>> Registry;  // by host
    std::map<std::string, Server> Servers;                                  // by ProgID
    std::map<std::string, platform::OpcResult> ScanResults;                 // by host
    std::vector<std::string> Log;
    uint32_t LastRequestedRate = 0;

    // A server registered on the host with items (in browse order) of one type.
    Server& AddServer(const std::string& host, const std::string& progId, const std::string& clsid,
                      const std::vector<std::string>& items = {}, uint16_t type = platform::kVtR8) {
        // Registry is what a scan lists, Servers is what a create finds. Registering one ProgID on
        // two hosts gives two scan entries but a single shared Server.
        Registry[host].push_back({progId, clsid, "Vendor of " + progId, "Description of " + progId});
        Server& server = Servers[progId];
        for (const std::string& id : items) AddItem(progId, id, type);
        return server;
    }
    // Also works for a ProgID that was never registered: the server then can be created but no
    // scan lists it. Repeating an ID resets type and value, keeps its handle and result codes, and
    // lists the ID twice in the browse.
    Item& AddItem(const std::string& progId, const std::string& id, uint16_t type, const std::string& value = "0") {
        Server& server = Servers[progId];
        server.BrowseOrder.push_back(id);
        Item& item = server.Items[id];
        item.Type = type;
        item.Value = value;
        return item;
    }
    // Throws std::out_of_range for an unknown ProgID or item, where operator[] would quietly add
    // an empty one.
    Item& ItemOf(const std::string& progId, const std::string& id) { return Servers.at(progId).Items.at(id); }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> log;
        log.swap(Log);
        return log;
    }
    // The log lines that begin with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : Log) {
            // A line shorter than the prefix doesn't match. The prefix "Release" finds both
            // "ReleaseGroup" and "ReleaseServer"; "Read " finds only reads.
            if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
        }
        return lines;
    }

    bool Available() const override { return true; }

    platform::OpcResult ScanServers(const std::string& host, std::vector<platform::OpcServerEntry>& servers) override {
        Log.push_back("Scan " + host);
        // Cleared first, so a failed scan leaves the caller an empty list and not the previous
        // one.
        servers.clear();
        const auto result = ScanResults.find(host);
        // Only a failure code ends the scan here; a host without an entry in either map gives
        // success with no servers.
        if (result != ScanResults.end() && !platform::OpcSucceeded(result->second)) return result->second;
        const auto found = Registry.find(host);
        if (found != Registry.end()) servers = found->second;
        return platform::kOpcOk;
    }

    platform::OpcResult CreateServer(const std::string& host, const std::string& progId,
                                     std::shared_ptr<platform::OpcServer>& server) override {
        Log.push_back("Create " + host + "|" + progId);
        // The host is logged but plays no part in the lookup.
        const auto found = Servers.find(progId);
        if (found == Servers.end()) return kUnknownProgId;
        if (!platform::OpcSucceeded(found->second.CreateResult)) return found->second.CreateResult;
        server = std::make_shared<FakeServer>(*this, found->second);
        return platform::kOpcOk;
    }

    std::string ErrorText(platform::OpcResult result) const override {
        if (result == kUnknownProgId) return "Invalid class string";
        return "Fake error " + std::to_string(result);
    }

    static constexpr platform::OpcResult kUnknownProgId = static_cast<platform::OpcResult>(0x800401F3u);

private:
    class FakeGroup : public platform::OpcGroup {
    public:
        FakeGroup(FakeOpcDa& fake, Server& server) : fake_(fake), server_(server) {}
        // Logged when the last shared_ptr to the group goes, which is separate from the
        // RemoveGroup call.
        ~FakeGroup() override { fake_.Log.push_back("ReleaseGroup"); }
        platform::OpcResult AddItem(const std::string& id, uint32_t& handle, uint16_t& type) override {
            fake_.Log.push_back("AddItem " + id);
            const auto found = server_.Items.find(id);
            if (found == server_.Items.end()) return kUnknownItem;
            if (!platform::OpcSucceeded(found->second.AddResult)) return found->second.AddResult;
            // The handle is given once and stays with the item: adding A, B and then A again gives
            // 1, 2, 1, also when the second add of A comes from another group.
            if (found->second.Handle == 0) found->second.Handle = ++fake_.nextHandle_;
            handle = found->second.Handle;
            type = found->second.Type;
            return platform::kOpcOk;
        }
        platform::OpcResult ReadItem(uint32_t handle, std::string& value, uint16_t& quality) override {
            Item* item = ByHandle(handle);
            // An unknown handle 9 is logged as "Read #9".
            fake_.Log.push_back("Read " + Id(handle));
            if (item == nullptr) return kInvalidHandle;
            if (!platform::OpcSucceeded(item->ReadResult)) return item->ReadResult;
            value = item->Value;
            quality = 192;
            return platform::kOpcOk;
        }
        platform::OpcResult WriteItem(uint32_t handle, const std::string& text) override {
            Item* item = ByHandle(handle);
            fake_.Log.push_back("Write " + Id(handle) + "=" + text);
            if (item == nullptr) return kInvalidHandle;
            if (!platform::OpcSucceeded(item->WriteResult)) return item->WriteResult;
            // The text is stored unchecked against the item's type. As the item belongs to the
            // server, reads through its other groups see the new value as well.
            item->Value = text;
            return platform::kOpcOk;
        }

    private:
        static constexpr platform::OpcResult kUnknownItem = static_cast<platform::OpcResult>(0xC0040007u);
        static constexpr platform::OpcResult kInvalidHandle = static_cast<platform::OpcResult>(0xC0040001u);
        Item* ByHandle(uint32_t handle) {
            for (auto& [id, item] : server_.Items) {
                // Items not yet added all hold handle 0, so without the second test a handle of 0
                // would match the first of them.
                if (item.Handle == handle && handle != 0) return &item;
            }
            return nullptr;
        }
        std::string Id(uint32_t handle) {
            for (auto& [id, item] : server_.Items) {
                if (item.Handle == handle && handle != 0) return id;
            }
            return "#" + std::to_string(handle);
        }
        FakeOpcDa& fake_;
        Server& server_;
    };

    class FakeServer : public platform::OpcServer {
    public:
        FakeServer(FakeOpcDa& fake, Server& server) : fake_(fake), server_(server) {}
        ~FakeServer() override { fake_.Log.push_back("ReleaseServer"); }
        platform::OpcResult AddGroup(const std::string& name, bool active, uint32_t rate, uint32_t& handle,
                                     uint32_t& revised, std::shared_ptr<platform::OpcGroup>& group) override {
            fake_.Log.push_back("AddGroup " + name + " " + (active ? "1" : "0") + " " + std::to_string(rate));
            // Recorded before the result is looked at, so a refused group also leaves its rate
            // here.
            fake_.LastRequestedRate = rate;
            if (!platform::OpcSucceeded(server_.GroupResult)) return server_.GroupResult;
            handle = ++fake_.nextGroup_;
            revised = rate;
            group = std::make_shared<FakeGroup>(fake_, server_);
            return platform::kOpcOk;
        }
        // Logs and succeeds for whatever handle is given; the group object lives on until its
        // shared_ptr is released.
        platform::OpcResult RemoveGroup(uint32_t handle, bool force) override {
            fake_.Log.push_back("RemoveGroup " + std::to_string(handle) + " " + (force ? "1" : "0"));
            return platform::kOpcOk;
        }
        platform::OpcResult BrowseFlat(std::vector<std::string>& ids) override {
            fake_.Log.push_back("Browse");
            ids = server_.BrowseOrder;
            return platform::kOpcOk;
        }

    private:
        FakeOpcDa& fake_;
        Server& server_;
    };

    // Counted up before use, so the first handle is 1 and 0 stays free for "none". The count runs
    // across all servers, which keeps item handles distinct between them.
    uint32_t nextHandle_ = 0;
    uint32_t nextGroup_ = 0;
};

}  // namespace nemrix::test
