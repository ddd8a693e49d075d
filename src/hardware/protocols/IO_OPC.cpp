/*
 * Connects simulated pins to items on OPC Data Access servers, with one shared driver class for
 * the reading and the writing kind. Starting the driver obtains the server, adds one group and
 * then the items; each step exchanges values through that group once the update rate has passed;
 * stopping removes the group before letting go of the server. Small call wrappers copy results
 * into an item only after success, so an item keeps its last good data when a call fails. The
 * configuration dialog works on a form whose settings are taken over in one go, which rebuilds
 * items and pins together because they are matched by index.
 */
#include "hardware/protocols/IO_OPC.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/model/GrundBT.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "hardware/protocols/OPCclientForm.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// A run warns once that OPC DA is missing: armed again when the drivers stop (not when they stop
// to start again inside the run).
bool g_notAvailableShown = false;

// The size test comes first because std::equal walks b for the length of a and would run past a
// shorter b. The casts are needed because std::tolower is undefined for negative char values.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Orders by the first differing letter in lower case, and a text that is a prefix of another comes
// first. It must fold case the way SameText does, or the sorted list and the duplicate test would
// disagree.
bool LessText(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

constexpr const char* kGroupName = "RealView";
constexpr int kMinStringBytes = 2;  // a String's type tag and length byte

}  // namespace

// ===================================================================================== items

TItemData& TItemList::Add(const std::string& itemId) {
    // Each item is allocated on its own, so a reference handed out here stays valid while the
    // vector grows; Clear ends it.
    items_.push_back(std::make_unique<TItemData>());
    items_.back()->ItemID = itemId;
    return *items_.back();
}

std::vector<std::string> TItemList::ItemIDs() const {
    std::vector<std::string> ids;
    ids.reserve(items_.size());
    for (const auto& item : items_) ids.push_back(item->ItemID);
    return ids;
}

// ===================================================================================== servers

void TOPCServerList::Refresh() {
    // Entries and flags are reset before the scan, so a scan that fails leaves an empty list and
    // not the result for an earlier host.
    entries_.clear();
    RemoteRegistryReached = false;
    RegistryOpened = false;
    ServerBrowserUsed = false;
    UseServerBrowser = !Categories.empty();
    if (ScanRegistryEnabled) ScanRegistry();
}

void TOPCServerList::ScanRegistry() {
    std::vector<platform::OpcServerEntry> found;
    const platform::OpcResult result = platform::GetOpcDa().ScanServers(Host, found);
    if (!platform::OpcSucceeded(result)) return;  // the host's registry cannot be reached
    // Stays false for an empty Host even after a successful scan, because that means this
    // computer; RegistryOpened is the flag that tells success in both cases.
    RemoteRegistryReached = !Host.empty();
    RegistryOpened = true;
    for (const auto& entry : found) AddEntry(entry.ProgId, entry.Clsid, entry.Vendor, entry.Description);
}

// Drops an entry if either its CLSID or its ProgID is known, so the first one found wins.
// Otherwise it is inserted in order: with "Alpha.1" and "Gamma.1" listed, "beta.1" goes to index
// 1.
void TOPCServerList::AddEntry(const std::string& progId, const std::string& clsid, const std::string& vendor,
                              const std::string& description) {
    for (const auto& entry : entries_) {
        if (SameText(entry.CLSID, clsid) || SameText(entry.ProgID, progId)) return;
    }
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), progId,
                                     [](const std::string& id, const TOPCServerInfo& e) { return LessText(id, e.ProgID); });
    entries_.insert(at, TOPCServerInfo{progId, clsid, vendor, description});
}

std::vector<std::string> TOPCServerList::ProgIDs() const {
    std::vector<std::string> ids;
    ids.reserve(entries_.size());
    for (const auto& entry : entries_) ids.push_back(entry.ProgID);
    return ids;
}

int TOPCServerList::IndexOf(const std::string& progId) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (SameText(entries_[i].ProgID, progId)) return static_cast<int>(i);
    }
    return -1;
}

