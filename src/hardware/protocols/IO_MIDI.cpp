/*
 * Drives MIDI devices for the three driver roles and shares each device's handle among drivers.
 * Dialog, settings and stored records set the device numbers and the message kind; SimStart then
 * opens the devices through the administrator, and SimStop closes them. Received messages come in
 * on the platform's input threads and pass through DispatchInput to the ports of the matching
 * clients. The administrator's lock guards both its client lists and the replacement of a driver's
 * port. That lock is not recursive, so code holding it must not call an administrator method that
 * takes it.
 */
#include "hardware/protocols/IO_MIDI.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/HardwareDevices.h"

namespace nemrix {

namespace {

constexpr uint16_t kHighestDevice = 0xFFFF;
// A device the lists lack shows in its row by its side and number: "MIDI OUT #2".
constexpr char kInputKind[] = "MIDI IN";
constexpr char kOutputKind[] = "MIDI OUT";

// Clamps before narrowing: -5 becomes 0 (none) and 70000 becomes 65535, where a bare cast would
// wrap 70000 to 4464, a different device.
uint16_t DeviceSetting(int32_t value) {
    return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, kHighestDevice));
}

std::vector<std::string>& OutputListStore() {
    static std::vector<std::string> list;
    return list;
}

std::vector<std::string>& InputListStore() {
    static std::vector<std::string> list;
    return list;
}

// Empty until the first creation and again after FreeMidiAdministrator; a later MidiAdministrator
// call then makes a new one.
std::unique_ptr<TMidiAdministrator>& AdministratorStore() {
    static std::unique_ptr<TMidiAdministrator> administrator;
    return administrator;
}

const char* DefaultName(TMIDIInterface::TRole role) {
    switch (role) {
        case TMIDIInterface::TRole::In: return "MIDI IN message";
        case TMIDIInterface::TRole::Thru: return "MIDI THRU";
        default: return "MIDI OUT message";
    }
}

}  // namespace

// ===================================================================================== lists

void ListMidiDevices() {
    platform::MidiDevices& devices = platform::GetMidiDevices();
    // "Kein" first; a side without devices says why its list holds nothing else.
    const auto fill = [](std::vector<std::string>& list, std::vector<std::string> names) {
        std::string none = Translate("Kein");
        if (names.empty()) {
            none += ByLanguage(" (kein MIDI-Ger\xE4t gefunden)", " (no MIDI device found)",
                               " (aucun p\xE9riph\xE9rique MIDI trouv\xE9)");
        }
        // Replaces the old contents, so repeated calls refresh the list instead of growing it.
        // With "Kein" at 0, an entry's index equals the stored device setting.
        list.assign(1, none);
        for (std::string& name : names) list.push_back(std::move(name));
    };
    fill(OutputListStore(), devices.OutputNames());
    fill(InputListStore(), devices.InputNames());
}

const std::vector<std::string>& MidiOutputList() { return OutputListStore(); }
const std::vector<std::string>& MidiInputList() { return InputListStore(); }

// ===================================================================================== administrator

TMidiAdministrator& MidiAdministrator() {
    if (!AdministratorStore()) CreateMidiAdministrator();
    return *AdministratorStore();
}

void CreateMidiAdministrator() {
    if (!AdministratorStore()) AdministratorStore() = std::make_unique<TMidiAdministrator>();
}

void FreeMidiAdministrator() { AdministratorStore().reset(); }

