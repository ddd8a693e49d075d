/*
 * Drives a character display on a parallel port through a queue of small output commands. The
 * control port turns text into commands and sends one per step, waiting after it; once the queue
 * is empty, TLCD::MachEsJetzt queues the changed lines of the screen that the select pins choose.
 * During a run the inserts of the screens point at the analog port's pins: SimStart binds them,
 * and SimStop unbinds them after the queue has gone out. The dialog edits copies held in a form,
 * which ApplyConfig takes back.
 */
#include "hardware/modules/IO_LCD.h"

#include "core/model/ValueScope.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_lpt.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// Ports below this address are never touched: no display is set.
constexpr uint16_t kFirstServedAddress = 256;

// Bits of the control register at base + 2. The parallel port inverts bits 0, 1 and 3 on its
// connector but not bit 2, which is why MachEsJetzt passes the opposite level for enable,
// read/write and backlight and the plain level for register select.
constexpr uint8_t kEnableBit = 0x01;
constexpr uint8_t kReadWriteBit = 0x02;
constexpr uint8_t kRegisterSelectBit = 0x04;
constexpr uint8_t kBacklightBit = 0x08;

// The pause between two commands that the run stop still sends.
constexpr int kDrainPauseMs = 5;

std::function<TLCDScreenForm*()>& FormMaker() {
    static std::function<TLCDScreenForm*()> maker;
    return maker;
}

// Sets or clears one bit of the control register (read, change, write).
void ChangeControlBit(uint16_t base, uint8_t bit, bool set) {
    const auto control = static_cast<uint16_t>(base + 2);
    uint8_t value = PortInByte(control);
    value = set ? static_cast<uint8_t>(value | bit) : static_cast<uint8_t>(value & ~bit);
    PortOutByte(control, value);
}

// A pin a damaged record left out is skipped.
void SetMirror(TIOPort& port, int index, bool high) {
    if (port.IsPinIndex(index)) port.Pins[static_cast<std::size_t>(index)]->SetValue(high ? TPin::kHigh : TPin::kLow);
}

TPin* PinOrNull(TIOPort& port, int index) {
    return port.IsPinIndex(index) ? port.Pins[static_cast<std::size_t>(index)].get() : nullptr;
}

}  // namespace

void SetLcdScreenFormMaker(std::function<TLCDScreenForm*()> maker) { FormMaker() = std::move(maker); }

TLCDScreenForm* LcdScreenForm() { return FormMaker() ? FormMaker()() : nullptr; }

// ===================================================================================== ports

TLCDControlPort::TLCDControlPort() {
    // The order of the pins is fixed: MachEsJetzt mirrors data bit n to pin index n and reaches
    // RS, R/W and E by index as well.
    ClearPinList();
    for (int n = 0; n < 8; ++n) AddPin("LCD data " + std::to_string(n), "D" + std::to_string(n), 0.0L, 5.0L, false);
    AddPin("LCD register select", "RS", 0.0L, 5.0L, false);
    AddPin("LCD read/write", "R/W", 0.0L, 5.0L, false);
    AddPin("LCD enable/clk", "E", 0.0L, 5.0L, false);
    SetIsInput(true);
    for (std::string& line : Shadow.Lines) line.clear();
}

void TLCDControlPort::QueueCommand(uint8_t kind, uint8_t value, int32_t delayMs) {
    Commands.push_back(TOutputCommand{kind, value, delayMs});
}

void TLCDControlPort::QueueEnablePulse() {
    QueueCommand(TOutputCommand::kEnable, 1, 1);
    QueueCommand(TOutputCommand::kEnable, 0, 1);
}

// The byte is put on the data lines before the enable pulse that makes the display take it.
// delayMs is waited between the two, and the pulse adds 1 ms high and 1 ms low. One instruction is
// three commands, so a line of 16 characters takes 4 for the address and 1 + 3 * 16 = 49 for the
// text.
void TLCDControlPort::QueueInstruction(uint8_t byte, int32_t delayMs) {
    QueueCommand(TOutputCommand::kData, byte, delayMs);
    QueueEnablePulse();
}

void TLCDControlPort::QueueSetAddress(uint8_t address) {
    QueueCommand(TOutputCommand::kRegisterSelect, 0, 0);
    QueueInstruction(static_cast<uint8_t>(address | 0x80), 1);
}

