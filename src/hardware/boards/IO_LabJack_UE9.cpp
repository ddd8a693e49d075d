/*
 * Works in batches: in each step the ports queue their requests in AddRequests, and the input
 * ports later pick up the answers in MachEsJetzt by request code and channel number. The analog
 * ranges are an exception, sent singly through eGet when a run starts. Range, polarity and the
 * disabled flag live in each pin's Options, which the channel dialog writes and the ports read.
 * The constructors fix the order of SubPorts, and the port accessors find their port by position
 * counted from the end, so the timer variant can put its own port in front.
 */
#include "hardware/boards/IO_LabJack_UE9.h"

#include <algorithm>
#include <array>

#include "core/model/CheckRowToggle.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_LabJackUD.h"

namespace nemrix {

namespace {

constexpr int kAnalogInputs = 14;
constexpr std::array<long double, 4> kRangeMaxima{5.0L, 2.5L, 1.25L, 0.625L};

// Clamping keeps the result a valid index into kRangeMaxima whatever is stored in the option: 7
// becomes 3, -1 becomes 0.
int RangeChoice(const TPin& pin) { return std::clamp<int>(pin.Options[lj_pin::kRange], 0, 3); }
bool Bipolar(const TPin& pin) { return pin.Options[lj_pin::kPolarity] == 1; }

}  // namespace

const std::vector<std::string>& UE9ClockTexts() {
    static const std::vector<std::string> texts{"750 kHz", "48 MHz"};
    return texts;
}

// ===================================================================================== ports

TLabJack_UE9AINPort::TLabJack_UE9AINPort() {
    Name = "AIN 0..13";
    for (int n = 0; n < kAnalogInputs; ++n) {
        AddChannel("AIN " + std::to_string(n), "AI" + std::to_string(n), 0.0L, 5.0L, true, 0, lj_pin::AnalogIn,
                   false);
    }
    IsInputPort = true;
}

// Each range step adds 2: choice 2 (1.25 V) gives 103 + 2 * 2 = 107. A bipolar pin ignores its
// range choice.
int32_t TLabJack_UE9AINPort::RangeCode(const TPin& pin) { return Bipolar(pin) ? 3 : 103 + 2 * RangeChoice(pin); }

void TLabJack_UE9AINPort::SimStart() {
    TIOPort::SimStart();
    if (!Serving()) return;
    // The loop index is also the channel number given to the library, here and in the two methods
    // below, so the pins must stay in the order in which the constructor adds them.
    for (int i = 0; i < PinCount(); ++i) {
        // The range code goes to the library through the value pointer.
        double code = RangeCode(*Pins[static_cast<std::size_t>(i)]);
        labjackud::eGet(Handle, lj_code::kAinRange, i, &code, 0);
    }
}

void TLabJack_UE9AINPort::AddRequests() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        if (!Disabled(*Pins[static_cast<std::size_t>(i)])) Request(lj_code::kGetAin, i);
    }
}

void TLabJack_UE9AINPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        // Must test the same flag as AddRequests: a disabled channel has queued no request, so no
        // result is fetched for it and its pin reads 0.
        pin.SetValue(Disabled(pin) ? 0.0L : static_cast<long double>(Result(lj_code::kGetAin, i)));
    }
}

TLabJack_UE9AOutPort::TLabJack_UE9AOutPort() {
    Name = "DAC 0..1";
    for (int n = 0; n < 2; ++n) {
        AddChannel("DAC " + std::to_string(n), "DA" + std::to_string(n), 0.01L, 4.86L, false, lj_pin::kNoDialog,
                   lj_pin::Dac, true);
    }
    IsInputPort = false;
}

void TLabJack_UE9AOutPort::SimStart() {
    // -99 lies far outside the 0.01 to 4.86 V span of the outputs, so the first step of a run
    // sends each enabled output even if its value has not changed since the previous run.
    for (auto& pin : Pins) pin->ScratchValue = -99.0L;
    TIOPort::SimStart();
}

void TLabJack_UE9AOutPort::AddRequests() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        if (Disabled(pin)) continue;
        const long double value = pin.GetValue();
        // An exact comparison works here because ScratchValue is a copy of the very value queued
        // last. An unchanged output adds nothing to the batch.
        if (value == pin.ScratchValue) continue;
        Request(lj_code::kPutDac, i, static_cast<double>(value));
        pin.ScratchValue = value;
    }
}

// ===================================================================================== driver

TLabJack_UE9::TLabJack_UE9() : TLabJackBoard("LabJack UE9", lj_code::kUE9, "0", kWaitMs) {
    RecordVersion = 2;
    TTimerSetup setup;
    setup.valueModes = {0, 1, 7};
    setup.clockTexts = UE9ClockTexts();
    SetTimerSetup(setup);
    // The plain UE9 keeps the timer fields at their defaults (its start sends them) but shows and
    // streams none.
    TimerModes.assign(6, 10);
    SubPorts.push_back(std::make_unique<TLabJack_UE9AINPort>());
    SubPorts.push_back(std::make_unique<TLabJack_UE9AOutPort>());
    // The last argument continues the line numbering across the ports: 0, then 0 + 8 = 8, 8 + 8 =
    // 16 and 16 + 4 = 20. A changed line count must be carried through the ports after it.
    SubPorts.push_back(std::make_unique<TLJDigitalPort>('F', 8, 0));
    SubPorts.push_back(std::make_unique<TLJDigitalPort>('E', 8, 8));
    SubPorts.push_back(std::make_unique<TLJDigitalPort>('C', 4, 16));
    SubPorts.push_back(std::make_unique<TLJDigitalPort>('M', 3, 20));
    FinishPorts();
}