// ===================================================================================== port

void TOPC_DA2_Client_Port::BuildItemPins(int count, bool read) {
    // The old pins go first, so the port can be rebuilt for a new item count. A count of 2 gives
    // $R0 and $R1 for reading, but W0, W1 and EN for writing, one pin more than there are items.
    ClearPinList();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (read) {
            AddPin("Read Item " + n, "$R" + n, 0.0L, 5.0L, false);
        } else {
            AddPin("Write Item " + n, "W" + n, 0.0L, 5.0L, false);
        }
    }
    // EN must be added last: WriteItems finds it as the last pin and matches the pins before it to
    // the items by index.
    if (!read) AddPin("Write Enable", "EN", 0.0L, 5.0L, false);
    SetIsInput(read);
}

// ===================================================================================== calls

platform::OpcResult OpcAddGroup(platform::OpcServer& server, uint32_t updateRate, uint32_t& groupHandle,
                                std::shared_ptr<platform::OpcGroup>& group) {
    uint32_t revisedRate = 0;
    // The rate the server answers with is not kept; the step goes on timing itself by the
    // configured rate.
    const platform::OpcResult result = server.AddGroup(kGroupName, true, updateRate, groupHandle, revisedRate, group);
    // Connect ignores the result and tests the pointer, so a failure must leave it empty.
    if (!platform::OpcSucceeded(result)) group.reset();
    return result;
}

platform::OpcResult OpcAddItem(platform::OpcGroup& group, TItemData& item) {
    uint32_t handle = 0;
    uint16_t type = platform::kVtEmpty;
    // The call fills local variables, so a failure cannot disturb the handle and type the item
    // already holds.
    const platform::OpcResult result = group.AddItem(item.ItemID, handle, type);
    if (platform::OpcSucceeded(result)) {
        item.ServerHandle = handle;
        item.CanonicalType = type;
    }
    return result;
}

platform::OpcResult OpcReadItem(platform::OpcGroup& group, TItemData& item) {
    std::string text;
    uint16_t quality = 0;
    const platform::OpcResult result = group.ReadItem(item.ServerHandle, text, quality);
    if (platform::OpcSucceeded(result)) {
        item.ValueText = text;
        item.Quality = quality;
    }
    return result;
}

platform::OpcResult OpcWriteItem(platform::OpcGroup& group, TItemData& item, const std::string& text) {
    return group.WriteItem(item.ServerHandle, text);
}

platform::OpcResult OpcBrowseFlat(platform::OpcServer& server, std::vector<std::string>& itemIds) {
    // IDs from an earlier browse are dropped before the call, so they are gone even if it fails.
    itemIds.clear();
    return server.BrowseFlat(itemIds);
}

std::shared_ptr<platform::OpcServer> GetOpcServer(const std::string& host, const std::string& progId) {
    platform::OpcDa& opc = platform::GetOpcDa();
    std::shared_ptr<platform::OpcServer> server;
    const platform::OpcResult result = opc.CreateServer(host, progId, server);
    // A success code without a server object is treated as kOpcFail. Callers therefore get a
    // usable pointer or an exception, and need no null test.
    if (!platform::OpcSucceeded(result) || !server) {
        throw platform::OpcError(platform::OpcSucceeded(result) ? platform::kOpcFail : result,
                                 opc.ErrorText(platform::OpcSucceeded(result) ? platform::kOpcFail : result));
    }
    return server;
}

std::string OpcNotAvailableText() {
    // The accented letters are single bytes (\xFC is the u umlaut), so these texts are in a
    // one-byte code page and not in UTF-8.
    return ByLanguage(
        "OPC DA ist unter Linux nicht verf\xFC" "gbar: es k\xF6nnen keine OPC-Server gefunden oder verbunden werden.",
        "OPC DA is not available on Linux: no OPC servers can be found or connected.",
        "OPC DA n'est pas disponible sous Linux : aucun serveur OPC ne peut \xEAtre trouv\xE9 ni connect\xE9.");
}

