/*
 * Runs a board with analog inputs, analog outputs and four digital ports, all through one library
 * loaded at run time. The user's channel settings sit in the option fields of the input pins; a
 * start turns them into library codes, and the steps use those codes for every conversion. Outputs
 * are written only when their value changed, against a memory that the analog port resets at each
 * start and the digital ports keep. While the property dialog is open, its rows act on the ports
 * directly, so the row pointers are valid only until the settings are applied. Every port checks
 * that the library is loaded before it calls an entry.
 */
#include "hardware/boards/IO_Meilhaus_ME4600.h"

#include <algorithm>
#include <cmath>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

// ===================================================================================== loader

namespace me4000 {
int32_t (*me4000AISingle)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int16_t*) = nullptr;
int32_t (*me4000AIDigitToVolt)(int32_t, int32_t, double*) = nullptr;
int32_t (*me4000AOVoltToDigit)(double, int16_t*) = nullptr;
int32_t (*me4000AOSingle)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
int32_t (*me4000DIOConfig)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*me4000DIOGetByte)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*me4000DIOSetByte)(int32_t, int32_t, int32_t) = nullptr;
}  // namespace me4000

platform::VendorLibrary& ME4000Library() {
    using namespace me4000;
    using platform::RequiredEntry;
    // Never freed; unloaded at the main window's end.
    static auto* lib = new platform::VendorLibrary(
        "ME4000.dll", {
                          RequiredEntry("me4000AISingle", me4000AISingle),
                          RequiredEntry("me4000AIDigitToVolt", me4000AIDigitToVolt),
                          RequiredEntry("me4000AOVoltToDigit", me4000AOVoltToDigit),
                          RequiredEntry("me4000AOSingle", me4000AOSingle),
                          RequiredEntry("me4000DIOConfig", me4000DIOConfig),
                          RequiredEntry("me4000DIOGetByte", me4000DIOGetByte),
                          RequiredEntry("me4000DIOSetByte", me4000DIOSetByte),
                      });
    return *lib;
}

bool LoadME4000Library() { return ME4000Library().Load(); }
bool ME4000LibraryLoaded() { return ME4000Library().Loaded(); }
void FreeME4000Library() { ME4000Library().Unload(); }

// ===================================================================================== channels

namespace {

constexpr int32_t kTrigger = 0x20401;
constexpr int32_t kOutputTrigger = 0x30101;
constexpr int32_t kInputConfig = 0x40201;
constexpr int32_t kOutputConfig = 0x40202;

// Where a channel keeps its settings.
uint8_t& ModeOf(TPin& pin) { return pin.Option1; }
uint8_t& PolarityOf(TPin& pin) { return pin.Option2; }
int RangeOf(const TPin& pin) { return pin.Options[0] & 0xFF; }
// Replaces the low byte only and keeps the upper 24 bits: 0x1200 with range 1 becomes 0x1201.
void SetRange(TPin& pin, int range) { pin.Options[0] = (pin.Options[0] & ~0xFF) | (range & 0xFF); }

}  // namespace

// Bipolar gives 0x20201 for 10 V and 0x20202 for 2.5 V, unipolar 0x20203 and 0x20204. Any stored
// range or polarity other than 1 counts as 2.5 V or unipolar, so a new channel with zeroed options
// gets 0x20204.
int32_t ME4600RangeCode(const TPin& channel) {
    const bool tenVolt = RangeOf(channel) == 1;
    if (channel.Option2 == 1) return tenVolt ? 0x20201 : 0x20202;
    return tenVolt ? 0x20203 : 0x20204;
}

int32_t ME4600ModeCode(const TPin& channel) { return channel.Option1 == 1 ? 0x20302 : 0x20301; }

// Makes the same comparisons with 1 as the two code functions, so the text agrees with what the
// next start hands to the library. Keep them in step when a setting is added.
std::string ME4600ChannelInfo(const TPin& channel) {
    std::string text = RangeOf(channel) == 1 ? "10 Volt, " : "2.5 Volt, ";
    text += channel.Option2 == 1 ? "bipolar, " : "unipolar, ";
    text += channel.Option1 == 1 ? "differential" : "single-ended";
    return text;
}

