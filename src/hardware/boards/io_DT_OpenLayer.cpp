/*
 * Drives one subsystem of a board through the Open Layers library and keeps its settings with the
 * project. The configuration dialog works on copies and on a board list shared by all devices;
 * ApplyConfig carries them over and resizes the port. SimStart checks the library, opens the board
 * by name and lets the subclass configure its subsystem, after which MachEsJetzt passes each step
 * to StepSubsystem until SimStop closes both handles. The two handles are the run state the
 * methods share: zero means not open, and steps are then skipped. The analog helpers write the
 * ranges the library reports back into the pins.
 */
#include "hardware/boards/io_DT_OpenLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace olda;

namespace {

constexpr const char* kDeviceName = "Data Translation Open Layers";
// A board the project names by its index only: "Open Layers #2".
constexpr char kBoardKind[] = "Open Layers";

// One list for the whole program, so a refresh by any device replaces what BoardList returns to
// the others.
std::vector<std::string>& Boards() {
    static std::vector<std::string> list;
    return list;
}

// The enumeration's callback: the board's name, copied up to its terminator within the bound.
int32_t AddBoard(const char* boardName, const char* /*driverName*/, void* context) {
    // The context is the list RefreshBoardList passes in. Returning 1 asks for the next board and
    // 0 ends the enumeration. A null name is skipped without ending it. "Kein" already occupies
    // entry 0, so the list stops at 256 entries: "Kein" and 255 boards.
    auto& list = *static_cast<std::vector<std::string>*>(context);
    if (boardName == nullptr) return 1;
    list.emplace_back(boardName, strnlen(boardName, TOpenLayerDevice::kMaxNameLength));
    // A library that never ends its enumeration builds no endless list.
    return list.size() <= static_cast<std::size_t>(TOpenLayerDevice::kMaxBoards) ? 1 : 0;
}

}  // namespace

// ===================================================================================== port

TOpenLayerPort::TOpenLayerPort() {
    UseTemplate("DO", Translate("Ausgang") + " ", 0.0L, 5.0L, false, 0, 0, 8);
}

// The old pins are cleared before the count is set, because SetChannelCount only adds or removes
// the difference and would leave pins made from the previous template in place.
void TOpenLayerPort::UseTemplate(const std::string& label, const std::string& description, long double minimum,
                                 long double maximum, bool editable, uint8_t direction, uint8_t kind, int channels) {
    Template.Label = label;
    Template.Description = description;
    Template.RangeMin = minimum;
    Template.RangeMax = maximum;
    Template.RangeEditable = editable;
    Template.Direction = direction;
    Template.DirectionSelectable = kind;
    ClearPinList();
    SetChannelCount(channels);
    IsInputPort = direction == 0;
}

// Pins that remain keep their settings. Going from 8 to 10 channels adds only the pins numbered 8
// and 9, and going back to 8 frees those two. A negative count is taken as 0.
void TOpenLayerPort::SetChannelCount(int count) {
    count = std::max(count, 0);
    while (PinCount() > count) Pins.pop_back();
    for (int n = PinCount(); n < count; ++n) {
        TPin& pin = AddPin(Template.Description + std::to_string(n), Template.Label + std::to_string(n),
                           Template.RangeMin, Template.RangeMax, Template.RangeEditable);
        pin.Direction = Template.Direction;
        pin.DirectionSelectable = Template.DirectionSelectable;
    }
}

// ===================================================================================== device

TOpenLayerDevice::TOpenLayerDevice()
    : TOpenLayerDevice(std::make_unique<TOpenLayerPort>(), "DTOL-", "Data Translation\rOpen Layers", "DT") {}

