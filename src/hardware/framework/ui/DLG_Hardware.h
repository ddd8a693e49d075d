#pragma once
// THardware_Dlg ("Hardware"): the connections of every hardware driver of a project in one list,
// changed several at a time. It works on a hardware settings file (one section per hardware
// component, written and read by the drivers): LoadFromIni takes one row per connection key,
// SaveToIni writes the rows back into keys that already exist and changes nothing else.
//
// Connection kinds and their keys: PORT "Basisadresse", COM "COM", LPT "LPT", ID "Device" and
// "DeviceIndex", JOYST "Joystick#", MIDI IN "MIDIIN", MIDI OUT "MIDIOUT", ADDRESS "ADDRESS".
// Selected lines of one kind are changed together through the shared property dialog; a choice
// kind stores the chosen position as decimal text, PORT and ID four upper-case hexadecimal digits.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace nemrix {

class TKitListBox;

// A row of the hidden table: texts as in the file (Windows-1252). Key: the settings key the row
// was read from and is written back to.
struct THardwareRow {
    std::string Section;
    std::string Name;
    std::string Kind;
    std::string Value;
    std::string Key;
    bool operator==(const THardwareRow&) const = default;
};

class THardware_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 5600;

    explicit THardware_Dlg(QWidget* parent = nullptr);

    TKitListBox* ListBox1;
    QPushButton* ChangeBtn;  // "&Ändern..."
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Reads every section of the file into the table (a file without sections gives the one row
    // of dashes with the no-hardware text) and rebuilds the list.
    void LoadFromIni(const std::string& fileName);
    // Writes every row's value into the keys of its kind that exist in its section (temporary file
    // + rename). False when the file could not be written.
    bool SaveToIni(const std::string& fileName);

    const std::vector<THardwareRow>& Rows() const { return rows_; }
    // Column headers and lines of the table in the list (a MIDI index shown as its device name).
    void RebuildList();
    // The change button is enabled when lines are selected and all of one kind.
    void UpdateChangeButton();
    // Changes the selected lines through the property dialog (nothing while the button is
    // disabled). A choice kind whose value is no decimal number raises EConvertError; no line
    // changes then.
    void ChangeSelected();
    // The title bar's help button (not in a packaged runtime).
    void SetHelpButtonVisible(bool on);

protected:
    bool event(QEvent* event) override;

private:
    std::vector<THardwareRow> rows_;
    int remembered_ = -1;  // the first selected line
};

// The whole dialog on a hardware settings file: loads it, shows itself modally (with its help
// button when asked) and on OK saves into the file; true for OK.
bool ShowHardwareOverview(const std::string& iniFile, bool helpButton);
// Makes ShowHardwareOverview the dialog of the main window's hardware overview command.
void InstallHardwareOverview();
// Tests: runs once the dialog of ShowHardwareOverview is showing (it then decides how it closes).
void SetHardwareDlgAfterShow(std::function<void(THardware_Dlg& dialog)> hook);

}  // namespace nemrix
