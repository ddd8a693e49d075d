/*
 * Holds the state and rules of the memory editor dialog, apart from any widgets: the form passes
 * rows, columns and texts to the handlers, reads cells through CellText, and supplies callbacks
 * for messages and file choice. Content is the edited bytes, size_ how many are in use, base_ how
 * cells map to bytes, and top_ the address at the top of the view. Cell edits pass through Store,
 * which marks altered bits in Changed; filling and loading write Content directly and mark the
 * whole range.
 */
#include "components/digital/DLG_RAM_ROM.h"

#include <algorithm>

#include "components/digital/MemoryCommon.h"
#include "core/text/Hex_Fkt.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"

namespace nemrix {

namespace {
// Not owned; a registered presenter must stay alive until it is replaced.
THexEditorPresenter* gPresenter = nullptr;

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes the low two of four hex digits: 10 gives "000A", then "0A".
std::string HexByte(int value) { return WordToHex4(static_cast<uint16_t>(value)).substr(2); }
}  // namespace

void SetHexEditorPresenter(THexEditorPresenter* presenter) { gPresenter = presenter; }

// Both arrays have full capacity from the start, so a change of size never reallocates and the
// bytes beyond size_ survive it.
THexEditor::THexEditor() : Content(kMemoryCapacity, 0), Changed(kMemoryCapacity, 0) {}

// Finds the entry of SizeItems for the size: 1024 stops at index 2, "1k". The cap of 8 stands for
// 65536.
int THexEditor::SizeIndex() const {
    int index = 0;
    while ((256 << index) < size_ && index < 8) ++index;
    return index;
}

void THexEditor::SetDisplayBase(int base) { base_ = std::clamp(base, 0, 2); }

// ---- the grid

int THexEditor::RowCount() const { return (base_ == dbBinary ? size_ : size_ / 8) + 1; }

// Row 0 is the heading, hence the + 1. Address 20 lies in row 3 with eight bytes a row, and in row
// 21 in binary.
int THexEditor::FirstVisibleRow() const { return base_ == dbBinary ? top_ + 1 : top_ / 8 + 1; }

// Row 0 holds the column headings and column 0 the addresses; a position outside the grid gives an
// empty text.
std::string THexEditor::CellText(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= kColumns) return {};
    if (row == 0) {
        if (column == 0) return {};
        return (base_ == dbBinary ? "bit " : "+") + std::to_string(column - 1);
    }
    if (base_ == dbBinary) {
        const int address = row - 1;
        if (column == 0) return "$" + WordToHex4(static_cast<uint16_t>(address));
        // Column 1 is bit 0, so the lowest bit stands leftmost.
        return ((Content[static_cast<std::size_t>(address)] >> (column - 1)) & 1) != 0 ? "1" : "0";
    }
    const int address = (row - 1) * 8;
    if (column == 0) {
        return base_ == dbHex ? "$" + WordToHex4(static_cast<uint16_t>(address)) : std::to_string(address);
    }
    const int value = Content[static_cast<std::size_t>(address + column - 1)];
    return base_ == dbHex ? HexByte(value) : std::to_string(value);
}

// ---- texts

std::string THexEditor::SizeLabel() {
    return ByLanguage("Speichergr\xF6sse [Byte] :", "Memory size [bytes] :", "Taille m\xE9moire [octets] :");
}
// The position is the shift used by SizeIndex and cb_GroesseChange, 256 << index, so the order
// must not change.
std::vector<std::string> THexEditor::SizeItems() { return {"256", "512", "1k", "2k", "4k", "8k", "16k", "32k", "64k"}; }
std::string THexEditor::DisplayGroupText() { return ByLanguage("Darstellung", "Display", "Affichage"); }
std::string THexEditor::HexText() { return ByLanguage("&Hex", "Hex", "Hex"); }
std::string THexEditor::BinaryText() { return ByLanguage("&Bin\xE4r", "Binary", "Binaire"); }
// The literal is split because the hex escape would otherwise take in the following "c" as another
// digit.
std::string THexEditor::DecimalText() { return ByLanguage("&Dezimal", "Decimal", "D\xE9" "cimal"); }
std::string THexEditor::FillLabel() { return ByLanguage("F\xFCllbyte (dez):", "Fill byte [Dec]", "Remplir octet"); }
std::string THexEditor::FillButtonText() { return ByLanguage("&F\xFCllen... ", "&Fill...", "&Remplir..."); }
std::string THexEditor::LoadButtonText() { return ByLanguage("&Laden...", "&Load...", "&Charger..."); }
std::string THexEditor::SaveButtonText() { return ByLanguage("&Speichern...", "&Save...", "&Sauver..."); }
std::string THexEditor::OkText() { return "&OK"; }
std::string THexEditor::CancelText() { return ByLanguage("&Abbrechen", "&Cancel", "&Annuler"); }
std::string THexEditor::BitsHintText() {
    return ByLanguage("(Doppelklick invertiert die Bits)", "Invert bits with double click!",
                      "Inverser octets avec double click !");
}
std::string THexEditor::AutoLoadText() {
    return ByLanguage("Datei bei Si&mulationsbeginn einlesen:", "Load file &on project start",
                      "Charger fichier &au d\xE9marrage du projet");
}
std::string THexEditor::RuntimeEditText() { return Translate("Zur Laufzeit einstellbar"); }
std::string THexEditor::FileFilter() { return ByLanguage("Alle Dateien|*.*", "All files|*.*", "Tous fichiers|*.*"); }