TOpenLayerDevice::TOpenLayerDevice(std::unique_ptr<TOpenLayerPort> port, std::string praefix, std::string biboName,
                                   std::string beschriftung)
    : praefix_(std::move(praefix)), biboName_(std::move(biboName)), beschriftung_(std::move(beschriftung)) {
    Name = kDeviceName;
    // The port must be in SubPorts before Port() is used, since Port() refers to the first entry
    // there.
    SubPorts.push_back(std::move(port));
    ChannelCount = Port().PinCount();
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

bool TOpenLayerDevice::LibraryAvailable() { return Oldaapi32Library().LoadOrReport(kReportCaption, CalledEntries()); }

// The subclass adds its own entries through SubsystemEntries, so LibraryAvailable asks for exactly
// what this kind of driver names.
std::vector<std::string> TOpenLayerDevice::CalledEntries() const {
    std::vector<std::string> entries = {"olDaInitialize", "olDaTerminate", "olDaReleaseDASS"};
    for (std::string& entry : SubsystemEntries()) entries.push_back(std::move(entry));
    return entries;
}

// Must be kept in step with the calls in ConfigureAnalog. The channel type entries are asked for
// only with an input, as an output never calls them.
std::vector<std::string> TOpenLayerDevice::AnalogEntries(bool input) {
    std::vector<std::string> entries = {"olDaGetDASS",       "olDaSetDataFlow",     "olDaConfig",
                                        "olDaGetResolution", "olDaGetEncoding",     "olDaSetRange",
                                        "olDaGetRange",      "olDaSetChannelRange", "olDaGetChannelRange"};
    if (input) entries.insert(entries.end(), {"olDaSetChannelType", "olDaGetChannelType"});
    return entries;
}

// Entry 0 is "Kein" and the enumerated boards follow from 1, so an index into this list can serve
// as BaseAddress with 0 meaning no board. Without the enumeration entry the list holds "Kein"
// alone.
void TOpenLayerDevice::RefreshBoardList() {
    std::vector<std::string>& list = Boards();
    list.assign(1, Translate("Kein"));
    if (Oldaapi32Library().Serves({"olDaEnumBoards"})) olDaEnumBoards(AddBoard, &list);
}

const std::vector<std::string>& TOpenLayerDevice::BoardList() { return Boards(); }

void TOpenLayerDevice::getKonfigData() {
    // The row pointers may still be set from an earlier dialog. ChannelRow in particular must be
    // null unless this dialog adds the row, because ApplyConfig takes it as the sign to resize the
    // port.
    BoardRow = nullptr;
    ElementRow = ChannelRow = nullptr;
    TIOInterface::getKonfigData();
    // The dialog opens without the library too, offering only "Kein".
    LibraryAvailable();
    RefreshBoardList();
    ShowPortsInPinEditor();
    // The row shows the project's board by its name, wherever the library lists it now (as an
    // entry of its own when it lists it not, by its index where the project names none; "Kein"
    // for a project without a board); it stays -1 unless the user chooses in it.
    const std::vector<std::string>& boards = BoardList();
    // The search starts after "Kein", which RefreshBoardList has just put in front, so begin() + 1
    // is valid even when no board was found. With the list "Kein", "A", "B" a project naming "B"
    // shows row 2.
    const auto listed = std::find(boards.begin() + 1, boards.end(), BoardName);
    int shown = 0;
    if (BaseAddress != 0) shown = listed != boards.end() ? static_cast<int>(listed - boards.begin()) : TDeviceProp::kAbsent;
    SelectedBoard = -1;
    BoardRow = ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, shown, boards, 130, kBoardKind,
                                         BoardName.empty() ? DeviceEntryText(kBoardKind, BaseAddress) : BoardName);
}

void TOpenLayerDevice::AddSubsystemRows(bool channels, int maxChannels) {
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Port().Name);
    ElementRow = page.AddSpinRow("Subsystem #", ElementNumber, 0, 255, 60);
    if (channels) {
        // The spin row edits ChannelCount, not the port, so it is set to the present pin count
        // first; ApplyConfig makes the pins when the dialog is applied.
        ChannelCount = Port().PinCount();
        ChannelRow = page.AddSpinRow(Translate("Kan\xE4le"), ChannelCount, 1, maxChannels, 60);
    }
}

const std::vector<std::string>& OpenLayerPortChoices() {
    static const std::vector<std::string> list = {"Port A", "Port B", "Port C", "Port D", "Port E", "Port F"};
    return list;
}

TComboPropEditor* TOpenLayerDevice::AddDigitalRows(int32_t& portChoice) {
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Port().Name);
    ElementRow = page.AddSpinRow("Subsystem #", ElementNumber, 0, 255, 60);
    TComboPropEditor* row = page.AddComboRow("Port", portChoice, OpenLayerPortChoices(), 60);
    ChannelCount = Port().PinCount();
    // Setting ChannelRow here makes ApplyConfig resize the digital port as well.
    ChannelRow = page.AddSpinRow(Translate("Kan\xE4le"), ChannelCount, 1, 16, 60);
    return row;
}