// ===================================================================================== driver

namespace {

// The name of a client that names no server yet.
const char* DefaultClientName(bool read) {
    return read ? "OPC Data Access V2 Client (Read)" : "OPC Data Access V2 Client (Write)";
}

}  // namespace

TOPC_DA2_Client::TOPC_DA2_Client(bool read) : read_(read) {
    // The port has to exist before the pin table is built, and Port() relies on it being the first
    // entry of SubPorts. With no items yet, a read client starts without pins and a write client
    // with EN alone.
    auto port = std::make_unique<TOPC_DA2_Client_Port>();
    port->Name = read ? "Read items" : "Write items";
    port->BuildItemPins(0, read);
    SubPorts.push_back(std::move(port));
    BuildPinTable();
    UpdatePorts();
    HelpContext = kHelpContext;
}

TOPC_DA2_Client::~TOPC_DA2_Client() = default;

void TOPC_DA2_Client::ReleaseInterfaces() {
    GroupInterface.reset();
    ServerInterface.reset();
}

void TOPC_DA2_Client::Connect() {
    // A group left from an earlier connection is removed while its server is still held, before a
    // new one is added under the same name.
    if (GroupInterface && ServerInterface) ServerInterface->RemoveGroup(GroupHandle, false);
    GroupInterface.reset();
    // Throws platform::OpcError if the server cannot be had; a server already held is used again.
    if (!ServerInterface) ServerInterface = GetOpcServer(Host, Server);
    OpcAddGroup(*ServerInterface, static_cast<uint32_t>(UpdateRate), GroupHandle, GroupInterface);
    // Without a group no item can be added, so handles and types stay as they were. The server
    // remains held, and the read and write steps skip their calls.
    if (!GroupInterface) return;
    // An item that cannot be added keeps the server handle it had.
    for (int i = 0; i < Items.Count(); ++i) OpcAddItem(*GroupInterface, Items[i]);
}

void TOPC_DA2_Client::SimStart() {
    if (Running) return;
    // Process-wide COM security has no counterpart here.
    if (Server.empty()) return;
    if (!platform::GetOpcDa().Available()) {
        if (!g_notAvailableShown) {
            g_notAvailableShown = true;
            ShowDriverMessage(Name, OpcNotAvailableText());
        }
        return;
    }
    // Connecting comes before the base class start, so an exception from GetOpcServer leaves that
    // start undone.
    Connect();
    TIOInterface::SimStart();
    // The first exchange waits one whole update rate: started at tick 10000 with a rate of 500, it
    // comes at 10500.
    TimeStamp = platform::GetClock().TickCount();
}

void TOPC_DA2_Client::SimStop() {
    // Said once per run: a stop inside the run (a restart, the client's own dialog) keeps it said.
    if (!RunRestarting() && !RunningFlag()) g_notAvailableShown = false;
    // This test follows the re-arming above because clients that could not connect were never
    // running, yet their stop must arm the warning for the next run.
    if (!Running) return;
    TIOInterface::SimStop();
    // Removing the group needs both interfaces, so they are released only afterwards.
    if (ServerInterface && GroupInterface) ServerInterface->RemoveGroup(GroupHandle, false);
    ReleaseInterfaces();
}

void TOPC_DA2_Client::MachEsJetzt() {
    if (!Running) return;
    const uint32_t now = platform::GetClock().TickCount();
    if (now < TimeStamp) TimeStamp = now;  // the tick count wrapped
    // The sum is taken in 64 bits because it can pass the 32-bit range: a stamp of 4294967200 plus
    // 500 would wrap to 404, and the exchange would be due at once. A negative rate counts as 0,
    // which serves the items in every step.
    if (uint64_t{now} < uint64_t{TimeStamp} + static_cast<uint64_t>(std::max(UpdateRate, 0))) return;
    TimeStamp = now;
    if (read_) {
        ReadItems();
    } else {
        WriteItems();
    }
}

