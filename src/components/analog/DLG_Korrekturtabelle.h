#pragma once
// The correction-table editor as the engine sees it: its own copy of the table, the grid, the two
// edits, the buttons and their states, and the handlers of the form. A widget dialog (installed
// as presenter) mirrors it and calls the handlers; tests call them directly. Edit texts are read
// with TextToPinValue, so "," and "." both work as the decimal separator.
#include <functional>
#include <optional>
#include <string>

#include "components/analog/BT_Korrekturtabelle.h"

namespace nemrix {

class TKorrekturtabelleDlg;

class TKorrekturtabellePresenter {
public:
    virtual ~TKorrekturtabellePresenter() = default;
    // Shows the dialog modally (FormShow first); 1 when confirmed with OK.
    virtual int Execute(TKorrekturtabelleDlg& dialog) = 0;
};
// The presenter in force (none: the dialog counts as cancelled). The caller keeps ownership.
void SetKorrekturtabellePresenter(TKorrekturtabellePresenter* presenter);

class TKorrekturtabelleDlg {
public:
    static constexpr int kHelpContext = 18410;
    static constexpr int kClientWidth = 376;
    static constexpr int kClientHeight = 368;

    TKorrekturtabelleDlg();

    std::string Caption;
    TKorrekturwerte Table;
    bool RuntimeEditChecked = false;
    bool RuntimeEditVisible = true;

    // Asked by "Clear all" (true: Yes) and by "Import..." (the chosen file, or nothing). Unset:
    // No, and no file.
    std::function<bool(const std::string& question)> AskYesNo;
    std::function<std::optional<std::string>()> ChooseImportFile;

    // ---- what the form shows
    int RowCount() const { return Table.Count() + 1; }
    // Row 0 is the header; row r shows entry r - 1.
    std::string Cell(int column, int row) const;
    int SelectedRow() const { return row_; }
    const std::string& EText() const { return eText_; }
    const std::string& AText() const { return aText_; }
    bool ChangeEnabled() const { return changeEnabled_; }
    bool AddEnabled() const { return addEnabled_; }
    bool DeleteEnabled() const { return deleteEnabled_; }
    bool DeleteAllEnabled() const { return deleteAllEnabled_; }

    // ---- the texts of the current language
    static std::string WindowCaption();
    static std::string InputText();   // grid header 0 and Label1
    static std::string OutputText();  // grid header 1 and Label2
    static std::string GroupText();
    static std::string CancelText();
    static std::string ChangeText();
    static std::string AddText();
    static std::string DeleteText();
    static std::string DeleteAllText();
    static std::string NoteText();
    static std::string ClearQuestion();
    static std::string RuntimeEditText();

    // ---- the handlers
    void FormShow();
    void GridClick(int row);
    void E_EditChange(const std::string& text);
    void A_EditChange(const std::string& text);
    void ChangeBtnClick();
    void AddBtnClick();
    void DeleteBtnClick();
    void DeleteAllBtnClick();
    void ImportBtnClick();

    // Through the presenter; 2 without one.
    int ShowModal();

private:
    void Refresh();
    void UpdateButtons();
    // The selected entry, or -1.
    int SelectedEntry() const;

    std::string eText_ = "0";
    std::string aText_ = "0";
    int row_ = 1;
    bool changeEnabled_ = false;
    bool addEnabled_ = false;
    bool deleteEnabled_ = false;
    bool deleteAllEnabled_ = false;
};

// The grid's text of a value: general format with 15 significant digits and the locale's decimal
// separator.
std::string CorrectionValueText(long double value);

}  // namespace nemrix