void TOpenLayerDevice::ApplyConfig() {
    // Read before the pointers are cleared below; afterwards nothing would tell whether the dialog
    // had a channel row.
    const bool channels = ChannelRow != nullptr;
    BoardRow = nullptr;
    ElementRow = ChannelRow = nullptr;
    if (channels) Port().SetChannelCount(ChannelCount);
    // Board and name follow the row only when the user chose in it: a board this machine does not
    // list (or a missing library) shows as an entry of its own and stays the project's board.
    const std::vector<std::string>& boards = BoardList();
    if (SelectedBoard >= 0 && SelectedBoard < static_cast<int>(boards.size())) {
        BaseAddress = static_cast<uint16_t>(SelectedBoard);
        BoardName = boards[static_cast<std::size_t>(SelectedBoard)];
    }
    SelectedBoard = BaseAddress;
    TIOInterface::ApplyConfig();
    // The table and the ports are brought up to date last, after the pin count and the base
    // settings have changed.
    BuildPinTable();
    UpdatePorts();
}

void TOpenLayerDevice::InstallRangeHandler() {
    // The handler holds a plain pointer to this device, so it must not be called once the device
    // is gone.
    PinEdit().OnPinSettings = [this](TPin& pin) { ShowRangeDialog(pin); };
}

void TOpenLayerDevice::ShowRangeDialog(TPin& pin) {
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    // The rows edit these local texts, which therefore have to live until ShowModal has returned.
    // The pin itself is untouched until the dialog is confirmed.
    std::string low = ValueToText(pin.RangeMin);
    std::string high = ValueToText(pin.RangeMax);
    std::string gain = ValueToText(pin.Factor);
    dialog.Page().AddRangeRow(Translate("Bereich") + " [min/max]", low, high);
    dialog.Page().AddEditRow(Translate("Verst\xE4rkung"), gain, 0, 60);
    if (dialog.ShowModal() == 1) {
        long double minimum = 0.0L;
        long double maximum = 0.0L;
        long double factor = 0.0L;
        // The three texts are taken together or not at all: one that does not parse, such as a
        // wrong gain beside a good range, resets the range and the gain alike.
        if (ParsePinRangeNumber(low, minimum) && ParsePinRangeNumber(high, maximum) &&
            ParsePinRangeNumber(gain, factor)) {
            pin.RangeMin = minimum;
            pin.RangeMax = maximum;
            pin.Factor = factor;
        } else {
            pin.RangeMin = 0.0L;
            pin.RangeMax = 5.0L;
            pin.Factor = 1.0L;
        }
    }
    // Done after a cancelled dialog too: the handler is set again and the editor returns to the
    // pin.
    InstallRangeHandler();
    PinEdit().ShowPin(&pin);
}

// ---- record

void TOpenLayerDevice::writeToStream(QIODevice* stream, TWriter& writer) {
    // The order here is the record format and must match ReadRecord. The reserved numbers are
    // written back as they were read.
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(ElementNumber);
    writer.WriteString(BoardName);
    for (int32_t value : Reserved) writer.WriteInteger(value);
}

void TOpenLayerDevice::ReadRecord(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    ElementNumber = reader.ReadInteger();
    BoardName = reader.ReadString();
    for (int32_t& value : Reserved) value = reader.ReadInteger();
    // The channel count is not a field of its own in this record; it follows from the pins the
    // port has once the base record is read.
    ChannelCount = Port().PinCount();
}

void TOpenLayerDevice::readFromStream(QIODevice* stream, TReader& reader) {
    // ReadRecord is virtual, so the fields a subclass adds are read under the same restore.
    ReadDriverRecordOrRestore(*this, stream, reader,
                              [this](QIODevice* s, TReader& r) { ReadRecord(s, r); });
}

// ---- run

void TOpenLayerDevice::SimStart() {
    if (!LibraryAvailable()) return;
    // Cleared before opening, so that a handle from an earlier run cannot pass for an open board.
    // BaseAddress only tells that a board was chosen; the name decides which one is opened.
    DeviceHandle = SubsystemHandle = 0;
    if (BaseAddress != 0) {
        InitResult = olDaInitialize(BoardName.c_str(), &DeviceHandle);
        // The handle decides whether configuration goes on; the result code is only kept in
        // InitResult.
        if (DeviceHandle != 0) ConfigureSubsystem();
    }
    for (auto& pin : Port().Pins) pin->SetValue(0.0L);
    TIOInterface::SimStart();
}

