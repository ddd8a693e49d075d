/*
 * Sends commands over one bus shared by all running drivers, with the library's transfer call made
 * on a worker thread so that the run's steps do not wait for it. SimStart puts a driver on
 * runList, and MachEsJetzt notes its trigger at each step but uses the bus only while turn points
 * at this driver. StartTransfer copies the send pins into a TTransmitThread; once that has ended,
 * ShowResults fills the receive pins and passes the turn. A driver restarted inside the run can
 * leave its transfer behind in leftTransfer, which the other drivers wait out before using the
 * bus.
 */
#include "hardware/modules/IO_EasyBus.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/run/RunServices.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Hex_Fkt.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "hardware/modules/DLL_EasyBus.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

// The running drivers in run-start order (null: no list), the turn and the busy flag.
std::unique_ptr<std::vector<TEasyBus*>> runList;
// An index into runList, so it must be corrected whenever a driver ahead of it is removed. Neither
// variable has a lock: the worker thread does not touch them.
std::size_t turn = 0;
bool busy = false;
// The transfer of a driver stopped and started again inside the run while it ran: the bus is
// its until it returns.
std::unique_ptr<TTransmitThread> leftTransfer;
// The settings the bus was opened with last (COM index, converter type).
int32_t busCom = -1;
// Both are compared by a driver that joins a running bus, to tell whether the bus must be opened
// anew for it.
int32_t busConverter = -1;

// Whether a transfer left by a driver started again still holds the bus (one that returned is
// let go).
bool LeftTransferRuns() {
    if (!leftTransfer) return false;
    // Asked, not waited for: while the call is still running the caller simply tries again at a
    // later step. Once it has ended, the join below returns almost at once.
    if (!leftTransfer->Terminated()) return true;
    leftTransfer->Join();
    leftTransfer.reset();
    return false;
}

int32_t RoundedInteger(long double value) {
    const long double rounded = std::nearbyint(value);
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. A value
    // such as 3e9 gives 0 too, since casting it would be undefined. In the default rounding mode
    // halves go to the even number: 2.5 gives 2, 3.5 gives 4.
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(rounded);
}

int32_t ReadInRange(TReader& reader, int32_t first, int32_t last) {
    const int32_t value = reader.ReadInteger();
    if (value < first || value > last) throw InvalidPropertyValue();
    return value;
}

}  // namespace

// ===================================================================================== thread

TTransmitThread::~TTransmitThread() { Abandon(kStopWaitMs); }

// The inputs are copied into a state that the worker co-owns, so the worker can go on after this
// object is gone. Changing Address, Value and the other fields after this call has no effect on
// the transfer.
void TTransmitThread::Start() {
    state_ = std::make_shared<TState>();
    state_->transmit = transmit_;
    state_->address = Address;
    state_->function = Function;
    state_->priority = Priority;
    state_->value = Value;
    state_->integerValue = IntegerValue;
    // Called here, before the worker exists, while the matching end is called by the worker after
    // the transfer. The pair thus stays balanced even when the thread is detached.
    if (transmit_ != nullptr) EasyBusTransferBegins();
    thread_ = std::thread([state = state_] { Execute(state); });
}

// Static, and given only the shared state: a detached worker must not reach for members of an
// object that may already be destroyed.
void TTransmitThread::Execute(const std::shared_ptr<TState>& state) {
    if (state->transmit != nullptr) {
        state->transmit(state->address, state->function, &state->priority, &state->value, &state->integerValue);
        EasyBusTransferEnds();
    }
    // The flag is set under the mutex so that WaitFor cannot miss the notification between testing
    // the flag and going to sleep. The release store pairs with the acquire load in Terminated(),
    // which makes the results visible to whoever sees true.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->terminated.store(true, std::memory_order_release);
    state->done.notify_all();
}

bool TTransmitThread::Terminated() const {
    return state_ != nullptr && state_->terminated.load(std::memory_order_acquire);
}

// Gives true when the worker ended in time, false on timeout or before Start. It does not fetch
// the results; that takes Join.
bool TTransmitThread::WaitFor(int milliseconds) {
    if (state_ == nullptr) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->done.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return Terminated(); });
}

