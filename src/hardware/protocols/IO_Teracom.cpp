/*
 * Drives SNMP relay and sensor boxes from model tables. Build turns a table into three ports, in
 * the order write, read, control, and into OID lists that run parallel to the pins. OutputsChanged
 * collects falling edges of the control pins in PendingFlags, BuildRequest makes a set request
 * from them or else a get request for the read pins, and ParseReply assigns the values by OID. A
 * set is followed by a get that reads the states back. A box that stays silent is asked with the
 * other enterprise prefix next, so the OID lists are rebuilt whenever the prefix changes.
 */
#include "hardware/protocols/IO_Teracom.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/text/PinValueText.h"

namespace nemrix {

// ===================================================================================== base

TTeracomSNMP::TTeracomSNMP() {
    Prefixes();
    BaseAddress = kPrefix38783;
    UpdatePorts();
    // Within this constructor the call reaches the base version, which only clears the lists;
    // TTeracomBox::Build fills them later.
    BuildOIDLists();
}

const std::vector<std::string>& TTeracomSNMP::Prefixes() {
    // kPrefix17095 and kPrefix38783 are indices into this list, so its order is tied to them.
    static const std::vector<std::string> prefixes = {"1.3.6.1.4.1.17095", "1.3.6.1.4.1.38783"};
    return prefixes;
}

std::string TTeracomSNMP::EnterpiseID() const {
    // Any address other than kPrefix38783 counts as the first prefix, which keeps the index within
    // the list.
    return Prefixes()[BaseAddress == kPrefix38783 ? kPrefix38783 : kPrefix17095] + ".";
}

std::string TTeracomSNMP::MapID(const std::string& suffix) const {
    const std::string id = EnterpiseID();
    // The suffixes begin with a dot, so the one at the end of the id is cut off:
    // "1.3.6.1.4.1.38783." and ".3.1.1.0" give "1.3.6.1.4.1.38783.3.1.1.0".
    return id.substr(0, id.size() - 1) + suffix;
}

void TTeracomSNMP::BuildOIDLists() {
    ReadOids.clear();
    WriteOids.clear();
}

void TTeracomSNMP::writeToStream(QIODevice* stream, TWriter& writer) {
    if (!RecordingSettingsOnly()) {
        TSNMPC::writeToStream(stream, writer);
        return;
    }
    // The prefix is the one the box answered to last (a box that does not answer is asked with
    // the other one): what a run learns, no setting. A record of the settings writes the first
    // one asked.
    struct TLearned {
        TTeracomSNMP& box;
        uint16_t prefix;
        std::vector<uint16_t> ports;
        // Restoring in the destructor brings the learned prefix back even when writing throws.
        // Only ports saved so far are touched.
        ~TLearned() {
            box.BaseAddress = prefix;
            for (std::size_t i = 0; i < ports.size() && i < box.SubPorts.size(); ++i) box.SubPorts[i]->BaseAddress = ports[i];
        }
    } learned{*this, BaseAddress, {}};
    for (auto& port : SubPorts) {
        learned.ports.push_back(port->BaseAddress);
        // Compares with the box's own address, so this loop has to run before BaseAddress is
        // changed below. Ports with an address of their own keep it.
        if (port->BaseAddress == BaseAddress) port->BaseAddress = kPrefix38783;
    }
    BaseAddress = kPrefix38783;
    TSNMPC::writeToStream(stream, writer);
}

void TTeracomSNMP::readFromStream(QIODevice* stream, TReader& reader) {
    TSNMPC::readFromStream(stream, reader);
    // The lists contain full OIDs, which must follow the prefix in force after the record is read.
    BuildOIDLists();
}

void TTeracomSNMP::OnNoReply() {
    // Alternates between the two: 38783, then 17095, then 38783 again, for as long as no reply
    // comes.
    BaseAddress = BaseAddress != kPrefix17095 ? kPrefix17095 : kPrefix38783;
    UpdatePorts();
    BuildOIDLists();
}

// ===================================================================================== boxes

void TTeracomBox::Build(const TTeracomModel& model) {
    // Only the address is kept. The models are function-local statics, so it stays valid for the
    // life of the boxes.
    model_ = &model;
    Name = model.Name;
    Client->Host = model.Host;
    FreePorts();
    auto write = std::make_unique<TIOPort>();
    write->Name = "Status (Write)";
    for (const TTeracomPin& pin : model.Writes) write->AddPin(pin.Description, pin.Label, 0.0L, 5.0L, false);
    write->SetIsInput(false);
    auto read = std::make_unique<TIOPort>();
    read->Name = "Status (Read)";
    for (const TTeracomPin& pin : model.Reads) read->AddPin(pin.Description, pin.Label, 0.0L, 5.0L, false);
    read->SetIsInput(true);
    auto control = std::make_unique<TIOPort>();
    control->Name = "Control";
    for (const TTeracomControl& pin : model.Controls) control->AddPin(pin.Description, pin.Label, 0.0L, 5.0L, false);
    control->SetIsInput(false);
    // BSY must stay the last control pin: the other methods take Pins.size() - 1 as the number of
    // inputs, and the index of an input is also its index in model.Controls and its bit in
    // PendingFlags.
    control->AddPin("Busy", "BSY", 0.0L, 5.0L, false).Direction = 0;
    SubPorts.push_back(std::move(write));
    SubPorts.push_back(std::move(read));
    SubPorts.push_back(std::move(control));
    UpdatePorts();
    // Now that model_ is set, this fills the lists that the base constructor left empty.
    BuildOIDLists();
    BuildPinTable();
}

void TTeracomBox::BuildOIDLists() {
    TTeracomSNMP::BuildOIDLists();
    // There is nothing to map until Build has set the model.
    if (model_ == nullptr) return;
    for (const TTeracomPin& pin : model_->Writes) WriteOids.push_back(MapID(pin.Oid));
    for (const TTeracomPin& pin : model_->Reads) ReadOids.push_back(MapID(pin.Oid));
}

void TTeracomBox::BuildRequest() {
    TTeracomSNMP::BuildRequest();
    // Stays high until ParseReply, or until OnNoReply for the models that ask for it.
    Busy().SetDigital(true);
    const std::size_t controls = std::min(model_->Controls.size(), Control().Pins.size() - 1);
    if (PendingFlags != 0) {
        Client->SetCommunity(WriteCommunity);
        Client->ClearQuery();
        Client->Query.PduType = snmp::kSetRequest;
        // The relays first, in relay order, then the pulse and "ALL" objects in pin order.
        const std::size_t relays = std::min(StatusWrite().Pins.size(), WriteOids.size());
        // Marking the relays first writes each one at most once, even when several set inputs fell
        // together.
        std::vector<bool> written(relays, false);
        for (std::size_t i = 0; i < controls && i < 32; ++i) {
            if ((PendingFlags & (1u << i)) == 0) continue;
            const TTeracomControl& control = model_->Controls[i];
            for (std::size_t r = 0; r < relays; ++r) {
                // On the TCW180 "Set REL3" is control 4 with Relay 2, so only RL3 is written; on
                // the TCW120 "Set REL" has WritesAll and writes both. Pulse controls carry Relay
                // -1, which matches no relay.
                if (control.WritesAll || static_cast<int>(r) == control.Relay) written[r] = true;
            }
        }
        for (std::size_t r = 0; r < relays; ++r) {
            if (!written[r]) continue;
            // The value is the pin's level now, when the request is built, not the one at the
            // control edge.
            Client->AddBinding(WriteOids[r], StatusWrite().Pins[r]->IsHigh() ? "1" : "0", snmp::kInteger);
        }
        uint32_t sent = 0;
        for (std::size_t i = 0; i < controls && i < 32; ++i) {
            const TTeracomControl& control = model_->Controls[i];
            // Controls without an OID act through the relay values above, so their flags stay set
            // until OutputsChanged clears them.
            if ((PendingFlags & (1u << i)) == 0 || control.Oid.empty()) continue;
            Client->AddBinding(MapID(control.Oid), "1", snmp::kInteger);
            sent |= 1u << i;
        }
        // A pulse goes out once; the next request reads the states back.
        PendingFlags &= ~sent;
        // Makes the next OutputsChanged return true without an edge, which leads to the get
        // request below.
        readBack_ = true;
        return;
    }
    Client->SetCommunity(ReadCommunity);
    Client->ClearQuery();
    Client->Query.PduType = snmp::kGetRequest;
    const std::size_t reads = std::min(StatusRead().Pins.size(), ReadOids.size());
    // A get request carries null values; the box fills them in its reply.
    for (std::size_t i = 0; i < reads; ++i) Client->AddBinding(ReadOids[i], std::string(), snmp::kNull);
    readBack_ = false;
}

void TTeracomBox::ParseReply() {
    Busy().SetDigital(false);
    const std::size_t reads = std::min(StatusRead().Pins.size(), model_->Reads.size());
    for (const TSnmpBinding& binding : Client->Reply.Bindings) {
        // Matched by OID and not by position, so the order of the reply does not matter and
        // unknown objects are skipped. The relay OIDs stand in both tables, so a reply that
        // repeats the bindings of a set also updates the relay pins.
        const auto found = std::find(ReadOids.begin(), ReadOids.end(), binding.Oid);
        if (found == ReadOids.end()) continue;
        const std::size_t i = static_cast<std::size_t>(found - ReadOids.begin());
        if (i >= reads) continue;
        TPin& pin = *StatusRead().Pins[i];
        // The text keeps the value as the box sent it; only the number is divided. On the TCW121 a
        // reply of "235" shows as text 235 and value 23.5.
        pin.TextValue = binding.Value;
        const long double value = TextToValue(binding.Value);
        if (model_->Reads[i].Digital) {
            pin.SetDigital(value != 0.0L);
        } else {
            pin.SetValue(value / model_->ValueDivisor);
        }
    }
}

void TTeracomBox::OnNoReply() {
    if (model_->BusyFallsOnNoReply) Busy().SetDigital(false);
    for (auto& pin : StatusRead().Pins) {
        // Text and value are both overwritten, so no old reading is taken for a current one.
        pin->TextValue = kNoReplyText;
        pin->SetValue(0.0L);
    }
    // Comes last: it switches the prefix and rebuilds the OID lists for the next request.
    TTeracomSNMP::OnNoReply();
}

bool TTeracomBox::OutputsChanged() {
    // Follows a set request: the flags are cleared, so the next request is a get. The inputs are
    // not scanned in this call, but their remembered levels stay as they are, so an edge falling
    // now is found by the next scan.
    if (PendingFlags != 0 || readBack_) {
        PendingFlags = 0;
        readBack_ = false;
        return true;
    }
    bool fell = false;
    // Every control input; the BSY output at the end is never scanned.
    const std::size_t controls = std::min<std::size_t>(Control().Pins.size() - 1, 32);
    for (std::size_t i = 0; i < controls; ++i) {
        TPin& pin = *Control().Pins[i];
        const uint8_t level = pin.IsHigh() ? 1 : 0;
        if (level == pin.ScratchState) continue;
        if (level == 0) {
            PendingFlags |= 1u << i;
            fell = true;
        }
        // Rising edges are remembered too, without a request; otherwise the next fall would not be
        // seen as a change.
        pin.ScratchState = level;
    }
    return fell;
}

void TTeracomBox::getKonfigData() {
    TTeracomSNMP::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("SNMP");
    // The rows edit the members themselves, and BuildRequest sets the community anew each time, so
    // a change counts from the next request.
    page.AddEditRow("Read Community", ReadCommunity, 0, 120);
    page.AddEditRow("Write Community", WriteCommunity, 0, 120);
}

void TTeracomBox::readFromStream(QIODevice* stream, TReader& reader) {
    TTeracomSNMP::readFromStream(stream, reader);
    // A record of another model (other pin counts) would leave the tables behind the ports.
    if (SubPorts.size() != 3 || StatusWrite().Pins.size() != model_->Writes.size() ||
        StatusRead().Pins.size() != model_->Reads.size() || Control().Pins.size() != model_->Controls.size() + 1) {
        throw InvalidPropertyValue();
    }
}

// ===================================================================================== models

namespace {

// The degree sign in Latin-1. The literal is split because the C after it would be read as a
// further hex digit.
const std::string kTemp = "TEMP [\xB0" "C]";

// RelayPins(8, 2, 1) gives .3.2.0 to .3.9.0, and RelayPins(2, 3, 2) gives .3.3.0 and .3.5.0,
// leaving room for the pulse objects between them.
std::vector<TTeracomPin> RelayPins(int count, int firstSuffix, int step) {
    std::vector<TTeracomPin> pins;
    for (int n = 1; n <= count; ++n) {
        pins.push_back({"REL" + std::to_string(n), "RL" + std::to_string(n),
                        ".3." + std::to_string(firstSuffix + (n - 1) * step) + ".0", true});
    }
    return pins;
}

const TTeracomModel& Tcw120Model() {
    static const TTeracomModel model = [] {
        TTeracomModel m;
        m.Name = "Teracom TCW120";
        m.Praefix = "TCW2B-";
        m.Beschriftung = "TCW120";
        m.Host = "192.168.32.182";
        m.Writes = {{"REL1", "RL1", ".3.1.1.0"}, {"REL2", "RL2", ".3.1.2.0"}};
        // A false at the end marks an analogue reading, which ParseReply scales instead of turning
        // it into a level.
        m.Reads = {{"REL1", "RL1", ".3.1.1.0"},          {"REL2", "RL2", ".3.1.2.0"},
                   {"DIN1", "DI1", ".3.3.1.0"},          {"DIN2", "DI2", ".3.3.2.0"},
                   {"AIN1", "A1", ".3.2.1.0", false},    {"AIN2", "A2", ".3.2.3.0", false},
                   {kTemp, "T", ".3.4.0", false}};
        // The single set input writes both relays, while each pulse has an object of its own.
        m.Controls = {{"Set REL", "|SET", -1, true, ""},
                      {"Pulse REL1", "|PR1", -1, false, ".3.1.3.0"},
                      {"Pulse REL2", "|PR2", -1, false, ".3.1.4.0"}};
        return m;
    }();
    return model;
}

const TTeracomModel& Tcw110Model() {
    static const TTeracomModel model = [] {
        TTeracomModel m;
        m.Name = "Teracom TCW110";
        m.Praefix = "TCW110-";
        m.Beschriftung = "TCW110";
        m.Host = "192.168.1.2";
        m.Writes = {{"REL1", "RL1", ".3.1.1.0"}};
        m.Reads = {{"REL", "RL", ".3.1.1.0"},
                   {"DIN", "DI", ".3.3.1.0"},
                   {"AIN", "AI", ".3.2.1.0", false},
                   {kTemp, "T", ".3.4.0", false}};
        m.Controls = {{"Set REL", "|SET", -1, true, ""}, {"Pulse REL", "|PR1", -1, false, ".3.1.3.0"}};
        return m;
    }();
    return model;
}

const TTeracomModel& Tcw180Model() {
    static const TTeracomModel model = [] {
        TTeracomModel m;
        m.Name = "Teracom TCW180";
        m.Praefix = "TCW180-";
        m.Beschriftung = "TCW180";
        m.Host = "192.168.1.2";
        m.Writes = RelayPins(8, 2, 1);
        m.Reads = RelayPins(8, 2, 1);
        m.Reads.push_back({"DIN", "DI", ".3.1.0"});
        // Set and pulse inputs alternate, so relay n has controls 2n - 2 and 2n - 1. The pulse
        // objects run from .3.10.0 to .3.17.0, right after the relay states and before the three
        // ALL objects.
        for (int n = 1; n <= 8; ++n) {
            const std::string number = std::to_string(n);
            m.Controls.push_back({"Set REL" + number, "|SR" + number, n - 1, false, ""});
            m.Controls.push_back({"Pulse REL" + number, "|PR" + number, -1, false, ".3." + std::to_string(n + 9) + ".0"});
        }
        m.Controls.push_back({"ALL ON", "A1", -1, false, ".3.18.0"});
        m.Controls.push_back({"ALL OFF", "A0", -1, false, ".3.19.0"});
        m.Controls.push_back({"ALL PULSE", "AP", -1, false, ".3.20.0"});
        m.BusyFallsOnNoReply = true;
        return m;
    }();
    return model;
}

const TTeracomModel& Tcw121Model() {
    static const TTeracomModel model = [] {
        TTeracomModel m;
        m.Name = "Teracom TCW121";
        m.Praefix = "TCW121-";
        m.Beschriftung = "TCW121";
        m.Host = "192.168.1.2";
        m.Writes = RelayPins(2, 3, 2);
        m.Reads = RelayPins(2, 3, 2);
        const std::vector<TTeracomPin> more = {
            {"DIN1", "DI1", ".3.1.0"},          {"DIN2", "DI2", ".3.2.0"},
            {"Volt1", "V1", ".3.7.0", false},   {"Volt2", "V2", ".3.8.0", false},
            {"Temp1", "T1", ".3.9.0", false},   {"Temp2", "T2", ".3.10.0", false},
            {"Humi1", "H1", ".3.11.0", false},  {"Humi2", "H2", ".3.12.0", false}};
        m.Reads.insert(m.Reads.end(), more.begin(), more.end());
        for (int n = 1; n <= 2; ++n) {
            const std::string number = std::to_string(n);
            m.Controls.push_back({"Set REL" + number, "|SR" + number, n - 1, false, ""});
            m.Controls.push_back({"Pulse REL" + number, "|PR" + number, -1, false, n == 1 ? ".3.4.0" : ".3.6.0"});
        }
        m.BusyFallsOnNoReply = true;
        // Applies to all readings not marked digital: voltages, temperatures and humidities alike.
        m.ValueDivisor = 10.0L;
        return m;
    }();
    return model;
}

}  // namespace

// The class TCW100 carries the TCW120 table.
TCW100::TCW100() { Build(Tcw120Model()); }
TCW110::TCW110() { Build(Tcw110Model()); }
TCW180::TCW180() { Build(Tcw180Model()); }
TCW121::TCW121() { Build(Tcw121Model()); }

void RegisterTeracomDrivers() {
    RegisterClass<TCW100>();
    RegisterClass<TCW110>();
    RegisterClass<TCW180>();
    RegisterClass<TCW121>();
}

}  // namespace nemrix