// ===================================================================================== ports

TME4600AInPort::TME4600AInPort() : TMeilhausPort(ME4000LibraryLoaded) {
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    SetIsInput(true);
    SetChannelCount(4);
}

// Works at the end of the list only, so the channels that remain keep their settings and their
// numbers. The number is taken before the pin is added and therefore equals its index: going from
// 4 to 6 channels adds "AD4" and "AD5". Direction and run marks are set again at the end to cover
// the new pins.
void TME4600AInPort::SetChannelCount(int count) {
    count = std::clamp(count, 0, kMaxChannels);
    while (PinCount() > count) Pins.pop_back();
    while (PinCount() < count) {
        const std::string n = std::to_string(PinCount());
        AddPin(ByLanguage("Kanal ", "Channel ", "Canal ") + n, "AD" + n, 0.0L, 0.0L, true);
    }
    SetIsInput(true);
    MarkRunOptions();
}

void TME4600AInPort::MarkRunOptions() {
    // Bits 1 and 2 stand for Options[1] and Options[2], which SimStart fills. Options[0] holds the
    // user's range and stays unmarked.
    for (auto& pin : Pins) pin->RunOptions = (1u << 1) | (1u << 2);
}

void TME4600AInPort::readFromStream(QIODevice* stream, TReader& reader) {
    TMeilhausPort::readFromStream(stream, reader);
    MarkRunOptions();
}

// The codes are worked out once per run, so a channel setting changed during a run takes effect at
// the next start.
void TME4600AInPort::SimStart() {
    TIOPort::SimStart();
    if (!LibraryLoaded()) return;
    for (auto& pin : Pins) {
        pin->Options[1] = ME4600RangeCode(*pin);
        pin->Options[2] = ME4600ModeCode(*pin);
    }
}

void TME4600AInPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        int16_t digit = 0;
        // The pin's index is the channel number on the board. The range code used here must also
        // go to the conversion below, because the same digit means a different voltage in another
        // range.
        me4000::me4000AISingle(Board(), i, pin.Options[1], pin.Options[2], kTrigger, 0, 0, &digit);
        double volt = 0.0;
        me4000::me4000AIDigitToVolt(digit, pin.Options[1], &volt);
        pin.SetValue(volt);
    }
}

TME4600AOutPort::TME4600AOutPort() : TMeilhausPort(ME4000LibraryLoaded) {
    Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
    for (int n = 0; n < 4; ++n) {
        TPin& pin = AddPin(ByLanguage("Kanal ", "Channel ", "Canal ") + std::to_string(n), "DA" + std::to_string(n),
                           -kLimit, kLimit, false);
        // The raw range is that of a 12-bit converter, 0 .. 4095.
        pin.RawMin = 0;
        pin.RawMax = 4095;
    }
    SetIsInput(false);
}

void TME4600AOutPort::SimStart() {
    TIOPort::SimStart();
    // Lies outside -10 .. +10, so no clamped value can equal it and the first step writes every
    // channel.
    for (auto& pin : Pins) pin->ScratchValue = -111.0L;
}

void TME4600AOutPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        const long double value = pin.GetValue();
        // NaN compares unequal to everything and would pass the change test in every step.
        // Skipping it leaves the channel at its last written voltage.
        if (std::isnan(value)) continue;
        // The clamped value is what the channel gets and what is compared: a constant value
        // beyond the range is written once, as any other.
        const long double clamped = std::clamp(value, -kLimit, kLimit);
        if (clamped == pin.ScratchValue) continue;
        if (clamped != value) pin.SetValue(clamped);
        int16_t digit = 0;
        me4000::me4000AOVoltToDigit(static_cast<double>(clamped), &digit);
        me4000::me4000AOSingle(Board(), i, kOutputTrigger, 0, 0, digit);
        // Remembers the clamped value: an input of 12 is written as 10 and stored as 10, so the
        // next step with 12 finds no change.
        pin.ScratchValue = clamped;
    }
}

