/*
 * Exchanges data with the LabJack U12 in timed rounds, through either the device control or a
 * control built over LabJack's C library. A round first lets the control, direction and output
 * ports turn their pins into words and flags. The board copies these into the exchange record of
 * the analog output port, whose single call also returns the digital lines and the counter. Those
 * results are copied on to the input ports, and the analog inputs are sampled with three more
 * calls. Ports share no record: each has its own, and only the board moves values between them.
 */
#include "hardware/boards/IO_LabJack_U12.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_LJackLM.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/Clock.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

constexpr TControlClass kU12Control{kLabJackU12ClassId, 0};

// The index is the range choice stored in the pin and packed for the device, so the order must
// match U12RangeNames.
constexpr long double kRangeLimits[8] = {20.0L, 10.0L, 5.0L, 4.0L, 2.5L, 2.0L, 1.25L, 1.0L};

}  // namespace

const std::vector<std::string>& U12RangeNames() {
    static const std::vector<std::string> names{"+/- 20 V", "+/- 10 V", "+/- 5 V",    "+/- 4 V",
                                                "+/- 2,5 V", "+/- 2 V", "+/- 1,25 V", "+/- 1 V"};
    return names;
}

// A choice outside the table gives the nearest entry: -1 gives 20 V, 9 gives 1 V.
long double U12RangeLimit(int choice) { return kRangeLimits[std::clamp(choice, 0, 7)]; }

// ===================================================================================== ports

void TLabJack_U12Port::AddLines(const std::string& description, const std::string& label, int count) {
    AddNumberedPins(description, label, count, 0, 0.0L, 5.0L);
}

TLabJack_U12_AInPort::TLabJack_U12_AInPort() {
    Name = ByLanguage("Analog IN", "Analogue IN", "Analogique IN");
    for (int n = 0; n < 8; ++n) {
        // The last argument makes only the even pins range-editable, since an even pin holds the
        // settings for its pair.
        AddPin(Name + std::to_string(n), "AI" + std::to_string(n), -10.0L, 10.0L, n % 2 == 0);
    }
    SetIsInput(true);
}

// Packs the channel and range lists once per run. A range changed later takes effect only when the
// lists are packed again at the next start.
void TLabJack_U12_AInPort::SimStart() {
    TLabJack_U12Port::SimStart();
    if (Control == nullptr) return;
    auto pack = [this](int a, int b, int c, int d) {
        return Call(U12DispId::MakeList, {a, b, c, d}).toInt();
    };
    // A pin that does not exist counts as choice 0 instead of being read out of bounds.
    auto range = [this](int pin) { return IsPinIndex(pin) ? Pins[static_cast<std::size_t>(pin)]->Options[kRangeOption] : 0; };
    Lists[0] = pack(0, 1, 2, 3);
    Lists[1] = pack(4, 5, 6, 7);
    // Channels 8 to 11 are the differential pairs: 8 is pins 0 and 1, 11 is pins 6 and 7.
    Lists[2] = pack(8, 9, 10, 11);
    // Only the even pins are asked, one for each pair, in the same order as channels 8 to 11.
    Lists[3] = pack(range(0), range(2), range(4), range(6));
}

// Makes one call for four channels. Control must be set, which both callers check first; an error
// the control raises passes through to the board's step.
std::array<float, 4> TLabJack_U12_AInPort::Sample(int32_t channels, int32_t ranges) {
    // The order is fixed by the call. The LED state travels along at position 4, and the four
    // zeros at positions 10 to 13 are the places where the voltages come back.
    QVariantList args{static_cast<int>(BaseAddress), 0, 0, 0, Exchange.Led, 4, channels, ranges, 0, 0,
                      0.0f, 0.0f, 0.0f, 0.0f};
    Control->CallByRef(U12DispId::AISample, args);
    return {args.value(10).toFloat(), args.value(11).toFloat(), args.value(12).toFloat(), args.value(13).toFloat()};
}

void TLabJack_U12_AInPort::MachEsJetzt() {
    if (Control == nullptr || PinCount() < 8) return;
    // All eight channels are first read single ended with range word 0; differential pairs are
    // overwritten below, so this order matters.
    const std::array<float, 4> low = Sample(Lists[0], 0);
    for (int i = 0; i < 4; ++i) SetPinValue(i, low[static_cast<std::size_t>(i)]);
    const std::array<float, 4> high = Sample(Lists[1], 0);
    for (int i = 0; i < 4; ++i) SetPinValue(4 + i, high[static_cast<std::size_t>(i)]);
    const std::array<float, 4> pairs = Sample(Lists[2], Lists[3]);
    for (int i = 0; i < 4; ++i) {
        // Pair i belongs to pins 2i and 2i + 1: for i = 1 the result of channel 9 goes to pins 2
        // and 3. In any other mode both pins keep their single-ended values.
        if (Pins[static_cast<std::size_t>(2 * i)]->Options[kModeOption] != 1) continue;
        SetPinValue(2 * i, pairs[static_cast<std::size_t>(i)]);
        SetPinValue(2 * i + 1, pairs[static_cast<std::size_t>(i)]);
    }
}

