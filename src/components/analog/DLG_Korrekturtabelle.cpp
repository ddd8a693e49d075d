/*
 * Drives an editor for pairs of input and output values without drawing anything itself. The edit
 * texts are the working state: the input text decides which row is selected, and that row together
 * with both texts decides which buttons are enabled. Handlers that alter the table end in Refresh,
 * because the old row and button states may no longer fit it. A presenter set from outside shows
 * the dialog; without one it counts as cancelled.
 */
#include "components/analog/DLG_Korrekturtabelle.h"

#include "core/text/PinValueText.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
// Not owned: the presenter has to stay alive until another one or nullptr is set.
TKorrekturtabellePresenter* g_presenter = nullptr;
}  // namespace

void SetKorrekturtabellePresenter(TKorrekturtabellePresenter* presenter) { g_presenter = presenter; }

std::string CorrectionValueText(long double value) { return LocalizeDecimalSeparator(FormatGeneral(value, 15, 0)); }

TKorrekturtabelleDlg::TKorrekturtabelleDlg() { Caption = WindowCaption(); }

std::string TKorrekturtabelleDlg::WindowCaption() {
    return ByLanguage("Korrekturtabelle", "Table of correction", "Table de correction");
}
// The literal is split because a hex escape takes in every hex digit that follows, and "e" is one.
std::string TKorrekturtabelleDlg::InputText() { return ByLanguage("Eingang", "Input", "Entr\xE9" "e"); }
std::string TKorrekturtabelleDlg::OutputText() { return ByLanguage("Ausgang", "Output", "Sortie"); }
std::string TKorrekturtabelleDlg::GroupText() {
    return ByLanguage("Korrekturwert", "Correction value", "Valeur de correction");
}
std::string TKorrekturtabelleDlg::CancelText() { return ByLanguage("&Abbrechen", "&Cancel", "&Annuler"); }
std::string TKorrekturtabelleDlg::ChangeText() {
    return ByLanguage("<<< \xC4&ndern", "<<< Cha&nge", "<<< Cha&nger");
}
std::string TKorrekturtabelleDlg::AddText() {
    return ByLanguage("<<< &Hinzuf\xFCgen", "<<< &Add", "<<< &Ajouter");
}
std::string TKorrekturtabelleDlg::DeleteText() { return ByLanguage("&L\xF6schen", "&Delete", "&Effacer"); }
std::string TKorrekturtabelleDlg::DeleteAllText() { return ByLanguage("All&es l\xF6schen", "C&lear", "En&lever"); }
std::string TKorrekturtabelleDlg::NoteText() {
    return ByLanguage(
        "Ausgangswerte zwischen, unter und \xFC" "ber den Eingangswerte werden linear interpoliert. Dazu sind "
        "mindestens zwei Wertepaare erforderlich.",
        "Output values between, below and above the input values are linear interpolated. Therefore at least two "
        "points are required.",
        "Les valeurs de sortie en dessous et au dessus des valeurs saisies seront lin\xE9" "airement interpol\xE9"
        "es. Aussi deux points sont au minimum requis.");
}
std::string TKorrekturtabelleDlg::ClearQuestion() {
    return ByLanguage("Liste mit Korrekturwerten komplett l\xF6schen?", "Clear list of correction values?",
                      "Effacer la liste des valeurs de correction ?");
}
std::string TKorrekturtabelleDlg::RuntimeEditText() { return Translate("Zur Laufzeit einstellbar"); }

std::string TKorrekturtabelleDlg::Cell(int column, int row) const {
    if (row == 0) return column == 0 ? InputText() : OutputText();
    if (row < 1 || row > Table.Count()) return {};
    const TKorrekturwert& entry = Table[row - 1];
    return CorrectionValueText(column == 0 ? entry.Input : entry.Output);
}

int TKorrekturtabelleDlg::SelectedEntry() const {
    const int entry = row_ - 1;
    return entry >= 0 && entry < Table.Count() ? entry : -1;
}

void TKorrekturtabelleDlg::UpdateButtons() {
    // Deleting stops at two entries, the number that NoteText names as the minimum for
    // interpolation.
    deleteEnabled_ = Table.Count() > 2;
    deleteAllEnabled_ = Table.Count() > 2;
    const long double e = TextToPinValue(eText_);
    const long double a = TextToPinValue(aText_);
    const int entry = SelectedEntry();
    // Without a selected entry there is nothing to change, so a pair can only be added.
    if (entry < 0) {
        changeEnabled_ = false;
        addEnabled_ = true;
        return;
    }
    const TKorrekturwert& selected = Table[entry];
    // Values are compared, not texts, so 2.5 and 2.50 count as equal. With the entry (10, 20)
    // selected, the edits 10 and 25 allow Change but not Add; 11 and 20, with the same entry still
    // selected, allow both.
    changeEnabled_ = !(e == selected.Input && a == selected.Output);
    addEnabled_ = e != selected.Input;
}

void TKorrekturtabelleDlg::Refresh() {
    // The + 1 steps over the header in row 0. A result of -1 would give row 0, which SelectedEntry
    // reports as no selection.
    row_ = Table.FindRow(TextToPinValue(eText_)) + 1;
    UpdateButtons();
}

void TKorrekturtabelleDlg::FormShow() { Refresh(); }

void TKorrekturtabelleDlg::GridClick(int row) {
    if (row < 1 || row > Table.Count()) return;
    row_ = row;
    // Both texts are fetched before the first handler runs, because E_EditChange sets row_ anew
    // from FindRow and could leave the clicked row.
    const std::string input = Cell(0, row);
    const std::string output = Cell(1, row);
    // Setting the edits fires their change handlers, as typing does.
    E_EditChange(input);
    // The call before worked out the buttons from the new input and the old output text; this one
    // settles them with both.
    A_EditChange(output);
}

void TKorrekturtabelleDlg::E_EditChange(const std::string& text) {
    eText_ = text;
    row_ = Table.FindRow(TextToPinValue(eText_)) + 1;
    UpdateButtons();
}

void TKorrekturtabelleDlg::A_EditChange(const std::string& text) {
    aText_ = text;
    UpdateButtons();
}

void TKorrekturtabelleDlg::ChangeBtnClick() {
    const int entry = SelectedEntry();
    if (entry < 0) return;
    // The dialog's list keeps its order; the component's copy is ordered on OK.
    Table.SetPair(entry, TextToPinValue(eText_), TextToPinValue(aText_));
    // The edits keep their texts, so the row is looked up again by the input value just stored.
    Refresh();
}

void TKorrekturtabelleDlg::AddBtnClick() {
    Table.AddPair(TextToPinValue(eText_), TextToPinValue(aText_));
    Refresh();
}

void TKorrekturtabelleDlg::DeleteBtnClick() {
    // The same limit as for deleteEnabled_, checked again because the handler can be called
    // without going through the button.
    if (Table.Count() <= 2) return;
    Table.Delete(SelectedEntry());
    Refresh();
}

void TKorrekturtabelleDlg::DeleteAllBtnClick() {
    if (!(AskYesNo && AskYesNo(ClearQuestion()))) return;
    Table.Reset();
    Refresh();
}

void TKorrekturtabelleDlg::ImportBtnClick() {
    if (!ChooseImportFile) return;
    const std::optional<std::string> file = ChooseImportFile();
    // A cancelled choice leaves the table and the selection as they are.
    if (!file) return;
    Table.ImportFile(*file);
    Refresh();
}

int TKorrekturtabelleDlg::ShowModal() { return g_presenter != nullptr ? g_presenter->Execute(*this) : 2; }

}  // namespace nemrix