void TLCDControlPort::QueueText(const std::string& text) {
    QueueCommand(TOutputCommand::kRegisterSelect, 1, 1);
    for (char c : text) QueueInstruction(static_cast<uint8_t>(c), 0);
}

// Both select lines are set low first because text sent earlier leaves register select high, and
// the bytes that follow must arrive as instructions.
void TLCDControlPort::QueueInit() {
    QueueCommand(TOutputCommand::kReadWrite, 0, 0);
    QueueCommand(TOutputCommand::kRegisterSelect, 0, 0);
    QueueInstruction(0x3C, 10);
    for (int n = 0; n < 4; ++n) QueueInstruction(0x3C, 1);
    for (uint8_t instruction : {0x08, 0x01, 0x06, 0x0C}) QueueInstruction(instruction, 1);
}

void TLCDControlPort::QueueScreenUpdate(TLCDScreen& screen) {
    CurrentScreen = &screen;
    screen.Render();
    const int rows = LCDRowCount(DisplayType);
    const auto columns = static_cast<std::size_t>(LCDColumnCount(DisplayType));
    for (int r = 1; r <= rows; ++r) {
        std::string text = screen.Lines[static_cast<std::size_t>(r - 1)].substr(0, columns);
        // Padding with blanks overwrites what a longer text left on the display: with 16 columns,
        // "AB" is sent with 14 blanks behind it.
        text.resize(columns, ' ');
        std::string& shown = Shadow.Lines[static_cast<std::size_t>(r - 1)];
        if (text == shown) continue;
        if (DisplayType == kLcdTypeEightPlusEight) {
            // This type has its one text row in two address ranges: characters 0 to 7 go to the
            // address of line r, the rest to that of line r + 1, so the address is set twice.
            QueueSetAddress(LCDLineAddress(DisplayType, r));
            QueueText(text.substr(0, 8));
            QueueSetAddress(LCDLineAddress(DisplayType, r + 1));
            QueueText(text.substr(8));
        } else {
            QueueSetAddress(LCDLineAddress(DisplayType, r));
            QueueText(text);
        }
        // The shadow changes when the text is queued, not when it is sent. That holds because
        // commands leave the queue in order and none is dropped; emptying the queue elsewhere
        // would leave lines marked as shown that the display never got.
        shown = text;
    }
}

std::optional<TOutputCommand> TLCDControlPort::NextCommand() {
    if (Commands.empty()) return std::nullopt;
    TOutputCommand command = Commands.front();
    Commands.pop_front();
    return command;
}

void TLCDControlPort::MachEsJetzt() {
    if (Busy) return;
    const std::optional<TOutputCommand> command = NextCommand();
    const bool served = BaseAddress >= kFirstServedAddress;
    // Written at each step that is not busy, even with an empty queue, so the backlight follows
    // its pin while the text stands still. Without a served address the command is still taken and
    // mirrored to the pins, so the queue empties there too.
    if (served) ChangeControlBit(BaseAddress, kBacklightBit, !Backlight);
    if (!command) return;
    const bool high = command->Value != 0;
    switch (command->Kind) {
    case TOutputCommand::kEnable:
        if (served) ChangeControlBit(BaseAddress, kEnableBit, !high);
        SetMirror(*this, kE, high);
        break;
    case TOutputCommand::kRegisterSelect:
        if (served) ChangeControlBit(BaseAddress, kRegisterSelectBit, high);
        SetMirror(*this, kRS, high);
        break;
    case TOutputCommand::kReadWrite:
        if (served) ChangeControlBit(BaseAddress, kReadWriteBit, !high);
        SetMirror(*this, kRW, high);
        break;
    default:
        for (int bit = 0; bit < 8; ++bit) SetMirror(*this, bit, (command->Value >> bit) & 1);
        if (served) PortOutByte(BaseAddress, command->Value);
        break;
    }
    Delay(command->DelayMs);
}

void TLCDControlPort::SimStart() {
    TDInPort::SimStart();
    QueueInit();
    // An empty shadow line differs from any text padded to the column count, so the first update
    // after the start sends all rows again.
    for (std::string& line : Shadow.Lines) line.clear();
}