TLabJack_U12_AOutPort::TLabJack_U12_AOutPort() {
    Name = ByLanguage("Analog OUT", "Analogue OUT", "Analogique OUT");
    for (int n = 0; n < 2; ++n) AddPin(Name + std::to_string(n), "AO" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TLabJack_U12_AOutPort::MachEsJetzt() {
    if (Control == nullptr || PinCount() < 2) return;
    auto clamped = [this](int i) {
        const TPin& pin = *Pins[static_cast<std::size_t>(i)];
        // std::clamp needs a lower bound that is not above the upper one; the inner max ensures
        // this even if the pin's range is reversed. With 0 to 5 V a value of 7 goes out as 5.
        return static_cast<float>(std::clamp(pin.GetValue(), pin.RangeMin, std::max(pin.RangeMin, pin.RangeMax)));
    };
    // Some arguments work both ways: positions 4 and 5 carry the output words in and the read
    // words out, and position 8 carries the counter. The board must have filled the exchange
    // record before this call.
    QVariantList args{static_cast<int>(BaseAddress), 0, Exchange.DirectionD, Exchange.DirectionIO, Exchange.OutputD,
                      Exchange.OutputIO, 1, Exchange.ResetCounter, Exchange.Counter, clamped(0), clamped(1)};
    Control->CallByRef(U12DispId::DigitalIO, args);
    // The read words go into fields of their own, so the output words stay as the board set them.
    Exchange.ReadD = args.value(4).toInt();
    Exchange.ReadIO = args.value(5).toInt();
    Exchange.Counter = args.value(8).toDouble();
}

TLabJack_U12_LinePort::TLabJack_U12_LinePort(TKind kind, bool dLines) : kind_(kind), dLines_(dLines) {}

void TLabJack_U12_LinePort::MachEsJetzt() {
    if (Control == nullptr) return;
    switch (kind_) {
        case TKind::Input: {
            const int32_t word = dLines_ ? Exchange.ReadD : Exchange.ReadIO;
            SetPinsFromWord(static_cast<uint16_t>(word));
            break;
        }
        case TKind::Output:
            Word = GetPinsAsWord();
            break;
        case TKind::Direction:
            // A low pin means output, but the device word has a 1 for output, so the pins are
            // inverted. The mask removes the bits above the port's lines: IO pins 0101 give 0x0F &
            // ~5 = 1010, which makes IO1 and IO3 outputs.
            Word = (dLines_ ? 0xFFFF : 0x0F) & ~static_cast<int32_t>(GetPinsAsWord());
            break;
    }
}

TLabJack_U12_IO_IN0bis3::TLabJack_U12_IO_IN0bis3() : TLabJack_U12_LinePort(TKind::Input, false) {
    Name = "Digital IN IO0..IO3";
    AddLines("Digital IN IO", "IO", 4);
    SetIsInput(true);
}

TLabJack_U12_IO_OUT0bis3::TLabJack_U12_IO_OUT0bis3() : TLabJack_U12_LinePort(TKind::Output, false) {
    Name = "Digital OUT IO0..IO3";
    AddLines("Digital OUT IO", "IO", 4);
    SetIsInput(false);
}

TLabJack_U12_DIR0bis3::TLabJack_U12_DIR0bis3() : TLabJack_U12_LinePort(TKind::Direction, false) {
    Name = ByLanguage("Richtung DIO0..DIO3 (Low=Ausgang)", "Direction DIO0..DIO3 (Low=Output)",
                      "Direction DIO0..DIO3 (Low=Output)");
    AddLines(ByLanguage("Richtung IO", "Direction IO", "Direction IO"), "DIO", 4);
    SetIsInput(false);
}

TLabJack_U12_DIN0bis15::TLabJack_U12_DIN0bis15() : TLabJack_U12_LinePort(TKind::Input, true) {
    Name = "Digital IN D0..D15";
    AddLines("Digital IN D", "DI", 16);
    SetIsInput(true);
}

TLabJack_U12_DOUT0bis15::TLabJack_U12_DOUT0bis15() : TLabJack_U12_LinePort(TKind::Output, true) {
    Name = "Digital OUT D0..D15";
    AddLines("Digital OUT D", "DO", 16);
    SetIsInput(false);
}

TLabJack_U12_DIR0bis15::TLabJack_U12_DIR0bis15() : TLabJack_U12_LinePort(TKind::Direction, true) {
    Name = ByLanguage("Richtung DD0..DD15 (Low=Ausgang)", "Direction DD0..DD15 (Low=Output)",
                      "Direction DD0..DD15 (Low=Output)");
    AddLines(ByLanguage("Richtung D", "Direction D", "Direction D"), "DD", 16);
    SetIsInput(false);
}

TLabJack_U12_Control::TLabJack_U12_Control() {
    Name = ByLanguage("Steuerung", "Control", "Commande");
    AddPin("Reset counter", "/RES", 0.0L, 5.0L, false);
    AddPin("LED", "LED", 0.0L, 5.0L, false);
    SetIsInput(false);
    Exchange.ResetCounter = 0;
    Exchange.Led = 1;
}

void TLabJack_U12_Control::MachEsJetzt() {
    if (Control == nullptr || PinCount() < 2) return;
    // The pin is active low and works by level: every exchange asks for a reset as long as it is
    // below the threshold.
    Exchange.ResetCounter = Pins[0]->GetValue() < TPin::kThreshold ? 1 : 0;
    Exchange.Led = Pins[1]->IsHigh() ? 1 : 0;
}

TLabJack_U12_Counter::TLabJack_U12_Counter() {
    Name = ByLanguage("Z\xE4hler", "Counter", "Compteur");
    AddPin(ByLanguage("Z\xE4hlerstand", "Count", "Compteur"), "CNT", 0.0L, 0.0L, false);
    SetIsInput(true);
}

void TLabJack_U12_Counter::MachEsJetzt() {
    if (Control == nullptr || Pins.empty()) return;
    SetPinValue(0, static_cast<long double>(Exchange.Counter));
}

// ===================================================================================== board

TLabJack_U12::TLabJack_U12() : TControlBoard(kU12Control, true, "LJ", "LabJack U12", "LabJack U12") {
    Name = "LabJack U12";
    HelpContext = 18820;
    // AIn, AOut, Lines, ControlPort and Counter find their ports by position, and Exchange uses
    // fixed numbers for the line ports. A port added or moved here needs those changed too.
    SubPorts.push_back(std::make_unique<TLabJack_U12_AInPort>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_AOutPort>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_IO_IN0bis3>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_IO_OUT0bis3>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_DIR0bis3>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_DIN0bis15>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_DOUT0bis15>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_DIR0bis15>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_Control>());
    SubPorts.push_back(std::make_unique<TLabJack_U12_Counter>());
    InputCount = 44;
    BaseAddress = 0;
    UpdatePorts();
    BuildPinTable();
}

void TLabJack_U12::UpdatePorts() {
    TIOInterface::UpdatePorts();
    HandControlToPorts();
    // The device control takes precedence. The library's control is used only when there is none.
    if (Control() != nullptr || !libraryControl_) return;
    for (auto& port : SubPorts) {
        // The ports get a plain pointer; the board keeps ownership, so the control must live as
        // long as the ports use it.
        if (auto* controlPort = dynamic_cast<TControlPort*>(port.get())) controlPort->Control = libraryControl_.get();
    }
}

int TLabJack_U12::RunConfigDialog() {
    // Load gives no message when the library is missing, unlike the call at the start of a run.
    // The dialog then takes the usual path at the end.
    if (Control() == nullptr && !libraryControl_ && LJackLMLibrary().Load()) libraryControl_ = MakeLJackLMControl();
    if (Control() == nullptr && libraryControl_) {
        UpdatePorts();
        return TIOInterface::RunConfigDialog();
    }
    return TControlBoard::RunConfigDialog();
}

void TLabJack_U12::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    // Sends the pin editor's range button to the channel dialog. The handler captures this board,
    // so it must not be called after the board is gone.
    PinEdit().OnPinSettings = [this](TPin& pin) { EditChannel(pin); };
    BaseAddressText = std::to_string(BaseAddress);
    ConfigPage().AddEditRow("Local ID (LJControlPanel)", BaseAddressText, 4, 50);
}

void TLabJack_U12::ApplyConfig() {
    const int32_t id = StrToInt(BaseAddressText);
    // The ID must fit in 16 bits, so -1 or 70000 raises the conversion error. The check stands
    // before the base class applies its part, so a bad entry leaves the board unchanged.
    if (id < 0 || id > 0xFFFF) throw EConvertError(BaseAddressText);
    TIOInterface::ApplyConfig();
    BaseAddress = static_cast<uint16_t>(id);
    // The ports use their own copy of the address in their calls, so a new one has to be handed to
    // them.
    UpdatePorts();
    BuildPinTable();
}

void TLabJack_U12::FixAnalogRanges() {
    int index = 0;
    for (auto& pin : AIn().Pins) {
        // The lower limit is derived from the upper one: 5 gives -5 to 5, whatever the lower limit
        // was before.
        pin->RangeMin = -pin->RangeMax;
        pin->RangeEditable = index++ % 2 == 0;
    }
}

void TLabJack_U12::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // Must follow the base read, which brings in the pins whose ranges are put right here.
    FixAnalogRanges();
    UpdatePorts();
    BuildPinTable();
}

