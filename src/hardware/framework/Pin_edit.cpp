/*
 * Keeps the pin editor's state as plain data: borrowed port pointers, a text grid copied from the
 * chosen port's pins, and the caption, range text and flags of one shown pin. Choosing a port
 * rebuilds the grid through ShowPorts, which passes the first pin to ShowPin; ShowPin fills the
 * group box state and reports the change. Comments typed by the user stay in the grid until
 * StoreDescriptions copies them to the pins, so the click handlers and the dialog's opening and
 * closing store before anything is rebuilt.
 */
#include "hardware/framework/Pin_edit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/stream/Codepage.h"
#include "core/stream/DecimalText.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {

namespace {


// The range dialog's preset: the shortest text that reads back as the value.
std::string RangePresetText(long double value) { return FormatGeneral(value, 15, 0); }

}  // namespace

// Rounds by printing and reading back, then chooses the form from the rounded number: 5 gives
// "5.000", 1234567890123 gives "1.23456789012E+12". Infinities and NaN skip this and go to
// FormatGeneral.
std::string PinRangeNumberText(long double value) {
    if (!std::isfinite(value)) return FormatGeneral(value, 12, 0);
    char buffer[64];
    // Twelve significant digits, then three decimals; wider numbers in exponent form.
    std::snprintf(buffer, sizeof buffer, "%.11Le", value);
    // strtold expects the same locale separator that snprintf has just written, so the comma may
    // be replaced only in the final text.
    long double rounded = std::strtold(buffer, nullptr);
    // Testing the rounded value matters at the edge: 999999999999.9 rounds to 1e12 at twelve
    // digits and so takes the exponent form.
    if (std::fabs(rounded) >= 1e12L) {
        std::snprintf(buffer, sizeof buffer, "%.11LE", rounded);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.3Lf", rounded);
    }
    std::string text = buffer;
    // The C library may use the process locale's separator; the label shows a point.
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// Trims spaces only, not tabs. Text that is empty or all spaces fails before value is touched.
// Just the first comma becomes a point, so "1,5" is read as 1.5 while a second comma is left for
// ParseDecimal to judge.
bool ParsePinRangeNumber(const std::string& text, long double& value) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    std::string number = text.substr(first, last - first + 1);
    // The decimal separator may be a comma.
    if (const std::size_t comma = number.find(','); comma != std::string::npos) number[comma] = '.';
    return ParseDecimal(number, value);
}

// ===================================================================================== TPinEdit

void TPinEdit::Clear() {
    // Drops the pointers without following them, since a port may be on its way out. It does not
    // report the change; the callers do that afterwards.
    ports_.clear();
    portIndex_ = -1;
    gridEnabled_ = false;
    cells_.clear();
    currentRow_ = -1;
    shownPin_ = nullptr;
    groupVisible_ = false;
    groupCaption_.clear();
    configureEnabled_ = false;
    rangeText_.clear();
}

void TPinEdit::SetPortliste(std::vector<TIOPort*> ports) {
    // Null entries go first because PortNames follows each pointer unchecked.
    ports.erase(std::remove(ports.begin(), ports.end(), nullptr), ports.end());
    ports_ = std::move(ports);
    portIndex_ = ports_.empty() ? -1 : 0;
    ShowPorts(CurrentPort());
}

std::vector<std::string> TPinEdit::PortNames() const {
    std::vector<std::string> names;
    names.reserve(ports_.size());
    for (const TIOPort* port : ports_) names.push_back(port->Name);
    return names;
}

TIOPort* TPinEdit::CurrentPort() const {
    return portIndex_ >= 0 && static_cast<std::size_t>(portIndex_) < ports_.size()
               ? ports_[static_cast<std::size_t>(portIndex_)]
               : nullptr;
}