TMidiAdministrator::~TMidiAdministrator() {
    // A device some driver still holds is closed with the program.
    std::vector<platform::MidiHandle> inputs;
    std::vector<platform::MidiHandle> outputs;
    {
        std::lock_guard guard(lock_);
        for (const TMidiClient& client : inputs_) {
            // Clients of one device share its handle, so it is collected once; otherwise it would
            // be closed once per client.
            if (client.Handle != 0 && std::find(inputs.begin(), inputs.end(), client.Handle) == inputs.end()) {
                inputs.push_back(client.Handle);
            }
        }
        for (const TMidiClient& client : outputs_) {
            if (client.Handle != 0 && std::find(outputs.begin(), outputs.end(), client.Handle) == outputs.end()) {
                outputs.push_back(client.Handle);
            }
        }
        inputs_.clear();
        outputs_.clear();
    }
    // The lock is released by now: an input thread blocked on it in DispatchInput can finish, find
    // the lists empty and let its device close.
    platform::MidiDevices& devices = platform::GetMidiDevices();
    for (platform::MidiHandle handle : inputs) devices.CloseInput(handle);
    for (platform::MidiHandle handle : outputs) devices.CloseOutput(handle);
}

platform::MidiHandle TMidiAdministrator::FindHandle(const TClientList& list, int device) {
    for (const TMidiClient& client : list) {
        if (client.Device == device) return client.Handle;
    }
    return 0;
}

int TMidiAdministrator::IndexOfClient(const TClientList& list, const TMIDIInterface* driver) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Driver == driver) return static_cast<int>(i);
    }
    return -1;
}

platform::MidiHandle TMidiAdministrator::Join(TClientList& list, TMIDIInterface& driver, int device,
                                              const std::function<platform::MidiHandle()>& open) {
    // The lists change only in the GUI thread: what is looked up here still holds when the
    // client is added. The device opens outside the lock (its thread may be dispatching).
    platform::MidiHandle handle = 0;
    {
        std::lock_guard guard(lock_);
        handle = FindHandle(list, device);
    }
    // 0 stands for no client as well as for a device that did not open, and either way an open is
    // tried.
    if (handle == 0) handle = open();
    std::lock_guard guard(lock_);
    // The client is added even with handle 0, so that the matching close finds and removes it.
    // Messages arriving between the opening and this line find no client for a newly opened device
    // and are dropped.
    list.push_back({&driver, device, handle});
    return handle;
}

platform::MidiHandle TMidiAdministrator::OpenInput(TMIDIInterface& driver, int device) {
    return Join(inputs_, driver, device, [this, device] {
        // The callback keeps a pointer to this administrator, so inputs must be closed before it
        // is gone; the destructor closes those still held.
        return platform::GetMidiDevices().OpenInput(
            device, [this](int number, uint32_t message) { DispatchInput(number, message); });
    });
}

platform::MidiHandle TMidiAdministrator::OpenOutput(TMIDIInterface& driver, int device) {
    // A setting of 0 arrives here as device -1. OpenInput has no such test, so its callers check
    // for 0 themselves.
    if (device < 0) return 0;
    return Join(outputs_, driver, device, [device] { return platform::GetMidiDevices().OpenOutput(device); });
}

platform::MidiHandle TMidiAdministrator::Leave(TClientList& list, const TMIDIInterface& driver) {
    std::lock_guard guard(lock_);
    const int index = IndexOfClient(list, &driver);
    // A driver without a client yields 0, so closing one that never opened a device does nothing.
    if (index < 0) return 0;
    const TMidiClient client = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    // With two drivers on device 0, the first to leave gets 0 because the other still uses the
    // device; the second gets the handle and closes it.
    for (const TMidiClient& other : list) {
        if (other.Device == client.Device) return 0;
    }
    return client.Handle;
}

void TMidiAdministrator::CloseInput(TMIDIInterface& driver) {
    // Closing waits for the input's thread, which may wait for the lock in DispatchInput.
    const platform::MidiHandle closing = Leave(inputs_, driver);
    if (closing != 0) platform::GetMidiDevices().CloseInput(closing);
}

void TMidiAdministrator::CloseOutput(TMIDIInterface& driver) {
    const platform::MidiHandle closing = Leave(outputs_, driver);
    if (closing != 0) platform::GetMidiDevices().CloseOutput(closing);
}