void TOPC_DA2_Client::ReadItems() {
    TPinList& pins = Port().Pins;
    // Items and pins are separate lists, so the shorter one sets the limit and no index runs past
    // either.
    const int count = std::min(Items.Count(), static_cast<int>(pins.size()));
    for (int i = 0; i < count; ++i) {
        TItemData& item = Items[i];
        if (GroupInterface) OpcReadItem(*GroupInterface, item);
        TPin& pin = *pins[static_cast<std::size_t>(i)];
        // Runs even if the read failed or there is no group; ValueText then still holds the
        // earlier text, and the pin is given that again.
        pin.SetValue(TextToValue(item.ValueText));
        pin.TextValue = item.ValueText;
    }
}

void TOPC_DA2_Client::WriteItems() {
    TPinList& pins = Port().Pins;
    if (pins.empty()) return;
    TPin& enable = *pins.back();
    // The level is stored before the early return below, so a falling edge is remembered and the
    // next rise counts as a change. On that rise every item is written, even one whose pin did not
    // move while EN was low.
    const uint8_t level = enable.IsHigh() ? 1 : 0;
    bool enableChanged = false;
    if (level != enable.ScratchState) {
        enable.ScratchState = level;
        enableChanged = true;
    }
    if (level == 0) return;
    // One less than the pins, so that EN itself is not written to an item.
    const int count = std::min(Items.Count(), static_cast<int>(pins.size()) - 1);
    for (int i = 0; i < count; ++i) {
        TItemData& item = Items[i];
        TPin& pin = *pins[static_cast<std::size_t>(i)];
        // Text items are compared and sent as text, all others as numbers. An item whose type was
        // never learnt is kVtEmpty and takes the numeric branch.
        if (item.CanonicalType == platform::kVtBstr) {
            if (pin.TextValue != pin.ScratchText || enableChanged) {
                item.ValueText = pin.TextValue;
                if (GroupInterface) OpcWriteItem(*GroupInterface, item, item.ValueText);
                pin.ScratchText = pin.TextValue;
            }
        } else {
            const long double v = pin.GetValue();
            // With EN staying high, 2.5 is sent once and not again until the pin shows another
            // value, such as 3.0.
            if (enableChanged || v != pin.ScratchValue) {
                item.ValueText = LocalizeDecimalSeparator(FormatGeneral(v, 15, 0));
                if (GroupInterface) OpcWriteItem(*GroupInterface, item, item.ValueText);
                pin.ScratchValue = v;
            }
        }
    }
}

// Returns nullptr because the driver's own form takes the place of the usual dialog. getKonfigData
// then fills the form, RunConfigDialog shows it, and ApplyConfig or RestoreConfig ends its life.
TPropDialog* TOPC_DA2_Client::CreateConfigDialog() {
    form_ = MakeOPCclientForm();
    return nullptr;
}

void TOPC_DA2_Client::getKonfigData() {
    TIOInterface::getKonfigData();
    if (form_) form_->Fill(*this);
}

int TOPC_DA2_Client::RunConfigDialog() {
    // Only a result of 1 keeps the edit; with no form the result is 2, which goes the way of a
    // cancelled dialog.
    const int result = form_ ? form_->ShowModal() : 2;
    if (result != 1) RestoreConfig();
    return result;
}

void TOPC_DA2_Client::RestoreConfig() {
    TIOInterface::RestoreConfig();
    form_.reset();
}

// Reads the current Server, so ApplyConfig calls it after taking over the new one; clearing the
// server brings the default name back.
std::string TOPC_DA2_Client::ClientName() const { return Server.empty() ? DefaultClientName(read_) : Server; }