std::string TPinEdit::Cell(int column, int row) const {
    if (row < 0 || row >= RowCount() || column < 0 || column > 1) return {};
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TPinEdit::SetCell(int column, int row, const std::string& text) {
    // Row 0 holds the headers and cannot be edited, although Cell may read it.
    if (row < 1 || row >= RowCount() || column < 0 || column > 1) return;
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    // The shown pin's caption follows its comment at once (the pin takes the comment when the
    // comments are taken back).
    const TIOPort* port = CurrentPort();
    TPin* pin = ShownPin();
    // The port needs no null check of its own: ShownPin returns a pin only when there is a current
    // port. Row r belongs to pin r - 1, and the address comparison confirms that the edited row is
    // the shown pin's.
    if (column == 1 && row == currentRow_ && pin != nullptr && static_cast<std::size_t>(row) <= port->Pins.size() &&
        port->Pins[static_cast<std::size_t>(row - 1)].get() == pin) {
        groupCaption_ = text + " [" + pin->Label + "]";
    }
}

// Compares addresses only, so a remembered pin that has left the port is never dereferenced. The
// port itself must still be alive.
TPin* TPinEdit::ShownPin() const {
    // Only a pin that still belongs to the current port counts.
    const TIOPort* port = CurrentPort();
    if (shownPin_ == nullptr || port == nullptr) return nullptr;
    for (const auto& pin : port->Pins) {
        if (pin.get() == shownPin_) return shownPin_;
    }
    return nullptr;
}

void TPinEdit::ShowPorts(TIOPort* port) {
    const std::size_t count = port != nullptr ? port->Pins.size() : 0;
    gridEnabled_ = count > 0;
    // One row more than there are pins, so the header row exists even for a null port and RowCount
    // is then 1.
    cells_.assign(count + 1, std::vector<std::string>(2));
    cells_[0][0] = ByLanguage("Anschluss", "Connection", "Connexion");
    cells_[0][1] = ByLanguage("Beschreibung", "Comment", "Commentaire");
    for (std::size_t r = 0; r < count; ++r) {
        cells_[r + 1][0] = port->Pins[r]->Label;
        cells_[r + 1][1] = port->Pins[r]->Description;
    }
    if (count == 0) {
        currentRow_ = -1;
        ShowPin(nullptr);
    } else {
        currentRow_ = 1;
        ShowPin(port->Pins[0].get());
    }
}

void TPinEdit::ShowPin(TPin* pin) {
    // A driver's info line tells of the pin it was written for.
    if (pin != shownPin_) InfoLine.clear();
    shownPin_ = pin;
    if (pin == nullptr) {
        groupVisible_ = false;
        configureEnabled_ = false;
        groupCaption_.clear();
        rangeText_.clear();
        Changed();
        return;
    }
    groupVisible_ = true;
    groupCaption_ = pin->Description + " [" + pin->Label + "]";
    configureEnabled_ = pin->RangeEditable;
    if (pin->RangeEditable) {
        // A range of 0 to 5 on an input reads "0.000 ... 5.000 (input)". The French literal is
        // split after \xE9 because the following "e" would otherwise count as another hexadecimal
        // digit of the escape.
        const char* direction = pin->Direction == 0 ? ByLanguage("(Eingang)", "(input)", "(Entr\xE9" "e)")
                                                    : ByLanguage("(Ausgang)", "(output)", "(Sortie)");
        rangeText_ = PinRangeNumberText(pin->RangeMin) + " ... " + PinRangeNumberText(pin->RangeMax) + " " + direction;
    } else {
        rangeText_.clear();
    }
    Changed();
}

void TPinEdit::StoreDescriptions() {
    TIOPort* port = CurrentPort();
    if (port == nullptr) return;
    // The header row is not counted. The test for an empty grid keeps the unsigned subtraction
    // from wrapping, and the minimum covers a port whose number of pins has changed since the grid
    // was filled.
    const std::size_t n = std::min(port->Pins.size(), cells_.empty() ? 0 : cells_.size() - 1);
    for (std::size_t i = 0; i < n; ++i) port->Pins[i]->Description = cells_[i + 1][1];
}

void TPinEdit::GridClick(int row) {
    // Storing comes before the row check, so even a click on the header saves the comments. It
    // also comes before ShowPin, which builds the caption from the pin's Description.
    if (currentRow_ >= 0) StoreDescriptions();
    TIOPort* port = CurrentPort();
    if (port == nullptr || row < 1 || row >= RowCount() || static_cast<std::size_t>(row) > port->Pins.size()) return;
    currentRow_ = row;
    ShowPin(port->Pins[static_cast<std::size_t>(row - 1)].get());
}

void TPinEdit::PortListClick(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= ports_.size()) return;
    // Must run while portIndex_ still names the old port; afterwards the old grid's comments would
    // be written into the new port's pins.
    StoreDescriptions();
    portIndex_ = index;
    ShowPorts(CurrentPort());
}

