/*
 * Moves values between pins and a data acquisition board through the cbw library, and keeps the
 * board's ports, dialog and stored settings in step. A port works when it is running and its
 * owning board finds the library entries it needs, so AdoptPorts has to set the owner before that
 * test can speak for the board. Output ports remember what they last sent and call the library on
 * a change. Changes of mode, direction or board number go through the configuration methods, and
 * Rebuild then renews the owners, board numbers and pin table.
 */
#include "hardware/boards/PMDCommon.h"

#include <array>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

// Parallel to kRangeMaxima and to the list in RangeTexts: a choice is the position in the three.
// Choice 4 gives code 2, maximum 2.5 and the text "+/- 2.50 V". Reordering one of them alone would
// measure in one range and display another.
constexpr std::array<int32_t, 8> kRangeCodes{15, 1, 0, 16, 2, 14, 3, 4};
constexpr std::array<long double, 8> kRangeMaxima{20.0L, 10.0L, 5.0L, 4.0L, 2.5L, 2.0L, 1.25L, 1.0L};
// Position of +/- 10 V in those tables.
constexpr int kBipolar10Choice = 1;

}  // namespace

// ===================================================================================== ports

bool TULPort::Serving() const { return Running && Served(); }

// Without an owner a port can test just that the library is loaded; with one, the entries that
// board needs decide.
bool TULPort::Served() const { return Owner != nullptr ? Owner->Served() : Cbw32LibraryLoaded(); }