TLabJack_UE9AINPort& TLabJack_UE9::AINPort() const {
    // FirstDevicePort is SubPorts.size() - 6, so 0 for the plain board and 1 with the timer port
    // in front. A port appended at the end would shift all these accessors.
    return static_cast<TLabJack_UE9AINPort&>(*SubPorts[FirstDevicePort()]);
}

TLabJack_UE9AOutPort& TLabJack_UE9::DACPort() const {
    return static_cast<TLabJack_UE9AOutPort&>(*SubPorts[FirstDevicePort() + 1]);
}

TLJDigitalPort& TLabJack_UE9::DigitalPort(char letter) const {
    static constexpr char kLetters[] = {'F', 'E', 'C', 'M'};
    const auto* found = std::find(std::begin(kLetters), std::end(kLetters), letter);
    // The letter table must follow the order of the digital ports in the constructor. 'C' has
    // index 2, so on the plain board it is SubPorts[0 + 2 + 2]; an unknown letter falls back to
    // port F.
    const std::size_t index = found == std::end(kLetters) ? 0 : static_cast<std::size_t>(found - kLetters);
    return static_cast<TLJDigitalPort&>(*SubPorts[FirstDevicePort() + 2 + index]);
}

std::vector<std::string> TLabJack_UE9::CalledEntries() const {
    std::vector<std::string> entries = TLabJackBoard::CalledEntries();
    entries.push_back("eGet");
    return entries;
}

void TLabJack_UE9::getKonfigData() {
    TIOInterface::getKonfigData();
    AddAddressRows("(@USB: Local ID)   (@Ethernet: IP)");
}

// The rows work on local copies, and the pin is changed only when the dialog closes with result 1.
// Digital lines go to the common dialog, and kinds other than 0 and 1 open none.
void TLabJack_UE9::ChannelDialog(TPin& pin) {
    const int32_t kind = pin.Options[lj_pin::kDialogKind];
    if (kind == 1) return DigitalChannelDialog(pin, false);
    if (kind != 0) return;
    TPropDialog& dialog = OpenChannelDialog(pin);
    TPropScrollbox& page = dialog.Page();
    int polarity = Bipolar(pin) ? 1 : 0;
    int range = RangeChoice(pin);
    bool disabled = TLJPort::Disabled(pin);
    TComboPropEditor* polarityRow = page.AddComboRow(Translate("Polarit\xE4t"), polarity, {"Unipolar", "Bipolar"}, 150);
    TComboPropEditor* rangeRow =
        page.AddComboRow(Translate("Bereich"), range, {"5,000 V", "2,500 V", "1,250 V", "0,625 V"}, 150);
    TCheckPropEditor& check = page.AddCheckRow(Translate("Kanal deaktivieren"), disabled)->CheckEditor();
    auto follow = [polarityRow, rangeRow, &check] {
        const bool off = check.Checked();
        const bool bipolar = polarityRow->ItemIndex() == 1;
        // Bipolar measures +/- 5 V only.
        if (bipolar) rangeRow->SetItemIndex(0);
        polarityRow->SetEnabled(!off);
        rangeRow->SetEnabled(!off && !bipolar);
    };
    // Called once by hand so that the rows open in the right state; afterwards a change of the
    // polarity or of the check box calls it.
    follow();
    polarityRow->OnChange = [follow](TComboPropEditor&) { follow(); };
    const TCheckToggleHandler toggled(check, follow);
    if (dialog.ShowModal() == 1) {
        pin.Options[lj_pin::kPolarity] = polarity == 1 ? 1 : 0;
        pin.Options[lj_pin::kRange] = std::clamp(range, 0, 3);
        pin.Options[lj_pin::kDisabled] = disabled ? 1 : 0;
        pin.RangeMin = polarity == 1 ? -5.0L : 0.0L;
        // Reads the range option stored just above, so it must come after that assignment.
        // Unipolar with choice 2 gives 0 to 1.25 V, bipolar with choice 0 gives -5 to 5 V.
        pin.RangeMax = kRangeMaxima[static_cast<std::size_t>(RangeChoice(pin))];
    }
    ChannelDialogDone(pin);
}

TLabJack_UE9_Timer_Counter::TLabJack_UE9_Timer_Counter() {
    TTimerSetup setup;
    setup.maxTimers = 6;
    setup.valueModes = {0, 1, 7};
    setup.clockTexts = UE9ClockTexts();
    SetTimerSetup(setup);
    // The base constructor has already built the six device ports and called FinishPorts for them.
    // This port goes in front, where TimerCounterPort expects it, and FinishPorts runs again below
    // to take it in.
    SubPorts.insert(SubPorts.begin(), std::make_unique<TLabJack_UE9CounterTimerPort>());
    for (char letter : {'E', 'C', 'M'}) DigitalPort(letter).SetIsInput(false);
    FinishPorts();
}

void RegisterLabJackUE9Drivers() {
    RegisterClass<TLabJack_UE9>();
    RegisterClass<TLabJack_UE9_Timer_Counter>();
}

}  // namespace nemrix