void TLabJack_U12::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TLabJack_U12::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing entry reads as 0, the address a new board starts with.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

// Edits copies of mode and range, so a cancelled dialog leaves the pin untouched. A stored mode
// other than 1 shows as single ended, and the range is clamped to the list.
void TLabJack_U12::EditChannel(TPin& pin) {
    int mode = pin.Options[TLabJack_U12_AInPort::kModeOption] == 1 ? 1 : 0;
    int range = std::clamp(pin.Options[TLabJack_U12_AInPort::kRangeOption], 0, 7);
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    dialog.Page().AddComboRow(Translate("Modus"), mode, {"Single ended", "Differential"}, 150);
    dialog.Page().AddComboRow(Translate("Bereich"), range, U12RangeNames(), 150);
    const int result = dialog.ShowModal();
    // Freeing a property dialog clears the pin editor's handler: this one stays.
    PinEdit().OnPinSettings = [this](TPin& next) { EditChannel(next); };
    if (result != 1) return;
    pin.Options[TLabJack_U12_AInPort::kModeOption] = mode == 1 ? 1 : 0;
    pin.Options[TLabJack_U12_AInPort::kRangeOption] = std::clamp(range, 0, 7);
    // Choice 2 makes the pin's range -5 to 5 V. The range list sent to the device is not touched
    // here; it is packed at the start of a run.
    pin.RangeMax = U12RangeLimit(range);
    pin.RangeMin = -pin.RangeMax;
    PinEdit().ShowPin(&pin);
}

