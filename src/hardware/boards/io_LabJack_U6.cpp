/*
 * Describes the channels of the U6, where a port's letter settles whether its lines are analog or
 * digital. The board adds one port per letter and then finishes the list. The channel dialog
 * stores only a disabled flag and a differential flag in the pin's Options, and NegativeChannel
 * derives the second channel from the pin's own line.
 */
#include "hardware/boards/io_LabJack_U6.h"

#include <algorithm>

#include "core/model/CheckRowToggle.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_LabJackUD.h"

namespace nemrix {

TU6FlexiblePort::TU6FlexiblePort(char letter)
    : TLJFlexiblePort(letter,
                      letter == 'D'   ? "DAC"
                      : letter == 'A' ? "AIN"
                                      : std::string(1, letter) + "IO",
                      letter == 'E' ? 8 : letter == 'C' ? 16 : 0, letter == 'C' || letter == 'E' || letter == 'F') {
    const std::string prefix = std::string(1, letter) + "IO";
    switch (letter) {
        case 'D':
            for (int n = 0; n < 2; ++n) {
                AddChannel("DAC " + std::to_string(n), "DAC" + std::to_string(n), 0.01L, 4.86L, true, 2,
                           lj_pin::Dac, true);
            }
            IsInputPort = false;
            break;
        case 'A':
            for (int n = 0; n < 14; ++n) {
                AddChannel("AIN " + std::to_string(n), "AIN" + std::to_string(n), 0.0L, 10.0L, true, 0,
                           lj_pin::AnalogIn, false);
            }
            // Comes after the 14 analog inputs and so has index 14 in this port; moving it would
            // shift their indexes.
            AddChannel("Temperature [K]", "TK", 0.0L, 300.0L, true, 0, lj_pin::AnalogIn, false);
            IsInputPort = true;
            break;
        default: {
            // C has four lines, while F and E have eight each and share this branch.
            const int count = letter == 'C' ? 4 : 8;
            for (int n = 0; n < count; ++n) {
                AddChannel("Digital " + prefix + " " + std::to_string(n), prefix + std::to_string(n), 0.0L, 5.0L,
                           true, 1, lj_pin::DigitalIn, false);
            }
            IsInputPort = true;
            break;
        }
    }
}

bool TU6FlexiblePort::NegativeChannel(const TPin& pin, int index, int32_t& x1) const {
    if (pin.Options[lj_pin::kNegChannel] != 1) return false;
    x1 = Line(index) + 1;
    return true;
}

TLabJack_U6::TLabJack_U6()
    : TLabJackFlexBoard("LabJack U6", "U6", lj_code::kU6, 4, kWaitMs, true, false) {
    for (char letter : {'D', 'A', 'C', 'F', 'E'}) SubPorts.push_back(std::make_unique<TU6FlexiblePort>(letter));
    // Runs after the loop, when all five ports are in the list.
    FinishPorts();
}

void TLabJack_U6::FlexibleChannelDialog(TPin& pin) {
    TPropDialog& dialog = OpenChannelDialog(pin);
    TPropScrollbox& page = dialog.Page();
    // Any stored value other than 1 is shown as single ended, matching the test in
    // NegativeChannel.
    int negative = pin.Options[lj_pin::kNegChannel] == 1 ? 1 : 0;
    bool disabled = TLJPort::Disabled(pin);
    TComboPropEditor* negativeRow = page.AddComboRow("Neg. Channel", negative, {"Single ended", "Differential"}, 150);
    TCheckPropEditor& check = page.AddCheckRow(Translate("Kanal deaktivieren"), disabled)->CheckEditor();
    // Disabling the channel locks the row but keeps its selection, so the choice is still stored
    // on closing with 1.
    auto follow = [negativeRow, &check] { negativeRow->SetEnabled(!check.Checked()); };
    follow();
    const TCheckToggleHandler toggled(check, follow);
    // The function and direction of the pin are not touched here, because this dialog offers no
    // mode. On any other result the edited copies are dropped.
    if (dialog.ShowModal() == 1) {
        pin.Options[lj_pin::kDisabled] = disabled ? 1 : 0;
        pin.Options[lj_pin::kNegChannel] = negative == 1 ? 1 : 0;
    }
    ChannelDialogDone(pin);
}

void RegisterLabJackU6Driver() { RegisterClass<TLabJack_U6>(); }

}  // namespace nemrix