// Blocks until the worker ends, then copies the results back into the fields. A second call, or
// one after Abandon, finds nothing joinable and leaves the fields alone.
void TTransmitThread::Join() {
    if (!thread_.joinable()) return;
    thread_.join();
    Priority = state_->priority;
    Value = state_->value;
    IntegerValue = state_->integerValue;
}

// Gives true when no thread is left running, false when it had to be let go. The results are not
// copied to the fields in either case.
bool TTransmitThread::Abandon(int milliseconds) {
    if (!thread_.joinable()) return true;
    // Waited in 1 ms steps on the program's clock, which bounds the wait on any clock.
    platform::Clock& clock = platform::GetClock();
    const int64_t start = clock.PerformanceCounter();
    // The bound is in counter ticks: 50 ms at 10,000,000 ticks per second are 500,000.
    const int64_t bound = static_cast<int64_t>(milliseconds) * clock.PerformanceFrequency() / 1000;
    while (!Terminated() && clock.PerformanceCounter() - start < bound) clock.SleepMs(1);
    // Asked once more, because the worker may have ended during the last sleep.
    if (Terminated()) {
        thread_.join();
        return true;
    }
    // Destroying a std::thread that is still joinable would end the program, so a worker that is
    // still running has to be detached.
    thread_.detach();
    return false;
}

// ===================================================================================== ports

namespace {

// Both ports share the first three pins and differ only in the fourth. The pins are fetched
// through constants such as kVal and kTrg, so their order must not change.
void AddBusPins(TIOPort& port, const char* last, const char* lastDescription) {
    port.AddPin("Floating point value", "VAL", 0.0L, 5.0L, false);
    port.AddPin("Integer value", "INT", 0.0L, 5.0L, false);
    port.AddPin("Priority value", "PRI", 0.0L, 5.0L, false);
    port.AddPin(lastDescription, last, 0.0L, 5.0L, false);
}

}  // namespace

TEasyBusOutPort::TEasyBusOutPort() {
    Name = "Send";
    AddBusPins(*this, "|TRG", "Trigger transmission");
    SetIsInput(false);
}

TEasyBusInPort::TEasyBusInPort() {
    Name = "Receive";
    AddBusPins(*this, "BSY", "Busy");
    SetIsInput(true);
}

// ===================================================================================== lists

const std::vector<std::string>& EasyBusComItems() {
    // Built at the first call and kept, so the translated "Kein" stays in the language in force
    // then. The position is the COM index: 0 is none, 3 is "COM 3".
    static const std::vector<std::string> items = [] {
        std::vector<std::string> list{Translate("Kein")};
        for (int n = 1; n <= TEasyBus::kHighestCom; ++n) list.push_back("COM " + std::to_string(n));
        return list;
    }();
    return items;
}

const std::vector<std::string>& EasyBusConverterItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> list;
        for (int n = 0; n < TEasyBus::kConverterCount; ++n) list.push_back(std::to_string(n) + " ");
        // The position is the converter type handed to the library. Types without a name show
        // their bare number.
        list[0] += "EB2000";
        list[1] += "EB3000";
        list[6] += "EBW1,EBW64,EBW240";
        list[7] += "EBW64E (universal Echo)";
        list[8] += "GRS3100, GRS3105 (for hand-held devices)";
        return list;
    }();
    return items;
}

