#include "hardware/framework/IO_srial.h"

#include <QLoggingCategory>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/run/RunServices.h"
#include "hardware/framework/DriverRun.h"

namespace nemrix {

namespace {

Q_LOGGING_CATEGORY(lcSerialDriver, "nemrix.serial")


struct TSharedLists {
    std::vector<std::string> baudRates, parities, dataBits, stopBits;
};

TSharedLists& SharedLists() {
    static TSharedLists lists;
    return lists;
}

void EnsureSharedLists() {
    TSharedLists& lists = SharedLists();
    if (!lists.baudRates.empty()) return;
    lists.baudRates = {"110",   "300",   "600",   "1200",   "2400",   "4800",   "9600",   "14400",  "19200",
                       "38400", "56000", "57600", "115200", "128000", "256000", "230400", "460800", "921600"};
    lists.parities = {"None", "Odd", "Even", "Mark", "Space"};
    lists.dataBits = {"4", "5", "6", "7", "8"};
    lists.stopBits = {"1", "1,5", "2"};
}

// Applies one line setting. An open port that refuses it keeps the value stored (the next open
// applies it again); the refusal goes to the log and the remaining settings are still applied.
template <class Apply>
void ApplyLineSetting(const char* what, Apply&& apply) {
    try {
        apply();
    } catch (const ECommError& error) {
        qCWarning(lcSerialDriver, "%s: %s", what, error.what());
    }
}

// A dialog value as an enumeration index; false for a value outside the list (no selection).
bool InRange(int value, int count) { return value >= 0 && value < count; }

// Queued bytes that ClearPins discards at most: a device that keeps sending cannot hold it.
constexpr int32_t kMaxDiscardedBytes = 65536;

// The serial drivers that run (started and not stopped), each on the port object it started on.
std::vector<TSerialInterface*>& RunningDrivers() {
    static std::vector<TSerialInterface*> drivers;
    return drivers;
}

// Port objects a driver moved away from while other running drivers used them: the last of those
// to stop releases them.
std::vector<std::shared_ptr<TCate>>& LeftToLastUser() {
    static std::vector<std::shared_ptr<TCate>> objects;
    return objects;
}

// Opens the port object on the number; an error leaves it closed (the run goes on without it).
void OpenForTheRun(TCate& comm, int number) {
    try {
        comm.SetPort(static_cast<TPort>(number));
    } catch (const std::exception& error) {
        qCWarning(lcSerialDriver, "%s: %s", ComPortName(number).c_str(), error.what());
        if (comm.Port() != NoPort) comm.SetPort(NoPort);
    }
}

// Empties the entry that holds the object (when one still does) and closes it.
void ReleaseObject(const std::shared_ptr<TCate>& comm) {
    TSerialPortTable& table = SerialPortTable();
    for (int n = 0; n < TSerialPortTable::kSize; ++n) {
        if (table.Entry(n) == comm) {
            table.Release(n);
            return;
        }
    }
    comm->Close();
}

}  // namespace

// ===================================================================================== ports

TSerialDOutPort::TSerialDOutPort() {
    Name = ByLanguage("8-Bit Digital Ausgang", "8 bit digital output", "Sortie digitale 8 bits");
    for (int n = 0; n < 8; ++n) AddPin("Bit " + std::to_string(n), "DO" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

TSerialDInPort::TSerialDInPort() {
    Name = ByLanguage("8-Bit Digitaleingang", "8 bit digital input", "Entr\xE9" "e digitale 8 bits");
    for (int n = 0; n < 8; ++n) AddPin("Bit " + std::to_string(n), "DI" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(true);
}

// ===================================================================================== driver

TSerialInterface::TSerialInterface() {
    Name = ByLanguage("Serielle Schnittstelle", "Serial interface", "Interface s\xE9rie");
}

TSerialInterface::~TSerialInterface() { std::erase(RunningDrivers(), this); }

int TSerialInterface::RunUsers(const TCate& comm) {
    const auto& drivers = RunningDrivers();
    return static_cast<int>(std::count_if(drivers.begin(), drivers.end(),
                                          [&comm](const TSerialInterface* d) { return d->runComm_.get() == &comm; }));
}

std::shared_ptr<TCate> TSerialInterface::Comm() {
    bool created = false;
    std::shared_ptr<TCate> comm = SerialPortTable().Obtain(comNumber_, &created);
    if (created) InitComPort(*comm);
    return comm;
}

void TSerialInterface::InitComPort(TCate& comm) {
    if (comm.Port() != NoPort) comm.SetPort(NoPort);
}

void TSerialInterface::SetComPort(int k) {
    if (k < 0 || k > kMaxComNumber || k == comNumber_) return;
    TSerialPortTable& table = SerialPortTable();
    std::shared_ptr<TCate> target = table.Entry(k);
    if (!target) {
        target = table.Obtain(k);
        target->SetReadBufferSize(kChosenPortReadBuffer);
        InitComPort(*target);
    }
    // The object of the new number belongs to its users again (also when it waited for its last).
    std::erase(LeftToLastUser(), target);
    if (std::shared_ptr<TCate> old = table.Entry(comNumber_)) {
        ApplyLineSetting("BaudRate", [&] { target->SetBaudRate(old->BaudRate()); });
        ApplyLineSetting("Parity", [&] { target->SetParity(old->Parity()); });
        ApplyLineSetting("Databits", [&] { target->SetDatabits(old->Databits()); });
        ApplyLineSetting("Stopbits", [&] { target->SetStopbits(old->Stopbits()); });
        // Other drivers of the run that still work on it keep it open until the last of them stops.
        const int othersUsing = RunUsers(*old) - (runComm_ == old ? 1 : 0);
        if (othersUsing > 0) {
            if (std::find(LeftToLastUser().begin(), LeftToLastUser().end(), old) == LeftToLastUser().end()) {
                LeftToLastUser().push_back(old);
            }
            // Let go for this driver's dialog, which reached the device itself: open again for them.
            if (!old->IsOpen()) OpenForTheRun(*old, comNumber_);
        } else {
            table.Release(comNumber_);
        }
    }
    comNumber_ = static_cast<int16_t>(k);
    BaseAddress = static_cast<uint16_t>(k);
}

bool TSerialInterface::PortSharedInRestart() const {
    return RunRestarting() && runComm_ && RunUsers(*runComm_) > 1;
}

bool TSerialInterface::PortKeptInRestart() const { return RunRestarting() && runComm_ && runComm_->IsOpen(); }

void TSerialInterface::GiveDeviceSettings(TCate& comm) {
    if (!comm.IsOpen()) {
        InitComPort(comm);
        return;
    }
    // The device's settings made on an object of their own (closed: nothing reaches a port), then
    // taken by the open port at once.
    TCate settings;
    settings.TakeSettings(comm);
    InitComPort(settings);
    comm.TakeSettings(settings);
}

void TSerialInterface::UpdatePorts() {
    std::shared_ptr<TCate> comm = Comm();
    for (auto& port : SubPorts) {
        if (auto* serial = dynamic_cast<TSerialPort*>(port.get())) serial->Comm = comm;
    }
}

void TSerialInterface::ClearPins() {
    UpdatePorts();
    if (PortSharedInRestart()) {
        TIOInterface::ClearPins();
        return;
    }
    std::shared_ptr<TCate> comm = Comm();
    // A start inside the run on the port it kept open leaves the port open: closing and opening it
    // would write the line mode again and move DTR and RTS from where the run put them.
    if (!(PortKeptInRestart() && runComm_ == comm)) {
        const TPort remembered = comm->Port();
        if (remembered != NoPort) comm->SetPort(NoPort);
        UpdatePorts();
        comm = Comm();
        if (remembered != comm->Port()) comm->SetPort(remembered);  // reopens the port
        UpdatePorts();
        comm = Comm();
    }
    // Whatever the device sent before is dropped.
    int32_t discarded = 0;
    char buffer[256];
    while (discarded < kMaxDiscardedBytes) {
        const int32_t queued = comm->InQueCount();
        if (queued <= 0) break;
        const int32_t got = comm->Read(buffer, std::min<int32_t>(queued, sizeof buffer));
        if (got <= 0) break;
        discarded += got;
    }
    TIOInterface::ClearPins();
}

void TSerialInterface::ApplyConfig() {
    ComRow = nullptr;  // the dialog has closed
    TIOInterface::ApplyConfig();
    SetComPort(ChosenCom);
    std::shared_ptr<TCate> comm = Comm();
    const TSerialLineChoice& choice = SerialLineChoice();
    if (InRange(choice.BaudRate, 18)) {
        ApplyLineSetting("BaudRate", [&] { comm->SetBaudRate(static_cast<TBaudRate>(choice.BaudRate)); });
    }
    if (InRange(choice.DataBits, 5)) {
        ApplyLineSetting("Databits", [&] { comm->SetDatabits(static_cast<TDataBits>(choice.DataBits)); });
    }
    if (InRange(choice.Parity, 5)) {
        ApplyLineSetting("Parity", [&] { comm->SetParity(static_cast<TParity>(choice.Parity)); });
    }
    if (InRange(choice.StopBits, 3)) {
        ApplyLineSetting("Stopbits", [&] { comm->SetStopbits(static_cast<TStopBits>(choice.StopBits)); });
    }
    BuildPinTable();
}

void TSerialInterface::getKonfigData() {
    TIOInterface::getKonfigData();
    std::shared_ptr<TCate> comm = Comm();
    TSerialLineChoice& choice = SerialLineChoice();
    choice.BaudRate = static_cast<int>(comm->BaudRate());
    choice.Parity = static_cast<int>(comm->Parity());
    choice.DataBits = static_cast<int>(comm->Databits());
    choice.StopBits = static_cast<int>(comm->Stopbits());
    EnsureSharedLists();

    ChosenCom = comNumber_;
    if (ComList.empty()) ComList = ComPortChoices();
    if (PropertyDialog) PropertyDialog->Caption = FromCp1252(BiboName());
    ShowPortsInPinEditor();
    ComRow = ConfigPage().AddComboRow("COM", ChosenCom, ComList, kComRowWidth);
}

void TSerialInterface::RestoreConfig() {
    ComRow = nullptr;  // the dialog has closed
    TIOInterface::RestoreConfig();
}

void TSerialInterface::SimStart() {
    std::shared_ptr<TCate> comm = Comm();
    if (!comm->IsOpen()) {
        InitComPort(*comm);  // the device's settings before every run
    } else if (RunRestarting() && RunUsers(*comm) == 0) {
        // Started again inside the run on the port its stop left open: the port takes the device's
        // settings (and what the dialog changed) as it stands, its lines where they are.
        GiveDeviceSettings(*comm);
    }
    UpdatePorts();
    comm = Comm();
    if (comm->Port() != comNumber_) OpenForTheRun(*comm, comNumber_);  // the run goes on without it on an error
    runComm_ = comm;
    if (std::find(RunningDrivers().begin(), RunningDrivers().end(), this) == RunningDrivers().end()) {
        RunningDrivers().push_back(this);
    }
    TIOInterface::SimStart();
}

void TSerialInterface::SimStop() {
    TIOInterface::SimStop();
    // The object it started on: after a move to another number that is still the old one.
    std::shared_ptr<TCate> comm = runComm_ ? std::move(runComm_) : Comm();
    runComm_.reset();
    std::erase(RunningDrivers(), this);
    const bool othersUse = RunUsers(*comm) > 0;
    // Stopped and started again inside the run: the others go on with the port as it is, unless
    // this driver's dialog reaches the device itself: then the port is let go for the dialog and
    // opened again for all when this driver starts again (or moves away).
    if (RunRestarting() && othersUse && !DialogUsesDevice(*this)) return;
    comm->PurgeIn();
    comm->PurgeOut();
    auto& left = LeftToLastUser();
    // Stopped to be started again inside the run on the same port: the port stays open, its DTR
    // and RTS where the run put them (closing and opening writes the line mode again).
    const bool keptOpen = RunRestarting() && !DialogUsesDevice(*this) && comm->IsOpen() &&
                          SerialPortTable().Entry(comNumber_) == comm &&
                          std::find(left.begin(), left.end(), comm) == left.end();
    if (keptOpen) return;
    if (comm->Port() != NoPort) comm->SetPort(NoPort);
    if (!othersUse && std::find(left.begin(), left.end(), comm) != left.end()) {
        std::erase(left, comm);
        ReleaseObject(comm);
    }
}

void TSerialInterface::BuildInfoLines() {
    InfoLines.clear();
    InfoLines.push_back(Name + ": " + (comNumber_ > 0 ? "Com " + std::to_string(comNumber_) : std::string("keine")));
}

void TSerialInterface::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteInteger(section, "COM", comNumber_);
}

void TSerialInterface::ReadSettings(TIniFile& ini, const std::string& section) {
    SetComPort(ini.ReadInteger(section, "COM", 0));
}

// ===================================================================================== shared

TSerialLineChoice& SerialLineChoice() {
    static TSerialLineChoice choice;
    return choice;
}

std::vector<std::string> ComPortChoices() {
    std::vector<std::string> list;
    list.reserve(100);
    list.push_back(Translate("Kein"));
    for (int n = 1; n <= 99; ++n) list.push_back("COM " + std::to_string(n));
    return list;
}

const std::vector<std::string>& SerialBaudRates() { return SharedLists().baudRates; }
const std::vector<std::string>& SerialParities() { return SharedLists().parities; }
const std::vector<std::string>& SerialDataBits() { return SharedLists().dataBits; }
const std::vector<std::string>& SerialStopBits() { return SharedLists().stopBits; }

void AddLineSettingRows(TPropScrollbox& page) {
    TSerialLineChoice& choice = SerialLineChoice();
    page.AddComboRow("Baud", choice.BaudRate, SerialBaudRates(), TSerialInterface::kComRowWidth);
    page.AddComboRow("Data", choice.DataBits, SerialDataBits(), TSerialInterface::kComRowWidth);
    page.AddComboRow("Parity", choice.Parity, SerialParities(), TSerialInterface::kComRowWidth);
    page.AddComboRow("Stop", choice.StopBits, SerialStopBits(), TSerialInterface::kComRowWidth);
}

void WriteLineSettings(TWriter& writer, const TCate& comm) {
    writer.WriteInteger(static_cast<int32_t>(comm.BaudRate()));
    writer.WriteInteger(static_cast<int32_t>(comm.Parity()));
    writer.WriteInteger(static_cast<int32_t>(comm.Databits()));
    writer.WriteInteger(static_cast<int32_t>(comm.Stopbits()));
}

TLineSettings ReadLineSettings(TReader& reader) {
    const int32_t baud = reader.ReadInteger();
    const int32_t parity = reader.ReadInteger();
    const int32_t dataBits = reader.ReadInteger();
    const int32_t stopBits = reader.ReadInteger();
    if (baud < 0 || baud > static_cast<int32_t>(TBaudRate::_921600) || parity < 0 || parity > 4 || dataBits < 0 ||
        dataBits > 4 || stopBits < 0 || stopBits > 2) {
        throw InvalidPropertyValue();
    }
    return {static_cast<TBaudRate>(baud), static_cast<TParity>(parity), static_cast<TDataBits>(dataBits),
            static_cast<TStopBits>(stopBits)};
}

void ApplyLineSettings(TCate& comm, const TLineSettings& settings) {
    comm.SetBaudRate(settings.BaudRate);
    comm.SetParity(settings.Parity);
    comm.SetDatabits(settings.DataBits);
    comm.SetStopbits(settings.StopBits);
}

}  // namespace nemrix