std::string THexEditor::InvalidCaption() const { return ByLanguage("Fehleingabe", "Invalid entry", "Saisie incorrecte"); }

std::string THexEditor::InvalidText() const {
    switch (base_) {
        case dbBinary:
            return ByLanguage("Kein g\xFCltiger Bin\xE4rwert", "Invalid binary value", "Valeur binaire incorrecte");
        case dbDecimal:
            return ByLanguage("Kein g\xFCltiger Dezimalwert", "Invalid decimal value", "Valeur d\xE9" "cimale incorrecte");
        default:
            return ByLanguage("Kein g\xFCltiger HEX-Wert", "Invalid HEX value", "Valeur HEX incorrecte");
    }
}

// ---- handlers

void THexEditor::FormCreate() {
    const auto& runtimeMode = PropServices().RuntimeMode;
    // An unset RuntimeMode callback counts as not being in runtime mode, so the help button is
    // shown.
    HelpButtonShown = !(runtimeMode && runtimeMode());
    size_ = 1024;
    base_ = dbHex;
    top_ = 0;
    FillGrid();
}

// Saves the cell still being edited. The result is ignored, so an invalid entry is dropped without
// a warning.
void THexEditor::FormClose(int row, int column, const std::string& entry) { CommitCell(row, column, entry); }

void THexEditor::RB_HexClick(int base, int firstVisibleRow) {
    const int row = std::max(firstVisibleRow, 1);
    // Must run before SetDisplayBase, as the row is counted in the old base. Hex row 3 becomes
    // address 16, which binary then shows as row 17.
    top_ = base_ == dbBinary ? row - 1 : (row - 1) * 8;
    top_ = std::clamp(top_, 0, size_ - 1);
    SetDisplayBase(base);
    FillGrid();
}

bool THexEditor::HexGridSelectCell(int row, int column, const std::string& entry, std::string* normalised) {
    // Refilling the grid can move the selection; accepting without a commit keeps outdated cell
    // text out of Content.
    if (updating_) return true;
    if (CommitCell(row, column, entry, normalised)) return true;
    if (Warn) Warn(InvalidCaption(), InvalidText());
    return false;
}

// Checks an entry by the current base and stores it, or returns false with Content unchanged.
// Headings and positions outside the grid count as valid because they hold no data. On success
// normalised receives the text in its standard form.
bool THexEditor::CommitCell(int row, int column, const std::string& entry, std::string* normalised) {
    if (row < 1 || row >= RowCount() || column < 1 || column >= kColumns) return true;
    std::string text = entry;
    int value = 0;
    if (base_ == dbHex) {
        // Short entries are padded on the left and letters raised: "a" becomes "0A", and an empty
        // cell "00".
        if (text.size() > 2) return false;
        while (text.size() < 2) text.insert(text.begin(), '0');
        for (char& c : text) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        if (!IsUpperHex(text[0]) || !IsUpperHex(text[1])) return false;
        value = HexToByte(text);
        // Row 2, column 3 is address (2 - 1) * 8 + 3 - 1 = 10.
        Store((row - 1) * 8 + column - 1, static_cast<uint8_t>(value), 0xFF);
    } else if (base_ == dbBinary) {
        if (text.empty()) text = "0";
        if (text != "0" && text != "1") return false;
        const auto bit = static_cast<uint8_t>(1u << (column - 1));
        // The mask limits the change to one bit, leaving the other seven as they are.
        Store(row - 1, text == "1" ? bit : uint8_t{0}, bit);
    } else {
        // Three digits at most keep std::stoi far from overflow; the range check then rejects 256
        // to 999.
        if (text.size() > 3) return false;
        if (text.empty()) text = "0";
        if (!std::all_of(text.begin(), text.end(), IsDigit)) return false;
        value = std::stoi(text);
        if (value > 255) return false;
        // Drops leading zeros, so "007" is handed back as "7".
        text = std::to_string(value);
        Store((row - 1) * 8 + column - 1, static_cast<uint8_t>(value), 0xFF);
    }
    if (normalised != nullptr) *normalised = text;
    return true;
}