const std::vector<std::string>& EasyBusFunctionItems() {
    static const std::vector<std::string> items = [] {
        static const struct {
            int number;
            const char* name;
        } named[] = {
            {0, "EB_GetValue"},           {1, "EB_SetValue"},           {3, "EB_GetStatus"},
            {6, "EB_GetMinValue"},        {7, "EB_GetMaxValue"},        {12, "EB_GetSerialNumber"},
            {13, "EB_SetNewAddress"},     {14, "EB_GetAddress"},        {22, "EB_GetMinAlarm"},
            {23, "EB_GetMaxAlarm"},       {24, "EB_GetAlarmdelay"},     {25, "EB_GetAlarmfunction"},
            {32, "EB_GetConfigFlag"},     {100, "EB_SetStatus"},        {102, "EB_SetMinAlarm"},
            {103, "EB_SetMaxAlarm"},      {104, "EB_SetAlarmdelay"},    {105, "EB_SetAlarmfunction"},
            {160, "EB_SetConfigFlag"},    {174, "EB_ClearMinValue"},    {175, "EB_ClearMaxValue"},
            {176, "EB_GetMinRange"},      {177, "EB_GetMaxRange"},      {178, "EB_GetUnitCode"},
            {179, "EB_GetDecimalPoint"},  {180, "EB_GetMeasCode"},      {191, "EB_SetDispMeasCode"},
            {192, "EB_SetDispMinRange"},  {193, "EB_SetDispMaxRange"},  {194, "EB_SetDispUnitCode"},
            {195, "EB_SetDispDecPoint"},  {199, "EB_GetDispMeasuring"}, {200, "EB_GetDispMinRange"},
            {201, "EB_GetDispMaxRange"},  {202, "EB_GetDispUnitCode"},  {203, "EB_GetBatteryState"},
            {204, "EB_GetDispDecPoint"},  {208, "EB_GetChannelcount"},  {210, "EB_GetElectrodeState"},
            {214, "EB_GetSlopeCorrection"}, {215, "EB_SetSlopeCorrection"}, {216, "EB_GetOffsetCorrection"},
            {217, "EB_SetOffsetCorrection"}, {218, "EB_GetCorrFactor"}, {219, "EB_SetCorrFactor"},
            {220, "EB_GetAltitude"},      {221, "EB_SetAltitude"},      {222, "EB_GetPowerOffTime"},
            {223, "EB_SetPowerOffTime"},  {224, "EB_GetLoggerData"},    {225, "EB_GetLoggerCycle"},
            {226, "EB_SetLoggerCycle"},   {227, "EB_StartLogger"},      {228, "EB_GetLoggerCount"},
            {229, "EB_GetLoggerstate"},   {233, "EB_GetRealtimeClock"}, {234, "EB_SetRealtimeClock"},
            {236, "EB_GetLoggerSize"},    {240, "EB_Reset"},            {248, "EB_ModuleSpecific"},
            {254, "EB_GetSoftwareInfo"},
        };
        std::vector<std::string> list;
        for (int n = 0; n < TEasyBus::kFunctionCount; ++n) list.push_back(std::to_string(n));
        // The list is indexed by function number, and the table fills in only the known names:
        // entry 3 reads "3 EB_GetStatus", entry 2 just "2". Each number in the table must be below
        // kFunctionCount.
        for (const auto& f : named) list[static_cast<std::size_t>(f.number)] += std::string(" ") + f.name;
        return list;
    }();
    return items;
}

// A copy, so callers cannot change the turn order; empty when no list exists.
std::vector<TEasyBus*> EasyBusRunList() { return runList ? *runList : std::vector<TEasyBus*>{}; }
int EasyBusTurn() { return static_cast<int>(turn); }
bool EasyBusBusy() { return busy; }

// ===================================================================================== driver

TEasyBus::TEasyBus() {
    Name = "EasyBus - EBTransmit";
    InputCount = 4;
    SubPorts.push_back(std::make_unique<TEasyBusOutPort>());
    SubPorts.push_back(std::make_unique<TEasyBusInPort>());
    BuildPinTable();
    UpdatePorts();
}

TEasyBus::~TEasyBus() {
    // Destroying the thread object waits up to kStopWaitMs for a running transfer. The driver then
    // leaves the list, so that no pointer to it remains there.
    Thread.reset();
    if (runList) std::erase(*runList, this);
}

std::string TEasyBus::Praefix() const { return "EsyB-"; }
std::vector<std::string> TEasyBus::PackageLibraries() const { return {EasyBusLibrary().WindowsName()}; }
std::string TEasyBus::BiboName() const { return "EasyBus"; }
std::string TEasyBus::Beschriftung() const { return "EasyBus"; }

void TEasyBus::SimPrepare() {
    TIOInterface::SimPrepare();
    LoadEasyBusLibrary();
}