// The lock is held through AcceptMessage, which keeps the port alive for the whole call. A port
// must therefore not open, close or replace anything through the administrator from there. THRU
// drivers have no port and are skipped; their data goes through the platform's connection.
void TMidiAdministrator::DispatchInput(int device, uint32_t message) {
    std::lock_guard guard(lock_);
    for (const TMidiClient& client : inputs_) {
        if (client.Device == device && client.Driver != nullptr && client.Driver->Port != nullptr) {
            client.Driver->Port->AcceptMessage(message);
        }
    }
}

// Returns a copy, so the caller can walk it without the lock; the driver pointers in it are not
// owned.
TMidiAdministrator::TClientList TMidiAdministrator::InputClients() const {
    std::lock_guard guard(lock_);
    return inputs_;
}

TMidiAdministrator::TClientList TMidiAdministrator::OutputClients() const {
    std::lock_guard guard(lock_);
    return outputs_;
}

// ===================================================================================== drivers

TMIDIInterface::TMIDIInterface() : TMIDIInterface(TRole::Out) {}

TMIDIInterface::TMIDIInterface(TRole role) : role_(role) {
    Name = DefaultName(role);
    // SetMessageKind ignores the current kind, so 1 is preset to make the call with 0 really
    // create a port. That call also takes the administrator's lock, so constructing a driver
    // creates the administrator if there is none.
    MessageKind = 1;
    SetMessageKind(0);
    if (role == TRole::Thru) {
        FreePorts();
        BuildPinTable();
    }
    HelpContext = kHelpContext;
    BaseAddress = 0;
    UpdatePorts();
}

TMIDIReceiveInterface::TMIDIReceiveInterface() : TMIDIInterface(TRole::In) {}
TMIDIThruInterface::TMIDIThruInterface() : TMIDIInterface(TRole::Thru) {}

std::string TMIDIInterface::Praefix() const { return "MIDI-"; }
std::string TMIDIInterface::BiboName() const {
    switch (role_) {
        case TRole::In: return "MIDI IN";
        case TRole::Thru: return "MIDI THRU";
        default: return "MIDI OUT";
    }
}
std::string TMIDIInterface::Beschriftung() const { return "MIDI"; }

// Makes the new port before touching the old one: a kind for which CreateMidiPort gives nothing
// leaves the driver as it was. For THRU only the number changes and Port stays null. The caller
// must not hold the administrator's lock, which is taken here.
void TMIDIInterface::SetMessageKind(int kind) {
    if (kind == MessageKind) return;
    std::unique_ptr<TMidiPort> port;
    if (role_ != TRole::Thru) {
        port = CreateMidiPort(kind, role_ == TRole::In);
        if (!port) return;
        port->BaseAddress = BaseAddress;
    }
    {
        // No received message may reach the port while it is replaced.
        auto guard = MidiAdministrator().Lock();
        MessageKind = static_cast<uint8_t>(kind);
        FreePorts();
        // Taken before the move below, which leaves port empty; SubPorts owns the object and Port
        // only points to it.
        Port = port.get();
        if (port) SubPorts.push_back(std::move(port));
    }
    BuildPinTable();
}

// Settings count from 1 and devices from 0, so a BaseAddress of 3 opens device 2. A THRU driver
// without an input opens nothing, not even its output.
void TMIDIInterface::OpenDevices() {
    TMidiAdministrator& administrator = MidiAdministrator();
    switch (role_) {
        case TRole::Thru:
            if (BaseAddress == 0) return;
            DeviceHandle = administrator.OpenInput(*this, BaseAddress - 1);
            ThruHandle = administrator.OpenOutput(*this, ThruOutput - 1);
            platform::GetMidiDevices().Connect(DeviceHandle, ThruHandle);
            break;
        case TRole::In:
            if (BaseAddress != 0) DeviceHandle = administrator.OpenInput(*this, BaseAddress - 1);
            break;
        case TRole::Out:
            DeviceHandle = administrator.OpenOutput(*this, BaseAddress - 1);
            break;
    }
}