void TPinEdit::ConfigurePin() {
    TPin* pin = ShownPin();
    if (pin == nullptr) return;
    if (OnPinSettings) {
        // The handler may free a property dialog, which clears the handlers: keep copies.
        auto settings = OnPinSettings;
        auto afterChange = OnAfterChange;
        settings(*pin);
        // The pin is used again only if it is still found in the current port, as the handler may
        // have changed the port list.
        if (afterChange) afterChange();
        // The driver may have changed the pin and the info line.
        if (ShownPin() == pin) ShowPin(pin);
        return;
    }
    TPropDialog& dialog = Default_Dlg(pin->Description, 0);
    dialog.PinBtnVisible = false;
    if (pin->DirectionSelectable == 1) {
        int direction = pin->Direction;
        dialog.Page().AddComboRow(Translate("Richtung"), direction, {Translate("Eingang"), Translate("Ausgang")}, 200);
        // The modal dialog lets other events run, so the pin is looked up again before it is
        // written to.
        if (dialog.ShowModal() == 1 && ShownPin() == pin) {
            pin->Direction = direction == 1 ? 1 : 0;
            ShowPin(pin);
        }
        return;
    }
    std::string low = RangePresetText(pin->RangeMin);
    std::string high = RangePresetText(pin->RangeMax);
    dialog.Page().AddRangeRow(Translate("Bereich") + " [min/max]", low, high);
    if (dialog.ShowModal() == 1 && ShownPin() == pin) {
        long double minimum = 0.0L;
        long double maximum = 0.0L;
        // Both texts must parse for either to count. If one fails, the pair becomes 0 to 5 rather
        // than keeping the old limits: "abc" and "10" give 0 to 5.
        if (ParsePinRangeNumber(low, minimum) && ParsePinRangeNumber(high, maximum)) {
            pin->RangeMin = minimum;
            pin->RangeMax = maximum;
        } else {
            pin->RangeMin = 0.0L;
            pin->RangeMax = 5.0L;
        }
        ShowPin(pin);
    }
}

void TPinEdit::DialogShowing() {
    // Same order as in PortListClick: the grid is stored into the port it was filled from before
    // the index returns to 0.
    StoreDescriptions();
    portIndex_ = ports_.empty() ? -1 : 0;
    ShowPorts(CurrentPort());
}

void TPinEdit::DialogClosing() { StoreDescriptions(); }

void TPinEdit::RunDialog(const std::function<void()>& showModal) {
    DialogShowing();
    if (showModal) showModal();
    DialogClosing();
}

void TPinEdit::ClearHandlers() {
    OnPinSettings = nullptr;
    OnAfterChange = nullptr;
}

void TPinEdit::ForgetPort(const TIOPort* port) {
    // The port is compared by address and not followed. One match empties the whole list, even if
    // other ports in it live on.
    if (port == nullptr || std::find(ports_.begin(), ports_.end(), port) == ports_.end()) return;
    Clear();
    Changed();
}

void TPinEdit::ForgetPorts(const std::vector<TIOPort*>& ports) {
    for (const TIOPort* port : ports) {
        if (std::find(ports_.begin(), ports_.end(), port) != ports_.end()) {
            Clear();
            Changed();
            // The list is empty after the first match, so further ports cannot match and the panel
            // is told once.
            return;
        }
    }
}

TPinEdit& PinEdit() {
    static TPinEdit editor;
    return editor;
}

}  // namespace nemrix