void TEasyBus::SimStart() {
    busOpen_ = false;
    reopenAtTurn_ = false;
    TriggerPending = false;
    // Without the library the driver does not get onto the list and busOpen_ stays false, which
    // makes MachEsJetzt return at once.
    if (!LoadEasyBusLibrary()) {
        ShowDriverRequiredMessage(Name);
        return;
    }
    // Started again inside the run while other drivers are on the bus: it joins their turns, and
    // the bus goes on as it is (its own settings, when they differ, are taken at its first turn).
    const bool joining = RunRestarting() && runList && !runList->empty();
    if (!runList) runList = std::make_unique<std::vector<TEasyBus*>>();
    runList->push_back(this);
    UpdatePorts();
    if (joining) {
        // Opening the bus here could disturb a transfer of another driver, so different settings
        // are only noted and applied once the bus is this driver's.
        reopenAtTurn_ = ComIndex != busCom || ConverterType != busConverter;
    } else {
        turn = 0;
        busy = false;
        // At an ordinary run start each driver comes through here, so the settings of the one
        // started last are in force.
        OpenBus();
    }
    busOpen_ = true;
    TIOInterface::SimStart();
}

void TEasyBus::OpenBus() {
    EasyBusEntries().EBOpenCom(ComIndex, kBaudRate, ConverterType);
    busCom = ComIndex;
    busConverter = ConverterType;
}

void TEasyBus::SimStop() {
    // A restart inside the run stops this driver alone: the others stay on the bus's list, which
    // goes on with the turn where it was, and the bus stays open for them.
    bool othersOnBus = false;
    if (!RunRestarting()) {
        // The first driver to stop drops the whole list; those stopping after it find none and
        // count no others on the bus.
        runList.reset();
        leftTransfer.reset();
    } else if (runList) {
        const auto at = std::find(runList->begin(), runList->end(), this);
        if (at != runList->end()) {
            const auto index = static_cast<std::size_t>(at - runList->begin());
            runList->erase(at);
            // Keeps the turn with the same driver. With A, B, C and turn 2 (C), removing A moves C
            // to index 1 and turn follows. Removing C instead leaves turn 2 beyond the end, and it
            // wraps to 0.
            if (index < turn) --turn;
            if (turn >= runList->size()) turn = 0;
        }
        othersOnBus = !runList->empty();
    }
    if (othersOnBus && Thread && !Thread->Terminated()) {
        // Its transfer keeps the bus until it returns; its results are not shown.
        leftTransfer = std::move(Thread);
    }
    // The transfer still running gets a short while to end before the bus closes; one that does
    // not end by then is left to itself. Its results are not shown either way.
    if (Thread) Thread->Abandon(TTransmitThread::kStopWaitMs);
    Thread.reset();
    // The bus is still occupied although the driver that started the transfer has stopped.
    if (othersOnBus && leftTransfer) busy = true;
    TIOInterface::SimStop();
    // Closed only by a driver that got through its start, and only when no other driver still
    // needs the bus.
    if (busOpen_ && !othersOnBus && EasyBusLibrary().Loaded()) EasyBusEntries().EBCloseCom();
    busOpen_ = false;
    reopenAtTurn_ = false;
}

void TEasyBus::PassTurn() {
    if (!runList || runList->empty()) return;
    // With three drivers the turn runs 0, 1, 2, 0; a single driver keeps it.
    turn = turn + 1 >= runList->size() ? 0 : turn + 1;
}

void TEasyBus::StartTransfer() {
    TEasyBusOutPort& send = Send();
    Thread = std::make_unique<TTransmitThread>(EasyBusEntries().EBTransmit);
    Thread->Address = send.BaseAddress;
    Thread->Function = FunctionNumber;
    // The pins are read here, on the run's own thread; the worker sees only the copied numbers.
    Thread->Value = static_cast<double>(send.PinAt(kVal).GetValue());
    Thread->IntegerValue = RoundedInteger(send.PinAt(kInt).GetValue());
    Thread->Priority = RoundedInteger(send.PinAt(kPri).GetValue());
    busy = true;
    Thread->Start();
}

