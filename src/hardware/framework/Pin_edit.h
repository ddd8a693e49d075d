#pragma once
// TPinEdit: the pin editor of the pin dialog ("Pins & Ports"). It lists a driver's ports and, for
// the chosen port, its pins with label and comment; the user renames pins, sets a pin's value
// range or chooses its direction.
//
// This is the editor's state and behaviour; the widget panel in the pin dialog mirrors it (list
// box, two-column grid, group box with the configure button and the range label) and reports the
// user's clicks and cell edits back. Tests drive it directly.
//
// There is one editor for the whole program (PinEdit()), as there is one pin dialog. Every driver
// hands it its sub-ports from its property page (SetPortliste). It holds the ports, it does not
// own them: a port that goes away removes itself (ForgetPort).
#include <functional>
#include <string>
#include <vector>

namespace nemrix {

class TIOPort;
class TPin;

class TPinEdit {
public:
    TPinEdit() = default;
    TPinEdit(const TPinEdit&) = delete;
    TPinEdit& operator=(const TPinEdit&) = delete;

    // ---- the port list box
    const std::vector<TIOPort*>& Portliste() const { return ports_; }
    // Fills the list with the ports' names, selects the first port and shows its pins.
    void SetPortliste(std::vector<TIOPort*> ports);
    std::vector<std::string> PortNames() const;
    int PortIndex() const { return portIndex_; }  // -1: none
    TIOPort* CurrentPort() const;

    // ---- the grid: row 0 is the header, row r shows pin r - 1 (column 0 label, column 1 comment)
    bool GridEnabled() const { return gridEnabled_; }
    int RowCount() const { return static_cast<int>(cells_.size()); }
    std::string Cell(int column, int row) const;
    // The user edited a cell (only column 1 is taken back, by StoreDescriptions); the shown pin's
    // group caption takes its new comment at once (the panel shows it after reporting the edit).
    void SetCell(int column, int row, const std::string& text);
    int CurrentRow() const { return currentRow_; }  // -1: no pin shown

    // ---- the group box of the shown pin
    bool GroupVisible() const { return groupVisible_; }
    const std::string& GroupCaption() const { return groupCaption_; }
    bool ConfigureEnabled() const { return configureEnabled_; }
    const std::string& RangeText() const { return rangeText_; }
    // A text a driver may show under the pin (its after-change hook fills it); the panel shows it
    // in place of the range. Showing another pin clears it.
    std::string InfoLine;
    // The shown pin, or nullptr.
    TPin* ShownPin() const;

    // ---- operations
    // Shows the port's pins (nullptr or no pins: the grid is disabled and no pin is shown).
    void ShowPorts(TIOPort* port);
    // Shows one pin in the group box (nullptr hides it).
    void ShowPin(TPin* pin);
    // Every pin of the current port takes its comment from the grid.
    void StoreDescriptions();
    // The user clicked grid row `row`.
    void GridClick(int row);
    // The user chose port `index` in the list box.
    void PortListClick(int index);
    // The configure button: the pin-settings handler when a driver set one (then the after-change
    // hook), otherwise the editor's own direction or range dialog in the shared property dialog.
    void ConfigurePin();

    // The pin dialog opens: descriptions of the shown port are stored, the first port is shown.
    void DialogShowing();
    // The pin dialog closes (by either button): descriptions of the current port are stored.
    void DialogClosing();
    // DialogShowing, the given modal show, DialogClosing.
    void RunDialog(const std::function<void()>& showModal);

    // Set by drivers from their property page; cleared whenever a property dialog is freed.
    std::function<void(TPin& pin)> OnPinSettings;
    std::function<void()> OnAfterChange;
    void ClearHandlers();

    // A port goes away: when the editor shows it, the editor lets go of every port.
    void ForgetPort(const TIOPort* port);
    void ForgetPorts(const std::vector<TIOPort*>& ports);

    // Set by the widget panel: the state changed and must be shown again.
    std::function<void()> OnChanged;

private:
    void Changed() {
        if (OnChanged) OnChanged();
    }
    void Clear();

    std::vector<TIOPort*> ports_;
    int portIndex_ = -1;
    bool gridEnabled_ = false;
    std::vector<std::vector<std::string>> cells_;  // [row][column]
    int currentRow_ = -1;
    TPin* shownPin_ = nullptr;
    bool groupVisible_ = false;
    std::string groupCaption_;
    bool configureEnabled_ = false;
    std::string rangeText_;
};

// The pin editor of the program's pin dialog.
TPinEdit& PinEdit();

// The range label's number: fixed point with 3 decimals, 12 significant digits.
std::string PinRangeNumberText(long double value);
// The range dialog's texts: a number with an optional sign, digits with at most one "." or ","
// and an optional exponent, blanks around it allowed. False for anything else.
bool ParsePinRangeNumber(const std::string& text, long double& value);

}  // namespace nemrix