void TOPC_DA2_Client::ApplyConfig() {
    TIOInterface::ApplyConfig();
    if (!form_) return;
    // The form goes with this edit, however it ends.
    const std::unique_ptr<TOPCclientForm> form = std::move(form_);
    // A form confirmed as it came up changes nothing: the pins, their values and the connection
    // stay; the client is still named after its server.
    if (form->HostText == Host && form->ServerText == Server && form->UpdateRate == UpdateRate &&
        form->UsedItems == Items.ItemIDs()) {
        Name = ClientName();
        return;
    }
    // A driver edited during a run is reconnected to what the dialog set.
    const bool wasRunning = Running;
    // Stopped before the items are replaced, since their handles belong to the group being
    // removed.
    if (wasRunning) SimStop();

    if (form->ServerText != Server) ReleaseInterfaces();
    // Which item IDs had a text input, for a platform where no item type can be learnt.
    std::map<std::string, bool> hadText;
    {
        // Has to be read before the items and pins are rebuilt below. Keyed by item ID and not by
        // index, so an item moved in the list keeps its text input.
        const TPinList& pins = Port().Pins;
        for (int i = 0; i < Items.Count() && i < static_cast<int>(pins.size()); ++i) {
            hadText[Items[i].ItemID] = pins[static_cast<std::size_t>(i)]->IsTextPin();
        }
    }
    Host = form->HostText;
    Server = form->ServerText;
    Name = ClientName();
    UpdateRate = form->UpdateRate;
    Items.Clear();
    for (const std::string& id : form->UsedItems) Items.Add(id);
    Port().BuildItemPins(Items.Count(), read_);

    const bool available = platform::GetOpcDa().Available();
    if (available) SimStart();  // learns the items' types; raises when the server cannot be got
    TPinList& pins = Port().Pins;
    for (int i = 0; i < Items.Count(); ++i) {
        TPin& pin = *pins[static_cast<std::size_t>(i)];
        // Replaces the general "Read Item 0" or "Write Item 0" by the item's ID.
        pin.Description = Items[i].ItemID;
        if (read_) continue;
        // Where OPC is available the type learnt from the server decides; elsewhere the earlier
        // pin does, and an ID not seen before is absent from the map and gives false.
        const bool text = available ? Items[i].CanonicalType == platform::kVtBstr : hadText[Items[i].ItemID];
        // A text item at index 0 changes its label from W0 to $W0. Read pins carry the "$" from
        // the start, which is why they are skipped above.
        if (text) pin.Label = "$" + pin.Label;
    }
    // Ends the connection that was made only to learn the types. The pin table is built after the
    // labels are final, and a driver that was running is then started again.
    SimStop();
    BuildPinTable();
    if (wasRunning) SimStart();
}

// The order and kinds of these fields are the saved format and must match readFromStream. Of each
// item only the ID is stored; handle and type are learnt again on connecting.
void TOPC_DA2_Client::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteString(Host);
    writer.WriteString(Server);
    writer.WriteInteger(UpdateRate);
    writer.WriteInteger(Items.Count());
    for (int i = 0; i < Items.Count(); ++i) writer.WriteString(Items[i].ItemID);
}

void TOPC_DA2_Client::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    Host = reader.ReadString();
    Server = reader.ReadString();
    UpdateRate = reader.ReadInteger();
    const int32_t count = reader.ReadInteger();
    if (count < 0) throw InvalidPropertyValue();
    // Refuses a count the remaining data cannot hold before the old items are dropped: 10 bytes
    // left allow at most 5 strings. Dividing the bytes avoids the overflow that multiplying a huge
    // count could cause.
    if (count > reader.BytesLeft() / kMinStringBytes) throw StreamReadError();
    Items.Clear();
    for (int32_t i = 0; i < count; ++i) Items.Add(reader.ReadString());
}

TOPC_DA2_ReadClient::TOPC_DA2_ReadClient() : TOPC_DA2_Client(true) { Name = DefaultClientName(true); }

TOPC_DA2_WriteClient::TOPC_DA2_WriteClient() : TOPC_DA2_Client(false) { Name = DefaultClientName(false); }

// Registers just the two concrete clients; their shared base has a protected constructor and is
// not created by itself.
void RegisterOpcClients() {
    RegisterClass<TOPC_DA2_ReadClient>();
    RegisterClass<TOPC_DA2_WriteClient>();
}

}  // namespace nemrix