TLCDSelectScreenPort::TLCDSelectScreenPort() {
    ClearPinList();
    for (int n = 0; n < 8; ++n) {
        AddPin("Screen select " + std::to_string(n), "SC" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(false);
}

TLCDAnalogPort::TLCDAnalogPort() {
    ClearPinList();
    for (int n = 0; n < 8; ++n) AddPin("Input " + std::to_string(n), "$IN" + std::to_string(n), 0.0L, 5.0L, false);
    AddPin("Backlight", "BL", 0.0L, 5.0L, false);
    SetIsInput(false);
}

// ===================================================================================== driver

TLCD::TLCD() {
    FreePorts();
    Name = "LCD";
    IsLegacy = true;
    HelpContext = kHelpContext;
    for (int n = 0; n < kLcdScreenCount; ++n) {
        Screens[static_cast<std::size_t>(n)].Inserts.front().Text = "[#" + std::to_string(n) + "]";
    }
    SubPorts.push_back(std::make_unique<TLCDControlPort>());
    SubPorts.push_back(std::make_unique<TLCDSelectScreenPort>());
    SubPorts.push_back(std::make_unique<TLCDAnalogPort>());
    BuildPinTable();
    InputCount = 17;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TLCD::Praefix() const { return "LCD"; }
std::string TLCD::BiboName() const { return ByLanguage("LCD-Display", "LCD display", "LCD"); }
std::string TLCD::Beschriftung() const { return BiboName(); }

int TLCD::RunConfigDialog() {
    if (PropertyDialog) PropertyDialog->Caption = FromCp1252(Name);
    return TTVicInterface::RunConfigDialog();
}

TPropDialog* TLCD::CreateConfigDialog() {
    TPropDialog* dialog = TTVicInterface::CreateConfigDialog();
    // True once the form holds this driver's screens. Without a form it stays false, and
    // ApplyConfig then leaves screens, type and ClearOnStop as they are.
    formFilled_ = false;
    if (TLCDScreenForm* form = LcdScreenForm()) {
        for (int n = 0; n < kLcdScreenCount; ++n) {
            TLCDScreen& copy = form->Screen(n);
            copy.Assign(Screens[static_cast<std::size_t>(n)]);
            // The editor shows its examples, never a pin of a run.
            for (TInsert& insert : copy.Inserts) {
                insert.ValueRef = nullptr;
                insert.TextRef = nullptr;
            }
        }
        formFilled_ = true;
    }
    return dialog;
}

void TLCD::getKonfigData() {
    TTVicInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddLptAddressRows(*this);
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("LCD");
    TLCDScreenForm* form = formFilled_ ? LcdScreenForm() : nullptr;
    if (form != nullptr) {
        form->SetTypeIndex(DisplayType());
        form->SetScreenIndex(SelectedScreen);
        form->SetClearOnStopChecked(ClearOnStop);
    }
    configResult_ = 0;
    page.AddDialogRow(Translate("Konfiguration"), configResult_, form);
}

void TLCD::ApplyConfig() {
    TTVicInterface::ApplyConfig();
    BaseAddress = HexToWord(BaseAddressText);
    TLCDScreenForm* form = formFilled_ ? LcdScreenForm() : nullptr;
    // One filling serves one apply: a second ApplyConfig without a new dialog does not read the
    // form again.
    formFilled_ = false;
    if (form != nullptr) {
        for (int n = 0; n < kLcdScreenCount; ++n) Screens[static_cast<std::size_t>(n)].Assign(form->Screen(n));
        if (form->TypeIndex() >= 0) Control().DisplayType = static_cast<uint8_t>(form->TypeIndex());
        if (form->ScreenIndex() >= 0) SelectedScreen = form->ScreenIndex();
        ClearOnStop = form->ClearOnStopChecked();
        // Screens taken over during a run show the run's inputs at once.
        if (Running) BindInserts();
    }
    UpdatePorts();
}

uint32_t TLCD::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 3, true);
}

// The low eight bits give 0 to 255, used as an index into Screens without a further check, so the
// array needs an entry for each of these values.
int TLCD::ChosenScreen() const { return Select().GetPinsAsWord() & 0xFF; }

void TLCD::MachEsJetzt() {
    for (const auto& port : SubPorts) {
        // One waiting port holds back the whole step, so no port is stepped again and no screen is
        // queued in the middle of a command's delay.
        if (port->Busy) return;
    }
    const TPin* backlight = PinOrNull(Analog(), TLCDAnalogPort::kBacklight);
    Control().Backlight = backlight != nullptr && backlight->IsHigh();
    for (const auto& port : SubPorts) port->MachEsJetzt();
    // Rendering waits for an empty queue, so updates do not pile up and the text has the pin
    // values of this moment. A new screen choice therefore shows after the previous update has
    // gone out.
    if (Control().Commands.empty()) Control().QueueScreenUpdate(Screens[static_cast<std::size_t>(ChosenScreen())]);
}

void TLCD::writeToStream(QIODevice* stream, TWriter& writer) {
    TTVicInterface::writeToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(DisplayType()));
    for (const TLCDScreen& screen : Screens) screen.WriteToStream(writer);
    writer.WriteBoolean(ClearOnStop);
    writer.WriteInteger(Reserved);
}