// last is inclusive: 0 and 7 make eight pins.
void TULPort::AddDigitalPins(const std::string& description, const std::string& label, int first, int last) {
    for (int n = first; n <= last; ++n) {
        AddPin(description + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    }
}

TULAInPort::TULAInPort() {
    Name = ByLanguage("Analog IN", "Analogue IN", "Analogique IN");
    SetIsInput(true);
    differential_ = true;  // so that the first call makes the pins
    SetDiffInputs(false);
}

void TULAInPort::SetDiffInputs(bool differential) {
    const int count = differential ? 4 : 8;
    differential_ = differential;
    // An unchanged count keeps the pins with their names and chosen ranges. Going from 8 to 4 or
    // back discards them, so pointers to the old pins become invalid and the pin table must be
    // rebuilt, as ConfigureDiffBoard does.
    if (PinCount() == count) return;
    ClearPinList();
    for (int n = 0; n < count; ++n) {
        TPin& pin = AddPin(Name + std::to_string(n), "CH" + std::to_string(n), -10.0L, 10.0L, differential);
        pin.Option1 = differential ? 1 : 0;
        pin.RawMin = 0;
        pin.RawMax = 4095;
        pin.Options[0] = kBipolar10Choice;
        pin.Direction = 0;
    }
}

// Single-ended inputs use +/- 10 V whatever choice the pin holds; a differential pin is looked up
// by its choice, so 4 gives code 2.
int32_t TULAInPort::RangeCode(int index) const {
    if (!differential_ || !IsPinIndex(index)) return cbw_code::kBip10Volts;
    return ChoiceCode(Pins[static_cast<std::size_t>(index)]->Options[0]);
}

const std::vector<std::string>& TULAInPort::RangeTexts() {
    static const std::vector<std::string> texts{"+/- 20.0 V", "+/- 10.0 V", "+/- 5.00 V", "+/- 4.00 V",
                                                "+/- 2.50 V", "+/- 2.00 V", "+/- 1.25 V", "+/- 1.00 V"};
    return texts;
}

int32_t TULAInPort::ChoiceCode(int choice) {
    // A choice a damaged file left outside the list reads as +/- 10 V.
    if (choice < 0 || choice >= static_cast<int>(kRangeCodes.size())) return cbw_code::kBip10Volts;
    return kRangeCodes[static_cast<std::size_t>(choice)];
}

long double TULAInPort::ChoiceMaximum(int choice) {
    // The fallback matches the one in ChoiceCode, so the scale and the range code agree for a
    // choice outside the list.
    if (choice < 0 || choice >= static_cast<int>(kRangeMaxima.size())) return 10.0L;
    return kRangeMaxima[static_cast<std::size_t>(choice)];
}

TULBytePort::TULBytePort(int32_t code, const char* letter) : code_(code) {
    Name = std::string("Digital Port ") + letter;
    AddDigitalPins(std::string("Digital ") + letter, letter, 0, 7);
    SetIsInput(true);
}

void TULBytePort::SimStart() {
    TIOPort::SimStart();
    // Inverting the remembered word makes the first output of the new run differ from the last one
    // sent. After 0x0055 it holds 0xFFAA, which a value of eight bits cannot equal, so unchanged
    // pins are sent once more.
    LastWritten = static_cast<uint16_t>(~LastWritten);
}

void TULBytePort::MachEsJetzt() {
    if (!Serving()) return;
    if (IsInputPort) {
        // Starts at 0, so a read that stores nothing shows as low pins.
        uint16_t value = 0;
        cbw::cbDIn(Board(), code_, &value);
        SetPinsFromWord(value);
        return;
    }
    const uint16_t value = GetPinsAsWord();
    if (value == LastWritten) return;
    // Stored before the call and the wait, so a step entered during the wait sees this value as
    // already sent.
    LastWritten = value;
    cbw::cbDOut(Board(), code_, value);
    Wait();
}

TULPortC::TULPortC() {
    Name = "Digital Port C";
    AddDigitalPins("Digital C", "C", 0, 7);
    SetIsInput(true);
}

void TULPortC::SimStart() {
    TIOPort::SimStart();
    // The two halves are written separately, so each needs its own forced first write.
    LastHigh = static_cast<uint16_t>(~LastHigh);
    LastLow = static_cast<uint16_t>(~LastLow);
}

void TULPortC::MachEsJetzt() {
    if (!Serving()) return;
    if (IsInputPort) {
        uint16_t high = 0;
        uint16_t low = 0;
        cbw::cbDIn(Board(), cbw_code::kPortCHigh, &high);
        cbw::cbDIn(Board(), cbw_code::kPortCLow, &low);
        // The high half moves up four bits and the masks drop stray bits beyond each half: high
        // 0xA and low 0x5 give 0xA5.
        SetPinsFromWord(static_cast<uint16_t>(((high * 16) & 0xF0) | (low & 0x0F)));
        return;
    }
    const uint16_t value = GetPinsAsWord();
    // Splits the byte so that an unchanged half costs no call and no wait: going from 0xA5 to 0xA7
    // leaves high at 0xA and writes just the low half, 0x7.
    const uint16_t high = (value >> 4) & 0x0F;
    const uint16_t low = value & 0x0F;
    if (high != LastHigh) {
        LastHigh = high;
        cbw::cbDOut(Board(), cbw_code::kPortCHigh, high);
        Wait();
        if (!Serving()) return;  // the run may have ended inside the wait
    }
    if (low != LastLow) {
        LastLow = low;
        cbw::cbDOut(Board(), cbw_code::kPortCLow, low);
        Wait();
    }
}

TULControl::TULControl() {
    Name = ByLanguage("Steuerung", "Control", "Commande");
    AddPin("Reset counter", "/RES", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TULControl::SimStart() {
    TIOPort::SimStart();
    // Starting as low keeps a pin that is low at the start of the run from counting as a falling
    // edge and clearing the counter.
    WasLow = true;
}

void TULControl::MachEsJetzt() {
    if (!Serving()) return;
    const TPin* pin = PinOrNull(0);
    if (pin == nullptr) return;
    const bool low = pin->GetValue() < TPin::kThreshold;
    // Resets on the change from high to low. For the levels low, high, low, low the third step
    // loads 0 into counter 1, and the fourth sees no change.
    if (low == WasLow) return;
    WasLow = low;
    if (!low) return;
    cbw::cbCLoad32(Board(), 1, 0);
    Wait();
}

TULCounter::TULCounter() {
    Name = ByLanguage("Z\xE4hler", "Counter", "Compteur");
    AddPin(ByLanguage("Z\xE4hlerstand", "Count", "Compteur"), "CNT", 0.0L, 0.0L, false);
    SetIsInput(true);
}

void TULCounter::MachEsJetzt() {
    if (!Serving()) return;
    uint32_t count = 0;
    cbw::cbCIn32(Board(), 1, &count);
    // A long double holds the full 32-bit count exactly, up to 4294967295. The pin may be absent,
    // in which case the count is dropped.
    if (TPin* pin = PinOrNull(0)) pin->SetValue(static_cast<long double>(count));
    Wait();
}

TULLinePort::TULLinePort(const std::string& caption, const std::string& label) {
    Name = caption;
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin("Digital IO" + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, true);
        pin.Option2 = kLineKind;
        // Marks the line as having sent nothing yet, so its first output level goes out whether it
        // is high or low.
        pin.ScratchState = kNoLevel;
    }
    SetIsInput(true);
}

void TULLinePort::readFromStream(QIODevice* stream, TReader& reader) {
    TULPort::readFromStream(stream, reader);
    // What the board's lines hold is not known: each output line sends its first level.
    for (auto& pin : Pins) pin->ScratchState = kNoLevel;
}

void TULPort::ConfigureLines() const {
    // Asks Served and not Serving, because directions are also set while the port is not running.
    if (!Served()) return;
    // Stops at the pins present and at eight lines, so a record with fewer or more pins stays
    // within both bounds.
    for (int line = 0; line < PinCount() && line < 8; ++line) {
        const bool input = Pins[static_cast<std::size_t>(line)]->Direction == 0;
        cbw::cbDConfigBit(Board(), cbw_code::kBitPort, line, input ? cbw_code::kInput : cbw_code::kOutput);
    }
}

void TULLinePort::MachEsJetzt() {
    if (!Serving()) return;
    for (int line = 0; line < PinCount() && line < 8; ++line) {
        TPin& pin = *Pins[static_cast<std::size_t>(line)];
        if (pin.Direction == 0) {
            uint16_t value = 0;
            cbw::cbDBitIn(Board(), cbw_code::kBitPort, line, &value);
            pin.SetValue(value != 0 ? TPin::kHigh : TPin::kLow);
        } else {
            const uint8_t high = pin.IsHigh() ? 1 : 0;
            // An output line that keeps its level is skipped; input lines are read on each pass.
            if (high == pin.ScratchState) continue;
            pin.ScratchState = high;
            cbw::cbDBitOut(Board(), cbw_code::kBitPort, line, high);
        }
    }
    // One wait per pass, whatever number of lines was read or written.
    Wait();
}

// ===================================================================================== board

TULBoard::TULBoard(const std::string& name) {
    LoadCbw32Library();
    Name = name;
}

void TULBoard::FinishPorts() {
    BaseAddress = 0;
    Rebuild();
}

// Gives the ports the board whose needed entries Served tests. Sub-ports of other types are passed
// over, and ports added later need another call.
void TULBoard::AdoptPorts() {
    for (const auto& port : SubPorts) {
        if (auto* own = dynamic_cast<TULPort*>(port.get())) own->Owner = this;
    }
}

bool TULBoard::Served() const { return Cbw32Library().Serves(NeededEntries); }

// Call it after ports or pins were replaced: new ports have no owner or board number yet, and the
// pin table still describes the old pins.
void TULBoard::Rebuild() {
    AdoptPorts();
    UpdatePorts();
    BuildPinTable();
}

// Unlike Served, this tries to load the library and reports a failure to the user, so it belongs
// at the start of a run or dialog and not in a step.
bool TULBoard::LibraryAvailable() {
    if (Cbw32Library().LoadFor(NeededEntries)) return true;
    ShowDriverRequiredMessage(Name);
    return false;
}

int TULBoard::RunConfigDialog() {
    if (!LibraryAvailable()) {
        // The dialog is not shown, so the configuration is put back before returning.
        RestoreConfig();
        return 2;
    }
    return TIOInterface::RunConfigDialog();
}

void TULBoard::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    ConfigPage().AddComboRow(Translate("Ger\xE4t") + " (InstaCal Bd#)", SelectedBoard, BoardList(), kBoardRowWidth);
    AddOwnRows();
}

void TULBoard::ApplyConfig() {
    TIOInterface::ApplyConfig();
    // A selection outside the current list keeps the former board number. The number is taken
    // before ApplyBoardConfig, whose library calls address the board by it.
    if (SelectedBoard >= 0 && SelectedBoard < static_cast<int>(BoardList().size())) {
        BaseAddress = static_cast<uint16_t>(SelectedBoard);
    }
    TakeOwnRows();
    ApplyBoardConfig();
}

void TULBoard::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    // Stored as four hex digits, so board 1 becomes "0001"; a missing entry reads back as board 0.
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TULBoard::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
}

