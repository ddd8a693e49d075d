#include "hardware/protocols/IO_SNMP.h"

#include <QHostAddress>
#include <algorithm>
#include <mutex>

#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== settings

namespace {

std::mutex g_settingsMutex;
TSnmpSettings& SettingsStore() {
    static TSnmpSettings settings;
    return settings;
}

}  // namespace

TSnmpSettings SnmpSettings() {
    std::lock_guard lock(g_settingsMutex);
    return SettingsStore();
}

void SetSnmpSettings(TSnmpSettings settings) {
    std::lock_guard lock(g_settingsMutex);
    SettingsStore() = std::move(settings);
}

void LoadSnmpSettings(TIniFile& ini) {
    const TSnmpSettings defaults;
    TSnmpSettings settings;
    settings.ReadCommunity = ini.ReadString("SNMP", "ReadCommunity", defaults.ReadCommunity);
    settings.WriteCommunity = ini.ReadString("SNMP", "WriteCommunity", defaults.WriteCommunity);
    SetSnmpSettings(std::move(settings));
}

// ===================================================================================== client

void TSnmpClient::SetCommunity(const std::string& community) {
    if (community == community_) return;
    community_ = community;
    ClearQuery();
    ClearReply();
}

void TSnmpClient::Clear(TSnmpMessage& message) const {
    message = TSnmpMessage();
    message.Community = community_;
}

void TSnmpClient::AddBinding(const std::string& oid, const std::string& value, uint8_t type) {
    Query.Bindings.push_back({oid, value, type});
}

bool TSnmpClient::Activate(const std::string& box) {
    const std::optional<QHostAddress> address = ResolveHost(Host);
    if (!address) throw EHostNotFound(box, TrimmedHost(Host));
    return link_.Open(*address, Port);
}

void TSnmpClient::Deactivate() { link_.Close(); }

bool TSnmpClient::SendQuery() {
    const std::optional<QByteArray> datagram = EncodeSnmpMessage(Query);
    if (!datagram) return false;
    return link_.Send(*datagram);
}

// ===================================================================================== driver

TSNMPC::TSNMPC() {
    Name = "SNMP Client";
    const TSnmpSettings settings = SnmpSettings();
    Client = std::make_unique<TSnmpClient>();
    Client->Host = "127.0.0.1";
    Client->Port = 161;
    Client->SetCommunity(settings.ReadCommunity);
    ReadCommunity = settings.ReadCommunity;
    WriteCommunity = settings.WriteCommunity;
    RequestDelay = kDefaultRequestDelay;
    BuildPinTable();
    InputCount = 0;
    BaseAddress = 0;
    UpdatePorts();
}

TSNMPC::~TSNMPC() = default;

void TSNMPC::BuildRequest() { Client->ClearQuery(); }

// A tick count below the time stamp has wrapped: the stamp starts again at now, so the wrap
// never blocks the cycle and the next request waits its whole delay from there. A stamp set one
// delay back (due at once) stays due.
void TSNMPC::MachEsJetzt() {
    if (!Running) return;
    const uint32_t now = platform::GetClock().TickCount();
    const uint32_t delay = static_cast<uint32_t>(std::clamp(RequestDelay, 0, kMaxRequestDelay)) * 100u;
    if (now < TimeStamp) TimeStamp = dueAtOnce_ ? now - delay : now;
    if (!AwaitingReply) {
        // The descendant is asked only when the delay has not passed.
        if (now - TimeStamp >= delay || OutputsChanged()) SendRequest(now);
        return;
    }
    if (TakeReply()) return;
    if (now - TimeStamp < kReplyTimeoutMs) return;
    // Silence: the next request is due at once; the first silence of a run is named in the status
    // line.
    AwaitingReply = false;
    TimeStamp = platform::GetClock().TickCount() - delay;
    dueAtOnce_ = true;
    Silent();
    OnNoReply();
}

void TSNMPC::Silent() {
    SilenceText = NoAnswerNotice(Name, Client->Host);
    if (silenceReported_) return;
    silenceReported_ = true;
    PostRunNotice(SilenceText);
}

void TSNMPC::Answered() {
    if (!silenceReported_) return;
    silenceReported_ = false;
    SilenceText.clear();
    PostRunNotice(AnswersAgainNotice(Name, Client->Host));
}

void TSNMPC::SendRequest(uint32_t now) {
    BuildRequest();
    Client->Query.Version = 0;
    Client->Query.RequestId = static_cast<int32_t>(now & 0xFFFFu);
    Client->ClearReply();
    // What waits now answered earlier requests.
    Client->Link().Forget();
    // A query that cannot go out (a closed endpoint) ends like an unanswered one; the box is
    // named at once.
    if (!Client->SendQuery()) Silent();
    sentId_ = Client->Query.RequestId;
    AwaitingReply = true;
    TimeStamp = platform::GetClock().TickCount();
    dueAtOnce_ = false;
}