void THexEditor::HexGridDblClick(int row, int column) {
    if (base_ != dbBinary || row < 1 || row >= RowCount() || column < 1 || column >= kColumns) return;
    const auto bit = static_cast<uint8_t>(1u << (column - 1));
    // The whole byte is passed with one bit flipped, but Store takes over just the masked bit.
    Store(row - 1, static_cast<uint8_t>(Content[static_cast<std::size_t>(row - 1)] ^ bit), bit);
}

// Writes only the bits in the mask. Changed is updated first, since the comparison needs the old
// byte: 0x41 with value and mask 0x04 becomes 0x45 and marks 0x04, while an equal value marks
// nothing.
void THexEditor::Store(int address, uint8_t value, uint8_t bits) {
    uint8_t& byte = Content[static_cast<std::size_t>(address)];
    // A byte typed anew is the user's as a whole, a bit as that bit.
    if (((byte ^ value) & bits) != 0) Changed[static_cast<std::size_t>(address)] |= bits;
    byte = static_cast<uint8_t>((byte & ~bits) | (value & bits));
}

void THexEditor::Button3Click() {
    if (!ChooseOpenFile) return;
    const std::optional<std::string> name = ChooseOpenFile();
    // No name means the choice was cancelled, and the content stays as it is.
    if (!name) return;
    const int n = LoadTextFile(*name);
    top_ = 0;
    FillGrid();
    const std::string count = std::to_string(n);
    if (Inform) {
        Inform("Tessoran", ByLanguage("Es wurden " + count + " Bytes eingelesen.", count + " bytes imported.",
                                      count + " octets import\xE9s."));
    }
}

void THexEditor::Button4Click() {
    if (!ChooseSaveFile) return;
    const std::optional<std::string> name = ChooseSaveFile();
    if (!name) return;
    std::string error;
    // The file is written even when no Warn callback is set; that callback only decides whether a
    // failure is reported.
    if (!SaveMemoryFile(*name, Content.data(), size_, &error) && Warn) Warn("Tessoran", error);
}

void THexEditor::Button5Click() {
    const std::string caption = ByLanguage("F\xFCllen", "Fill", "Fill");
    const std::string text =
        ByLanguage("Soll der gesamte Inhalt gef\xFCllt werden?\rDer alte Inhalt geht dabei verloren.",
                   "Current contents will be overwritten!.", "Le contenu actuel sera \xE9" "cras\xE9 !.");
    // Without a callback to ask, nothing is overwritten.
    if (!AskOkCancel || !AskOkCancel(caption, text)) return;
    // Fills the size in use, not the full capacity; a FillValue of 300 is stored as 255.
    std::fill(Content.begin(), Content.begin() + size_, static_cast<uint8_t>(std::clamp(FillValue, 0, 255)));
    std::fill(Changed.begin(), Changed.begin() + size_, uint8_t{0xFF});
    top_ = 0;
    FillGrid();
}

void THexEditor::cb_GroesseChange(int index) {
    size_ = 256 << std::clamp(index, 0, 8);
    // A smaller size may leave the top address beyond the end, so it is pulled back to the last
    // byte.
    top_ = std::min(top_, size_ - 1);
    FillGrid();
}

void THexEditor::HandleHelpCommand() { ShowHelpContext(HelpContext); }

void THexEditor::FillGrid() {
    // The grid is a view of the content: the form shows it anew, with cell checks off meanwhile.
    updating_ = true;
    // The callback has to finish its redraw before returning, because cell checks resume straight
    // after.
    if (OnGridFilled) OnGridFilled();
    updating_ = false;
}

int THexEditor::LoadTextFile(const std::string& fileName) {
    // Marks the whole size in use, not just the bytes the file supplies.
    std::fill(Changed.begin(), Changed.begin() + size_, uint8_t{0xFF});
    return LoadMemoryFile(fileName, Content.data(), size_, true);
}

// Without a presenter no dialog appears and the result is 2 at once.
int THexEditor::Execute() { return gPresenter != nullptr ? gPresenter->Execute(*this) : 2; }

}  // namespace nemrix