// Owners and board numbers come first because the configuration depends on both. The library check
// comes last: the base start has run by then, and a missing library shows in StartResult.
void TULBoard::SimStart() {
    AdoptPorts();
    UpdatePorts();
    ApplyBoardConfig();
    TIOInterface::SimStart();
    StartResult = LibraryAvailable();
}

void TULBoard::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // Pins and ports now come from the record, so their owners and the pin table are renewed.
    Rebuild();
}

void TULBoard::StepPorts(std::initializer_list<std::size_t> order) {
    // The ports are checked before one is served: a single busy port drops the whole step, so a
    // step arriving during a wait cannot overlap the one in progress.
    for (const auto& port : SubPorts) {
        if (port->Busy) return;
    }
    // Ports run in the order given, not in list order, and positions beyond the list are skipped.
    for (std::size_t index : order) {
        if (index < SubPorts.size()) SubPorts[index]->MachEsJetzt();
    }
}

// The variables bound by addRows must live until ShowModal returns. The pin is shown again and the
// handler installed again after a cancel too; the result tells the caller whether to take the
// values over.
bool TULBoard::PinRowsDialog(TPin& pin, const std::function<void(TPropScrollbox& page)>& addRows) {
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    addRows(dialog.Page());
    const bool ok = dialog.ShowModal() == 1;
    PinEdit().ShowPin(&pin);
    InstallPinHandler();
    return ok;
}