TME4600DPort::TME4600DPort(char letter) : TMeilhausPort(ME4000LibraryLoaded) {
    SetLetter(letter);
    SetDirection(0);
}

void TME4600DPort::SetCaption() {
    const char* direction = direction_ == 0 ? ByLanguage(" (Eingang)", " (Input)", " (Entr\xE9" "e)")
                                            : ByLanguage(" (Ausgang)", " (Output)", " (Sortie)");
    Name = std::string("Port ") + letter_ + direction;
}

// Every value other than 0 becomes 1, which the caption, the start and the stream can then rely
// on.
void TME4600DPort::SetDirection(int direction) {
    direction_ = direction == 0 ? 0 : 1;
    SetIsInput(direction_ == 0);
    SetCaption();
}

void TME4600DPort::SetLetter(char letter) {
    letter_ = letter;
    // The pins of the same letter keep what the user gave them.
    RebuildPins(1, [&](int) { AddBitPins(std::string("Port ") + letter + " - Bit", std::string(1, letter), 8); });
    // The pins may have just been made anew, so they need the port's present direction again.
    SetIsInput(direction_ == 0);
    SetCaption();
}

void TME4600DPort::SimStart() {
    // The port does not take the base start: its last byte and its pins carry over.
    if (!LibraryLoaded()) return;
    // The library numbers the ports from 0, so letter C is port 2. This call is what makes a
    // direction chosen in the dialog reach the board.
    me4000::me4000DIOConfig(Board(), letter_ - 'A', direction_ == 0 ? kInputConfig : kOutputConfig);
}

void TME4600DPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    if (direction_ == 0) {
        int32_t value = 0;
        me4000::me4000DIOGetByte(Board(), letter_ - 'A', &value);
        SetPinsFromWord(static_cast<uint16_t>(value & 0xFF));
        return;
    }
    const uint16_t w = GetPinsAsWord();
    // As LastWritten outlives the run, a run that begins with the pattern last written sends
    // nothing until a pin changes.
    if (TakeChange(LastWritten, w)) me4000::me4000DIOSetByte(Board(), letter_ - 'A', w);
}

void TME4600DPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOPort::writeToStream(stream, writer);
    // The direction comes after the base's fields, and readFromStream must take it in the same
    // place.
    writer.WriteInteger(int32_t{direction_});
}

void TME4600DPort::readFromStream(QIODevice* stream, TReader& reader) {
    TIOPort::readFromStream(stream, reader);
    // Going through SetDirection brings the pins and the caption in line with the value read;
    // setting the field alone would not.
    SetDirection(ReadChecked(reader, 0, 1));
}

// ===================================================================================== board

TME4600::TME4600() : TMeilhausBoard(&ME4000Library(), "ME4600-", "Meilhaus\rME-4600", "ME-4600") {
    Name = ByLanguage("Meilhaus ME-4600-Karte", "Meilhaus ME-4600 card", "Carte d\xB4" "extension Meilhaus ME-4600");
    // The accessors find the ports by position: 0 the analog inputs, 1 the analog outputs, 2 .. 5
    // the digital ports A .. D. The input count comes last because it asks the digital ports for
    // their directions.
    SubPorts.push_back(std::make_unique<TME4600AInPort>());
    SubPorts.push_back(std::make_unique<TME4600AOutPort>());
    for (char letter = 'A'; letter <= 'D'; ++letter) SubPorts.push_back(std::make_unique<TME4600DPort>(letter));
    FinishPorts();
    InputCount = ComputeInputCount();
}

void TME4600::SetChannelCount(int count) {
    // The board keeps at least one channel, though the port itself would accept 0.
    AInPort().SetChannelCount(std::clamp(count, 1, TME4600AInPort::kMaxChannels));
    BuildPinTable();
}

// With ports B and D as outputs the result is 4 + 8 + 8 = 20; it ranges from 4 to 36. It has to be
// worked out again after a direction changes.
int TME4600::ComputeInputCount() const {
    int count = 4;
    for (int i = 0; i < 4; ++i) {
        if (DPort(i).Direction() == 1) count += 8;
    }
    return count;
}