void TMIDIInterface::CloseDevices() {
    TMidiAdministrator& administrator = MidiAdministrator();
    switch (role_) {
        case TRole::Thru:
            // The connection is undone while both handles are still open; the administrator may
            // close them in the next two calls.
            platform::GetMidiDevices().Disconnect(DeviceHandle, ThruHandle);
            administrator.CloseInput(*this);
            administrator.CloseOutput(*this);
            break;
        case TRole::In:
            administrator.CloseInput(*this);
            break;
        case TRole::Out:
            administrator.CloseOutput(*this);
            break;
    }
    // The handles are cleared even when other drivers keep the device open, since this driver is
    // no longer its client.
    DeviceHandle = 0;
    ThruHandle = 0;
    if (Port != nullptr) Port->DeviceHandle = 0;
}

void TMIDIInterface::SimStart() {
    UpdatePorts();
    OpenDevices();
    // The port gets its handle before the base class starts the run; SimStop goes the other way
    // and closes the devices only after the base class has stopped.
    if (Port != nullptr) Port->DeviceHandle = DeviceHandle;
    TIOInterface::SimStart();
}

void TMIDIInterface::SimStop() {
    TIOInterface::SimStop();
    CloseDevices();
}

// ===================================================================================== dialog

void TMIDIInterface::getKonfigData() {
    TIOInterface::getKonfigData();
    ListMidiDevices();
    // Drops row pointers and any port set aside by an earlier dialog before new rows are made.
    ForgetDialog();
    TPropScrollbox& page = ConfigPage();
    if (role_ == TRole::Thru) {
        PropertyDialog->PinBtnVisible = false;
        page.AddCaptionRow("MIDI");
        page.AddDeviceRow(Translate("Eingang"), SelectedBoard, MidiInputList(), kRowWidth, kInputKind);
        // The row edits a copy, so ThruOutput changes only in ApplyConfig and Cancel has nothing
        // to undo.
        dialogThru_ = ThruOutput;
        page.AddDeviceRow("Thru to", dialogThru_, MidiOutputList(), kRowWidth, kOutputKind);
        return;
    }
    if (KindNames.empty()) KindNames = MidiKindNames();
    PropertyDialog->PinBtnVisible = true;
    ShowPortsInPinEditor();
    page.AddEditRow(Translate("Name"), Name, 0, kRowWidth);
    page.AddCaptionRow("MIDI");
    if (role_ == TRole::In) {
        page.AddDeviceRow(Translate("Eingang"), SelectedBoard, MidiInputList(), kRowWidth, kInputKind);
    } else {
        page.AddDeviceRow(Translate("Ausgang"), SelectedBoard, MidiOutputList(), kRowWidth, kOutputKind);
    }
    DialogChannelFilter = Port != nullptr && Port->ChannelFilter;
    DialogDataFilter = Port != nullptr && Port->DataFilter;
    // During a run the kind and the filters cannot be edited, so their rows are left out;
    // ApplyConfig makes the same test and skips these values.
    if (EditedWhileRunning || EditedInRuntimeMode) return;
    DialogKind = MessageKind;
    KindList = page.AddComboRow("MSG", DialogKind, KindNames, kRowWidth);
    if (role_ != TRole::In) return;
    KindList->OnChange = [this](TComboPropEditor&) { MessageKindChanged(); };
    FilterHeading = page.AddCaptionRow(Translate("Filter"));
    ChannelRow = page.AddCheckRow("ABCDEFGHI", DialogChannelFilter);
    DataRow = page.AddCheckRow("ABCDEFGHI", DialogDataFilter);
    // Sets the captions and visibility of the filter rows for the starting kind; the port is
    // swapped only if the list stands at another kind.
    MessageKindChanged();
}