bool TULBoard::PinChoiceDialog(TPin& pin, const std::string& caption, const std::vector<std::string>& items,
                               int width, int& choice) {
    return PinRowsDialog(pin, [&](TPropScrollbox& page) { page.AddComboRow(caption, choice, items, width); });
}

void TULBoard::LineDirectionDialog(TPin& pin, int width) {
    // Works on a copy, so a cancelled dialog leaves the pin alone. Values other than 1 open as
    // input.
    int direction = pin.Direction == 1 ? 1 : 0;
    if (PinChoiceDialog(pin, Translate("Richtung"), {Translate("Eingang"), Translate("Ausgang")}, width, direction)) {
        pin.Direction = static_cast<uint8_t>(direction);
    }
}

// ===================================================================================== differential

void TPMDDiffBoard::writeToStream(QIODevice* stream, TWriter& writer) {
    // Written ahead of the base record, because reading needs the mode before the pins; the two
    // methods must keep the same order.
    writer.WriteBoolean(DiffMode);
    TULBoard::writeToStream(stream, writer);
}

void TPMDDiffBoard::readFromStream(QIODevice* stream, TReader& reader) {
    // The mode first, so that the analog port has the stored pin count.
    SetDiffMode(reader.ReadBoolean());
    TULBoard::readFromStream(stream, reader);
}

void TPMDDiffBoard::SetDiffMode(bool differential) {
    DiffMode = differential;
    ApplyBoardConfig();
}

void TPMDPortBoard::AddOwnRows() {
    TPropScrollbox& page = ConfigPage();
    const std::vector<std::string> directions{Translate("Eingang"), Translate("Ausgang")};
    page.AddCaptionRow(Translate("Digital"));
    const auto ports = DirectionPorts();
    // Sized before the rows are made, since they are bound to its elements; resizing it while the
    // dialog is open would move those elements away from the rows.
    DirectionRows.assign(ports.size(), 0);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        DirectionRows[i] = ports[i].first->IsInputPort ? 0 : 1;
        page.AddComboRow(ports[i].second, DirectionRows[i], directions, 120);
    }
}