void TLabJack_U12::SimStart() {
    // The control has to exist and reach the ports before the base start below, because the analog
    // input port packs its lists through it when it starts.
    if (Control() == nullptr && !libraryControl_ && LJackLMLibrary().LoadOrReport(Name)) {
        libraryControl_ = MakeLJackLMControl();
    }
    UpdatePorts();
    // Counting from now puts the first exchange one interval after the start.
    lastExchange_ = platform::GetClock().TickCount();
    TIOInterface::SimStart();
}

void TLabJack_U12::MachEsJetzt() {
    if (!PollDue(lastExchange_, kExchangeIntervalMs)) return;
    // An error skips the rest of the round: if the digital call fails, no analog call follows, and
    // pins not yet reached keep their last values.
    try {
        Exchange();
    } catch (const platform::ActiveXError&) {
        // The next exchange tries again.
    }
}

void TLabJack_U12::Exchange() {
    TLabJack_U12_Control& control = ControlPort();
    TLabJack_U12_LinePort& dirIO = Lines(4);
    TLabJack_U12_LinePort& dirD = Lines(7);
    TLabJack_U12_LinePort& outIO = Lines(3);
    TLabJack_U12_LinePort& outD = Lines(6);
    // These five must run first: they make the words, the reset flag and the LED state that the
    // device calls below send.
    control.MachEsJetzt();
    dirIO.MachEsJetzt();
    dirD.MachEsJetzt();
    outIO.MachEsJetzt();
    outD.MachEsJetzt();

    TU12Exchange& out = AOut().Exchange;
    out.DirectionIO = dirIO.Word;
    out.DirectionD = dirD.Word;
    out.OutputIO = outIO.Word;
    out.OutputD = outD.Word;
    out.ResetCounter = control.Exchange.ResetCounter;
    // The LED state goes to the analog input port, because the sampling call is the one that
    // carries it.
    AIn().Exchange.Led = control.Exchange.Led;
    // This call fills the counter and the read words in the same record, so they can be handed out
    // only after it.
    AOut().MachEsJetzt();

    Counter().Exchange.Counter = out.Counter;
    Lines(2).Exchange.ReadIO = out.ReadIO;
    Lines(5).Exchange.ReadD = out.ReadD;
    Counter().MachEsJetzt();
    // Samples with the LED state set above. If it raises an error, the two digital input ports
    // below are not updated in this round.
    AIn().MachEsJetzt();
    Lines(2).MachEsJetzt();
    Lines(5).MachEsJetzt();
}

void RegisterLabJackU12Driver() { RegisterClass<TLabJack_U12>(); }

std::vector<std::string> TLabJack_U12::PackageLibraries() const {
    return {LJackLMLibrary().WindowsName()};
}

}  // namespace nemrix