int TME4600::RunConfigDialog() {
    CheckLibrary();
    return TIOInterface::RunConfigDialog();
}

void TME4600::getKonfigData() {
    TIOInterface::getKonfigData();
    ChannelCount = AInPort().PinCount();
    for (int i = 0; i < 4; ++i) Directions[i] = DPort(i).Direction();
    TPropScrollbox& page = ConfigPage();
    AddBoardRow();
    page.AddCaptionRow(Translate("A/D"));
    channelRow_ = page.AddSpinRow(Translate("Kan\xE4le"), ChannelCount, 1, TME4600AInPort::kMaxChannels, 50);
    channelRow_->OnChange = [this](TSpinPropEditor&) { ApplyAtOnce(); };
    page.AddCaptionRow(Translate("Richtung"));
    for (int i = 0; i < 4; ++i) {
        directionRows_[i] = page.AddComboRow(std::string("Port ") + static_cast<char>('A' + i), Directions[i],
                                             MeilhausDirectionChoices(), 130);
        directionRows_[i]->OnChange = [this](TComboPropEditor&) { ApplyAtOnce(); };
    }
    // Called once by hand so that the ports and the pin editor match the rows before the user
    // changes anything.
    ApplyAtOnce();
    PinEdit().OnPinSettings = [this](TPin& pin) { EditChannel(pin); };
    PinEdit().OnAfterChange = [this] { ShowChannelInfo(); };
}

// Reads the rows themselves and not the dialog copies. The null checks cover a call made when no
// dialog is open or before all the direction rows exist.
void TME4600::ApplyAtOnce() {
    if (channelRow_ == nullptr) return;
    SetChannelCount(channelRow_->Value());
    for (int i = 0; i < 4; ++i) {
        if (directionRows_[i] != nullptr) DPort(i).SetDirection(directionRows_[i]->ItemIndex() == 1 ? 1 : 0);
    }
    RefreshPinEditor();
}

void TME4600::ApplyConfig() {
    // The row pointers are dropped first, so a change handler that still fires ends at the check
    // in ApplyAtOnce.
    channelRow_ = nullptr;
    std::fill(std::begin(directionRows_), std::end(directionRows_), nullptr);
    TakeBoard();
    SetChannelCount(ChannelCount);
    for (int i = 0; i < 4; ++i) DPort(i).SetDirection(Directions[i]);
    TIOInterface::ApplyConfig();
    // Follows the channel count and the directions, as the table and the input count both depend
    // on them.
    BuildPinTable();
    InputCount = ComputeInputCount();
    UpdatePorts();
}

void TME4600::EditChannel(TPin& pin) {
    // The dialog works on local copies, reduced to 0 or 1 to fit the two entries of each list.
    // Index 1 must remain "10 V", bipolar and differential, since the code functions test for 1.
    // Any result other than 1 from the dialog leaves the pin as it was.
    int range = RangeOf(pin) == 1 ? 1 : 0;
    int polarity = PolarityOf(pin) == 1 ? 1 : 0;
    int mode = ModeOf(pin) == 1 ? 1 : 0;
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    dialog.Page().AddComboRow(Translate("Bereich"), range, {"2,5 V", "10 V"}, 120);
    dialog.Page().AddComboRow(Translate("Polarit\xE4t"), polarity, {Translate("Unipolar"), Translate("Bipolar")}, 120);
    dialog.Page().AddComboRow(Translate("Modus"), mode, {"Single-ended", "Differential"}, 120);
    if (dialog.ShowModal() != 1) return;
    SetRange(pin, range == 1 ? 1 : 0);
    PolarityOf(pin) = polarity == 1 ? 1 : 0;
    ModeOf(pin) = mode == 1 ? 1 : 0;
}

void TME4600::ShowChannelInfo() {
    const TPin* pin = PinEdit().ShownPin();
    // With no pin shown, or one whose range cannot be edited, the info line is left alone.
    if (pin != nullptr && pin->RangeEditable) PinEdit().InfoLine = ME4600ChannelInfo(*pin);
}

void RegisterME4600Driver() { RegisterClass<TME4600>(); }

}  // namespace nemrix