void TPMDPortBoard::TakeOwnRows() {
    const auto ports = DirectionPorts();
    // The second bound covers rows that were not built: with DirectionRows empty the ports keep
    // their directions.
    for (std::size_t i = 0; i < ports.size() && i < DirectionRows.size(); ++i) {
        ports[i].first->SetIsInput(DirectionRows[i] == 0);
    }
}

void TPMDPortBoard::ConfigurePorts() {
    if (!Served()) return;
    const int32_t board = static_cast<int32_t>(BaseAddress);
    // Matched by position, so DirectionPorts must list the ports in the order A, B, C. The third
    // sets both halves of port C: as an output it makes two calls with the same direction code.
    static constexpr int32_t kCodes[] = {cbw_code::kPortA, cbw_code::kPortB, cbw_code::kPortCLow};
    const auto ports = DirectionPorts();
    for (std::size_t i = 0; i < ports.size() && i < 3; ++i) {
        const int32_t direction = DirectionCode(ports[i].first->IsInputPort);
        cbw::cbDConfigPort(board, kCodes[i], direction);
        if (kCodes[i] == cbw_code::kPortCLow) cbw::cbDConfigPort(board, cbw_code::kPortCHigh, direction);
    }
}

void TPMDDiffBoard::AddOwnRows() {
    TPMDPortBoard::AddOwnRows();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Analog"));
    ModeRow = DiffMode ? 1 : 0;
    TComboPropEditor* mode = page.AddComboRow(Translate("Modus"), ModeRow, {"Single-ended", "Differential"}, 120);
    if (mode != nullptr) {
        mode->OnChange = [this](TComboPropEditor& sender) {
            // Shown at once: the pin editor gets the new analog pins while the dialog is open.
            SetDiffMode(sender.ItemIndex() == 1);
            ShowPortsInPinEditor();
            InstallPinHandler();
        };
    }
    InstallPinHandler();
}

void TPMDDiffBoard::TakeOwnRows() {
    TPMDPortBoard::TakeOwnRows();
    // Just records the mode; ApplyBoardConfig, which ApplyConfig calls next, is there to act on
    // it.
    DiffMode = ModeRow == 1;
}

// The pin list changes first and the board is then told the matching channel count, 4 differential
// or 8 single-ended. Rebuild comes last because the analog pins may be new. Without the library
// the pins still follow the mode, so the dialog works on the right list.
void TPMDDiffBoard::ConfigureDiffBoard() {
    AnalogInputs().SetDiffInputs(DiffMode);
    if (Served()) cbw::cbSetConfig(2, static_cast<int32_t>(BaseAddress), 0, 7, DiffMode ? 4 : 8);
    ConfigurePorts();
    Rebuild();
}

void TPMDDiffBoard::InstallPinHandler() {
    PinEdit().OnPinSettings = [this](TPin& pin) { RangeDialog(pin); };
}

void TPMDDiffBoard::RangeDialog(TPin& pin) {
    TULAInPort& inputs = AnalogInputs();
    bool analog = false;
    // The handler can be called for pins of other ports, so the pin is looked up by address among
    // the analog inputs; others are ignored.
    for (const auto& own : inputs.Pins) analog = analog || own.get() == &pin;
    if (!analog) return;
    int choice = pin.Options[0];
    if (PinChoiceDialog(pin, Translate("Bereich"), TULAInPort::RangeTexts(), 100, choice)) {
        // The choice and the displayed range change together: choice 4 gives -2.5 to 2.5, and
        // RangeCode uses the same choice for a differential input.
        pin.Options[0] = choice;
        pin.RangeMax = TULAInPort::ChoiceMaximum(choice);
        pin.RangeMin = -pin.RangeMax;
        PinEdit().ShowPin(&pin);
    }
}

std::vector<std::string> TULBoard::PackageLibraries() const {
    return {Cbw32Library().WindowsName()};
}

}  // namespace nemrix