// Swaps the port at once, so that the pin editor shows the pins of the chosen kind, and sets the
// dialog's first port aside for a return or Cancel. Going from kind 0 to 2 to 5 keeps the port of
// kind 0 and discards that of kind 2; choosing 0 again brings back the original object, not a new
// one.
void TMIDIInterface::MessageKindChanged() {
    if (KindList == nullptr) return;
    const int kind = KindList->ItemIndex();
    if (kind >= 0 && kind < kMidiKindCount && kind != MessageKind) {
        if (dialogOriginalPort_ && kind == dialogOriginalKind_) {
            // Back to the kind the dialog began with: its own port again.
            {
                auto guard = MidiAdministrator().Lock();
                FreePorts();
                SubPorts.push_back(std::move(dialogOriginalPort_));
                Port = static_cast<TMidiPort*>(SubPorts.back().get());
                MessageKind = static_cast<uint8_t>(kind);
            }
            BuildPinTable();
        } else {
            // Only the first switch sets a port aside; later ones find dialogOriginalPort_ filled
            // and let SetMessageKind discard the interim port. Port is null until the new one is
            // in, so DispatchInput passes this driver over. The guard ends with this block because
            // SetMessageKind takes the same lock.
            if (!dialogOriginalPort_ && !SubPorts.empty()) {
                auto guard = MidiAdministrator().Lock();
                dialogOriginalKind_ = MessageKind;
                dialogOriginalPort_ = std::move(SubPorts.front());
                SubPorts.clear();
                Port = nullptr;
            }
            SetMessageKind(kind);
        }
    }
    ShowPortsInPinEditor();
    if (FilterHeading == nullptr || ChannelRow == nullptr || DataRow == nullptr) return;
    // All three rows are hidden first, then shown by kind: 0 to 3 have both filters, 4 and 5 the
    // channel filter alone, and higher kinds or no selection have none.
    FilterHeading->Editor().SetVisible(false);
    ChannelRow->Editor().SetVisible(false);
    DataRow->Editor().SetVisible(false);
    if (kind >= 0 && kind < 6) {
        FilterHeading->Editor().SetVisible(true);
        ChannelRow->Editor().SetVisible(true);
        ChannelRow->SetCaption("Channel");
    }
    if (kind >= 0 && kind < 4) {
        DataRow->Editor().SetVisible(true);
        DataRow->SetCaption(kind < 2 ? "Note" : kind == 2 ? "Control" : "Program");
    }
    if (PropertyDialog) PropertyDialog->FitToRows();
}

// Ends the dialog's state. This destroys a port still set aside, so RestoreConfig must move it
// back first, while after ApplyConfig the new port stays. The -1 tells ApplyConfig that no THRU
// choice was made.
void TMIDIInterface::ForgetDialog() {
    FilterHeading = nullptr;
    ChannelRow = nullptr;
    DataRow = nullptr;
    KindList = nullptr;
    dialogOriginalPort_.reset();
    dialogThru_ = -1;
}

void TMIDIInterface::ApplyConfig() {
    if (SelectedBoard >= 0) BaseAddress = DeviceSetting(SelectedBoard);
    // A device beyond the lists shows as an entry of its own and stays as it was unless chosen
    // in its row.
    if (role_ == TRole::Thru && dialogThru_ >= 0) ThruOutput = DeviceSetting(dialogThru_);
    UpdatePorts();
    if (role_ != TRole::Thru && !EditedWhileRunning && !EditedInRuntimeMode) {
        // For IN the port was normally swapped while the dialog was open and this does nothing;
        // for OUT, whose list has no handler, the swap happens here. The filters follow because
        // they must land in the final port.
        SetMessageKind(DialogKind);
        if (Port != nullptr) {
            Port->SetChannelFilter(DialogChannelFilter);
            Port->SetDataFilter(DialogDataFilter);
        }
    }
    ForgetDialog();
    TIOInterface::ApplyConfig();
    BuildPinTable();
}