// Call this only after Terminated() has given true, or the join would hold up the run until the
// transfer returns.
void TEasyBus::ShowResults() {
    Thread->Join();
    TEasyBusInPort& receive = Receive();
    receive.PinAt(kVal).SetValue(static_cast<long double>(Thread->Value));
    receive.PinAt(kInt).SetValue(static_cast<long double>(Thread->IntegerValue));
    receive.PinAt(kPri).SetValue(static_cast<long double>(Thread->Priority));
    Thread.reset();
    busy = false;
    PassTurn();
    // Cleared only now, so further trigger edges during the transfer are absorbed by it and start
    // no second one. The busy pin falls at this driver's next step.
    TriggerPending = false;
}

void TEasyBus::MachEsJetzt() {
    if (!Running || !busOpen_) return;
    TPin& trigger = Send().PinAt(kTrg);
    const uint8_t level = trigger.GetValue() > 2.5L ? 1 : 0;
    // Only a change from high to low requests a transfer. Going from 5 V to 0 V sets
    // TriggerPending once, and staying at 0 V adds nothing. Exactly 2.5 V counts as low.
    if (level != trigger.ScratchState) {
        trigger.ScratchState = level;
        if (level == 0) TriggerPending = true;
    }
    // Set before the turn is checked, so a driver still waiting for the bus already shows busy.
    Receive().PinAt(kBsy).SetValue(TriggerPending ? 5.0L : 0.0L);
    // The turn stays here for as long as this driver's transfer runs, which is what keeps two
    // transfers from overlapping.
    if (!runList || turn >= runList->size() || (*runList)[turn] != this) return;
    if (!Thread) {
        // A transfer left by a driver started again ends first.
        if (LeftTransferRuns()) return;
        // Clears the flag that SimStop may have left set for a transfer that has since ended.
        busy = false;
        // The bus is idle at this point, with no transfer of this driver or a left one running, so
        // it can be opened with other settings.
        if (reopenAtTurn_) {
            reopenAtTurn_ = false;
            OpenBus();
        }
        if (TriggerPending) {
            StartTransfer();
        } else {
            // A driver with nothing to send gives up its turn in the same step, so it hardly
            // delays the others.
            PassTurn();
        }
    } else if (Thread->Terminated()) {
        ShowResults();
    }
}

void TEasyBus::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    TPropScrollbox& page = ConfigPage();
    page.AddComboRow("COM", ComIndex, EasyBusComItems(), 80);
    page.AddComboRow("Converter", ConverterType, EasyBusConverterItems(), 250);
    // An address beyond the bus's (typed into the hardware overview, or from a project) shows as
    // it is and stays until the user changes it.
    page.AddSpinRow(Translate("Adresse") + " [0..255]", SelectedBoard, 0, std::max(255, SelectedBoard), 60);
    page.AddComboRow("Function", FunctionNumber, EasyBusFunctionItems(), 250);
}

void TEasyBus::ApplyConfig() {
    TIOInterface::ApplyConfig();
    // A number that does not fit into 16 bits leaves the old address in place.
    if (SelectedBoard >= 0 && SelectedBoard <= 0xFFFF) BaseAddress = static_cast<uint16_t>(SelectedBoard);
    UpdatePorts();
}

void TEasyBus::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // Converter, COM index, function: readFromStream relies on this order.
    writer.WriteInteger(ConverterType);
    writer.WriteInteger(ComIndex);
    writer.WriteInteger(FunctionNumber);
}

void TEasyBus::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // All three values are read and checked before the first is stored, so a value out of range
    // throws and leaves these members unchanged.
    const int32_t converter = ReadInRange(reader, 0, kConverterCount - 1);
    const int32_t com = ReadInRange(reader, 0, kHighestCom);
    const int32_t function = ReadInRange(reader, 0, kFunctionCount - 1);
    ConverterType = converter;
    ComIndex = com;
    FunctionNumber = function;
    UpdatePorts();
}

void TEasyBus::WriteSettings(TIniFile& ini, const std::string& section) {
    // Only the name and the address go into the settings; converter, COM index and function are
    // kept in the stream record alone.
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TEasyBus::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void RegisterEasyBus() { RegisterClass<TEasyBus>(); }

}  // namespace nemrix
