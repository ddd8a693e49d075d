/*
 * Describes the channels of the U3 and lets the user set up a flexible one. The letter given to a
 * port picks its channel set, and the board adds one port per letter before it finishes the list.
 * The dialog stores its choices in the pin's Options, and NegativeChannel later turns the stored
 * list position into the channel number for the request. The text list, the dialog and that
 * translation must therefore keep the same order.
 */
#include "hardware/boards/io_LabJack_U3.h"

#include <algorithm>

#include "core/model/CheckRowToggle.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_LabJackUD.h"

namespace nemrix {

TU3FlexiblePort::TU3FlexiblePort(char letter)
    : TLJFlexiblePort(letter,
                      letter == 'B'   ? "Buzzer"
                      : letter == 'D' ? "DAC"
                                      : std::string(1, letter) + "IO",
                      letter == 'E' ? 8 : letter == 'C' ? 16 : 0, letter == 'C') {
    const std::string prefix = std::string(1, letter) + "IO";
    switch (letter) {
        case 'B':
            AddChannel("Buzzer noise (0..10)", "/BUZ", 0.0L, 100.0L, false, lj_pin::kNoDialog, lj_pin::Buzzer, true);
            IsInputPort = false;
            break;
        case 'D':
            for (int n = 0; n < 2; ++n) {
                AddChannel("DAC " + std::to_string(n), "DAC" + std::to_string(n), 0.01L, 4.86L, true, 2,
                           lj_pin::Dac, true);
            }
            IsInputPort = false;
            break;
        case 'C':
            for (int n = 0; n < 4; ++n) {
                AddChannel("Digital " + prefix + " " + std::to_string(n), prefix + std::to_string(n), 0.0L, 5.0L,
                           true, 1, lj_pin::DigitalIn, false);
            }
            IsInputPort = true;
            break;
        // Serves both F and E, which differ only in their names and first line.
        default:
            for (int n = 0; n < 8; ++n) {
                AddChannel("Flexible " + prefix + " " + std::to_string(n), prefix + std::to_string(n), 0.0L, 5.0L,
                           true, 0, lj_pin::AnalogIn, false);
            }
            IsInputPort = true;
            break;
    }
}

// Position is meaning here: 0 is single ended, 1..8 are FIO0..7, 9..16 are EIO0..7, then 17 and 18
// are the two special choices. The list is built once, on the first call.
const std::vector<std::string>& TU3FlexiblePort::NegativeChannelTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t{"Single ended"};
        for (const char* port : {"FIO", "EIO"}) {
            for (int n = 0; n < 8; ++n) t.push_back(port + std::to_string(n));
        }
        t.push_back("V ref");
        t.push_back("0 - 3.6");
        return t;
    }();
    return texts;
}

// Choice 12 is EIO3 and gives x1 = 11. For 0 or a number outside the list the result is false and
// x1 is left untouched.
bool TU3FlexiblePort::NegativeChannel(const TPin& pin, int /*index*/, int32_t& x1) const {
    const int32_t choice = pin.Options[lj_pin::kNegChannel];
    if (choice >= 1 && choice <= 16) {
        x1 = choice - 1;
        return true;
    }
    if (choice == 17) {
        x1 = 30;
        return true;
    }
    if (choice == 18) {
        x1 = 32;
        return true;
    }
    return false;
}

TLabJack_U3::TLabJack_U3()
    : TLabJackFlexBoard("LabJack U3", "U3", lj_code::kU3, 2, kWaitMs, false, true) {
    for (char letter : {'B', 'D', 'C', 'F', 'E'}) SubPorts.push_back(std::make_unique<TU3FlexiblePort>(letter));
    FinishPorts();
}

void TLabJack_U3::FlexibleChannelDialog(TPin& pin) {
    TPropDialog& dialog = OpenChannelDialog(pin);
    TPropScrollbox& page = dialog.Page();
    // Stored options are clamped so that both combo rows start on an existing item. The order of
    // the mode texts must match the lj_pin values, since the item index is compared with them and
    // stored as the function.
    int mode = std::clamp<int>(pin.Options[lj_pin::kFunction], lj_pin::DigitalIn, lj_pin::AnalogIn);
    const int lastChoice = static_cast<int>(TU3FlexiblePort::NegativeChannelTexts().size()) - 1;
    int negative = std::clamp<int>(pin.Options[lj_pin::kNegChannel], 0, lastChoice);
    bool disabled = TLJPort::Disabled(pin);
    TComboPropEditor* modeRow =
        page.AddComboRow("Flexible mode", mode, {"Digital IN", "Digital OUT", "Analog. IN"}, 150);
    TComboPropEditor* negativeRow =
        page.AddComboRow("Neg. Channel", negative, TU3FlexiblePort::NegativeChannelTexts(), 150);
    TCheckPropEditor& check = page.AddCheckRow(Translate("Kanal deaktivieren"), disabled)->CheckEditor();
    // Disabling the channel only greys out the rows and keeps the chosen negative channel;
    // switching an enabled channel to a digital mode sets it back to single ended.
    auto follow = [modeRow, negativeRow, &check] {
        const bool off = check.Checked();
        const bool analog = modeRow->ItemIndex() == lj_pin::AnalogIn;
        // A negative channel belongs to an analog input only.
        if (!off && !analog) negativeRow->SetItemIndex(0);
        modeRow->SetEnabled(!off);
        negativeRow->SetEnabled(!off && analog);
    };
    // Called once by hand so that the rows match the stored state before the first change.
    follow();
    modeRow->OnChange = [follow](TComboPropEditor&) { follow(); };
    const TCheckToggleHandler toggled(check, follow);
    // The rows edit local copies, so the pin changes only when the dialog returns 1.
    // ChannelDialogDone runs in either case.
    if (dialog.ShowModal() == 1) {
        mode = std::clamp(mode, 0, 2);
        pin.Options[lj_pin::kDisabled] = disabled ? 1 : 0;
        pin.Options[lj_pin::kFunction] = mode;
        // The remaining options follow from the mode and must change with it: Digital OUT gives
        // negative channel 0, digital 1 and direction 1, while Analog. IN gives digital 0 and
        // direction 0.
        pin.Options[lj_pin::kNegChannel] = mode == lj_pin::AnalogIn ? std::clamp(negative, 0, lastChoice) : 0;
        pin.Options[lj_pin::kDigital] = mode != lj_pin::AnalogIn ? 1 : 0;
        pin.Direction = mode == lj_pin::DigitalOut ? 1 : 0;
    }
    ChannelDialogDone(pin);
}

void RegisterLabJackU3Driver() { RegisterClass<TLabJack_U3>(); }

}  // namespace nemrix