void TMIDIInterface::RestoreConfig() {
    // Filled only when the IN dialog switched the kind; the interim port is dropped and the
    // original returns under the lock, as messages may be arriving.
    if (dialogOriginalPort_) {
        auto guard = MidiAdministrator().Lock();
        FreePorts();
        SubPorts.push_back(std::move(dialogOriginalPort_));
        Port = static_cast<TMidiPort*>(SubPorts.back().get());
        MessageKind = dialogOriginalKind_;
    }
    ForgetDialog();
    TIOInterface::RestoreConfig();
}

// ===================================================================================== record

void TMIDIInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(int32_t{MessageKind});
    writer.WriteInteger(ThruOutput);
    if (Port != nullptr) {
        writer.WriteBoolean(Port->ChannelFilter);
        writer.WriteBoolean(Port->DataFilter);
    }
}

void TMIDIInterface::readFromStream(QIODevice* stream, TReader& reader) {
    // The kind follows the port records: a port of another kind than the driver has now is made
    // first, and the records are read again into it, so that its pins are the ones stored.
    const int64_t start = reader.GetPosition();
    TIOInterface::readFromStream(stream, reader);
    int32_t kind = reader.ReadInteger();
    // Checked before SetMessageKind, so an unknown kind is rejected without replacing the port.
    if (kind < 0 || kind >= kMidiKindCount) throw InvalidPropertyValue();
    if (kind != MessageKind) {
        SetMessageKind(kind);
        // For a driver of kind 0 reading a record of kind 3, the first pass only finds the kind.
        // After the rewind the base record is read into the new port, and the kind is read once
        // more to leave the reader at the THRU output.
        reader.SetPosition(start);
        TIOInterface::readFromStream(stream, reader);
        kind = reader.ReadInteger();
    }
    const int32_t thru = reader.ReadInteger();
    // A negative stored number counts as 0, no output.
    ThruOutput = std::max<int32_t>(thru, 0);
    if (Port != nullptr) {
        const bool channel = reader.ReadBoolean();
        const bool data = reader.ReadBoolean();
        Port->SetChannelFilter(channel);
        Port->SetDataFilter(data);
    }
    UpdatePorts();
    BuildPinTable();
}

void TMIDIInterface::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    switch (role_) {
        case TRole::Out:
            ini.WriteInteger(section, "MIDIOUT", BaseAddress);
            break;
        case TRole::In:
            ini.WriteInteger(section, "MIDIIN", BaseAddress);
            break;
        case TRole::Thru:
            ini.WriteInteger(section, "MIDIIN", BaseAddress);
            ini.WriteInteger(section, "MIDIOUT", ThruOutput);
            break;
    }
}

// The role decides the keys, as in WriteSettings: THRU uses both, the others one. A missing key
// gives 0, no device, and DeviceSetting brings values out of range back into 0 to 65535.
void TMIDIInterface::ReadSettings(TIniFile& ini, const std::string& section) {
    switch (role_) {
        case TRole::Out:
            BaseAddress = DeviceSetting(ini.ReadInteger(section, "MIDIOUT", 0));
            break;
        case TRole::In:
            BaseAddress = DeviceSetting(ini.ReadInteger(section, "MIDIIN", 0));
            break;
        case TRole::Thru:
            BaseAddress = DeviceSetting(ini.ReadInteger(section, "MIDIIN", 0));
            ThruOutput = DeviceSetting(ini.ReadInteger(section, "MIDIOUT", 0));
            break;
    }
    UpdatePorts();
}

void RegisterMidiInterfaces() {
    RegisterClass<TMIDIInterface>();
    RegisterClass<TMIDIReceiveInterface>();
    RegisterClass<TMIDIThruInterface>();
    // Works on a copy of the installed lists and replaces two entries, so the others are kept when
    // it is set again. The functions ask the platform at each call, so the names are current and
    // not those of start-up.
    THardwareDeviceLists lists = HardwareDeviceLists();
    lists.MidiInputs = [] { return platform::GetMidiDevices().InputNames(); };
    lists.MidiOutputs = [] { return platform::GetMidiDevices().OutputNames(); };
    SetHardwareDeviceLists(std::move(lists));
}

}  // namespace nemrix