bool TSNMPC::TakeReply() {
    QByteArray datagram;
    bool failed = false;
    while (Client->Link().Take(datagram, failed)) {
        if (failed) {
            // The system says the box cannot be reached (its port or host unreachable).
            AwaitingReply = false;
            Silent();
            OnNoReply();
            return true;
        }
        std::optional<TSnmpMessage> reply = DecodeSnmpMessage(datagram);
        if (!reply || reply->PduType != snmp::kGetResponse || reply->RequestId != sentId_) continue;
        Client->Reply = std::move(*reply);
        AwaitingReply = false;
        Answered();
        if (Client->Reply.ErrorStatus != snmp::kNoError) {
            OnNoReply();
        } else {
            ParseReply();
        }
        return true;
    }
    return false;
}

void TSNMPC::SimStart() {
    AwaitingReply = false;
    silenceReported_ = false;
    SilenceText.clear();
    const uint32_t delay = static_cast<uint32_t>(std::clamp(RequestDelay, 0, kMaxRequestDelay)) * 100u;
    TimeStamp = platform::GetClock().TickCount() - delay;
    dueAtOnce_ = true;
    Client->Activate(Name);
    TIOInterface::SimStart();
}

void TSNMPC::SimStop() {
    TIOInterface::SimStop();
    Client->Deactivate();
    AwaitingReply = false;
    // The word that the box did not answer stays in the component's hint after the run (the
    // board takes no mouse during a run, so the hint is read then); the next run starts afresh.
}

// ---- page

void TSNMPC::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    DialogHost = Client->Host;
    DialogPort = Client->Port;
    shownHost_ = Client->Host;
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("Host");
    page.AddEditRow("IP", DialogHost, 0, 120);
    page.AddSpinRow("SNMP Port", DialogPort, 0, 65535, 120);
    page.AddSpinRow("Request Delay [x 100ms]", RequestDelay, 0, kMaxRequestDelay, 120);
}

void TSNMPC::ApplyConfig() {
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
    std::string host = TrimmedHost(DialogHost);
    // A host confirmed during a run must resolve: one that does not is refused once the rest has
    // been applied, and the box keeps its host.
    std::exception_ptr refused;
    if (Running || EditedWhileRunning) refused = RefuseUnresolvedHost(Name, host, shownHost_);
    const auto port = static_cast<uint16_t>(std::clamp(DialogPort, 0, 65535));
    const bool moved = host != Client->Host || port != Client->Port;
    Client->Host = host;
    Client->Port = port;
    DialogHost = host;
    RequestDelay = std::clamp(RequestDelay, 0, kMaxRequestDelay);
    UpdatePorts();
    TIOInterface::ApplyConfig();
    if (Running && moved) Readdress();
    if (refused) std::rethrow_exception(refused);
}

// A box given another host or port during a run is asked there from the next step on: the
// endpoint is opened anew, a reply awaited from the old address is forgotten and the next request
// goes out at once. A host that no longer resolves leaves the endpoint closed (the box is then
// named as not answering) and raises EHostNotFound.
void TSNMPC::Readdress() {
    Client->Deactivate();
    AwaitingReply = false;
    TimeStamp = platform::GetClock().TickCount() -
                static_cast<uint32_t>(std::clamp(RequestDelay, 0, kMaxRequestDelay)) * 100u;
    dueAtOnce_ = true;
    Client->Activate(Name);
}

// ---- record

void TSNMPC::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteString(Client->Host);
    writer.WriteInteger(static_cast<int32_t>(Client->Port));
    writer.WriteInteger(RequestDelay);
    writer.WriteString(ReadCommunity);
    writer.WriteString(WriteCommunity);
}

void TSNMPC::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    std::string host = reader.ReadString();
    const int32_t port = reader.ReadInteger();
    const int32_t delay = reader.ReadInteger();
    std::string readCommunity = reader.ReadString();
    std::string writeCommunity = reader.ReadString();
    if (port < 0 || port > 65535 || delay < 0 || delay > kMaxRequestDelay) throw InvalidPropertyValue();
    Client->Host = std::move(host);
    Client->Port = static_cast<uint16_t>(port);
    RequestDelay = delay;
    ReadCommunity = std::move(readCommunity);
    WriteCommunity = std::move(writeCommunity);
}

}  // namespace nemrix