void TLCD::readFromStream(QIODevice* stream, TReader& reader) {
    TTVicInterface::readFromStream(stream, reader);
    const auto type = static_cast<uint8_t>(reader.ReadInteger());
    // The screens are read into a temporary array and taken over after the last read, so a record
    // that breaks off in the middle leaves the present type and screens unchanged. It lies on the
    // heap to keep the whole array off the stack.
    auto screens = std::make_unique<std::array<TLCDScreen, kLcdScreenCount>>();
    for (TLCDScreen& screen : *screens) screen.ReadFromStream(reader);
    const bool clearOnStop = reader.ReadBoolean();
    const int32_t reserved = reader.ReadInteger();
    Control().DisplayType = type;
    for (int n = 0; n < kLcdScreenCount; ++n) {
        Screens[static_cast<std::size_t>(n)].Inserts = std::move((*screens)[static_cast<std::size_t>(n)].Inserts);
    }
    ClearOnStop = clearOnStop;
    Reserved = reserved;
    if (Running) BindInserts();
}

void TLCD::BindInserts() {
    for (TLCDScreen& screen : Screens) {
        for (TInsert& insert : screen.Inserts) {
            // Inputs 0 to 7 are the pins before the backlight. Another number, such as 8, or a
            // missing pin gets the shared substitute value and text, so after binding no insert
            // has a null reference. The pointers lead into the pins and hold as long as those pins
            // exist.
            TPin* pin = insert.Input >= 0 && insert.Input < TLCDAnalogPort::kBacklight ? PinOrNull(Analog(), insert.Input)
                                                                                        : nullptr;
            if (pin != nullptr) {
                insert.ValueRef = &pin->Value;
                insert.TextRef = &pin->TextValue;
            } else {
                insert.ValueRef = &noInputValue_;
                insert.TextRef = &noInputText_;
            }
        }
    }
}

void TLCD::UnbindInserts() {
    for (TLCDScreen& screen : Screens) {
        for (TInsert& insert : screen.Inserts) {
            insert.ValueRef = nullptr;
            insert.TextRef = nullptr;
        }
    }
}

void TLCD::SimStart() {
    BindInserts();
    TTVicInterface::SimStart();
}

void TLCD::SimStop() {
    if (Running) {
        TLCDControlPort& control = Control();
        if (ClearOnStop) {
            // Added behind what is still queued, so the display first finishes its text and is
            // then initialised again.
            control.QueueInit();
            control.Backlight = false;
        }
        // The rest of the queue goes out with its waits, the circuit no longer stepping meanwhile.
        control.WaitCallback = nullptr;
        const TValueScope<bool> noEvents(control.NoPumping, true);
        while (!control.Commands.empty()) {
            // MachEsJetzt takes no command while Busy is set, so without this reset a stop during
            // a delay would leave the loop running forever.
            control.Busy = false;
            platform::GetClock().SleepMs(kDrainPauseMs);
            // The control port is stepped directly: TLCD::MachEsJetzt would queue new screen text
            // as soon as the queue was empty.
            control.MachEsJetzt();
        }
    }
    TTVicInterface::SimStop();
    UnbindInserts();
}

void RegisterLcdDriver() { RegisterClass<TLCD>(); }

}  // namespace nemrix