void TOpenLayerDevice::SimStop() {
    // Matches SimStart, which starts nothing when the library is missing.
    if (!Oldaapi32LibraryLoaded()) return;
    TIOInterface::SimStop();
    if (BaseAddress != 0 && DeviceHandle != 0) {
        // The subsystem belongs to the opened board, so it is released before the board is closed.
        if (SubsystemHandle != 0) {
            olDaReleaseDASS(SubsystemHandle);
        }
        olDaTerminate(DeviceHandle);
    }
    DeviceHandle = SubsystemHandle = 0;
}

void TOpenLayerDevice::MachEsJetzt() {
    // Busy keeps a step from starting while an earlier one still waits in Wait().
    if (SubsystemHandle == 0 || Port().Busy || !Port().Running || !Oldaapi32LibraryLoaded()) return;
    StepSubsystem();
}

bool TOpenLayerDevice::Wait() {
    // Both conditions are read after the delay, because SimStop may have run during it and set the
    // handle to zero.
    Port().Delay(1.0);
    return Port().Running && SubsystemHandle != 0;
}

// ---- analog

uint32_t TOpenLayerDevice::SignBit() const { return Resolution == 0 ? 0u : 1u << (Resolution - 1); }

uint32_t TOpenLayerDevice::RawMaximum() const { return Resolution == 0 ? 0u : (1u << Resolution) - 1u; }

// Each range setting is followed by olDaConfig before it is read back. The first pin supplies the
// range of the whole subsystem and the differential choice; the loop then sets each channel's own
// range.
void TOpenLayerDevice::ConfigureAnalog(uint32_t type, bool input) {
    olDaGetDASS(DeviceHandle, type, static_cast<uint32_t>(ElementNumber), &SubsystemHandle);
    olDaSetDataFlow(SubsystemHandle, kSingleValues);
    olDaConfig(SubsystemHandle);
    uint32_t bits = 0;
    uint32_t encoding = 0;
    olDaGetResolution(SubsystemHandle, &bits);
    olDaGetEncoding(SubsystemHandle, &encoding);
    // The pins' raw range holds 16 bits at most.
    Resolution = std::min<uint32_t>(bits, 16);
    Encoding = encoding;
    TOpenLayerPort& port = Port();
    double maximum = port.PinCount() > 0 ? static_cast<double>(port.Pins[0]->RangeMax) : 0.0;
    double minimum = port.PinCount() > 0 ? static_cast<double>(port.Pins[0]->RangeMin) : 0.0;
    olDaSetRange(SubsystemHandle, maximum, minimum);
    olDaConfig(SubsystemHandle);
    maximum = minimum = 0.0;
    olDaGetRange(SubsystemHandle, &maximum, &minimum);
    if (input) {
        const bool differential = port.PinCount() > 0 && port.Pins[0]->Option1 == 1;
        olDaSetChannelType(SubsystemHandle, differential ? kDifferential : kSingleEnded);
        uint32_t channelType = 0;
        olDaGetChannelType(SubsystemHandle, &channelType);
    }
    for (int c = 0; c < port.PinCount(); ++c) {
        TPin& pin = *port.Pins[static_cast<std::size_t>(c)];
        pin.RawMin = 0;
        // Fits the 16-bit field because the resolution was capped above: 16 bits give 65535.
        pin.RawMax = static_cast<uint16_t>(RawMaximum());
        const auto channel = static_cast<uint32_t>(c);
        olDaSetChannelRange(SubsystemHandle, channel, static_cast<double>(pin.RangeMax),
                            static_cast<double>(pin.RangeMin));
        olDaConfig(SubsystemHandle);
        maximum = minimum = 0.0;
        // A result other than 0 means the channel has no range of its own to report, and the range
        // of the whole subsystem is used instead.
        if (olDaGetChannelRange(SubsystemHandle, channel, &maximum, &minimum) != 0) {
            maximum = minimum = 0.0;
            olDaGetRange(SubsystemHandle, &maximum, &minimum);
        }
        // The pin takes the range the library reports, which can differ from the one asked for, so
        // that scaling follows the board.
        pin.RangeMin = minimum;
        pin.RangeMax = maximum;
    }
}

std::vector<std::string> TOpenLayerDevice::PackageLibraries() const {
    return {Oldaapi32Library().WindowsName()};
}

}  // namespace nemrix
