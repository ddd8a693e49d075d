#pragma once
// The memory editor of the RAM and the ROM as the engine sees it: its own copy of the content, the
// size, the display base (hexadecimal, binary, decimal), the first address shown, the grid texts,
// the fill value, the file name and the two checks, and the handlers of the form. A widget dialog
// (installed as presenter) renders it and calls the handlers; tests call them directly.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nemrix {

class THexEditor;

class THexEditorPresenter {
public:
    virtual ~THexEditorPresenter() = default;
    // Shows the editor modally; 1 when confirmed with OK.
    virtual int Execute(THexEditor& editor) = 0;
};
// The presenter in force (none: the editor counts as cancelled). The caller keeps ownership.
void SetHexEditorPresenter(THexEditorPresenter* presenter);

class THexEditor {
public:
    enum TBase : int { dbHex = 0, dbBinary = 1, dbDecimal = 2 };
    static constexpr int kClientWidth = 398;
    static constexpr int kClientHeight = 377;
    static constexpr int kColumns = 9;

    THexEditor();

    std::string Caption;
    int HelpContext = 0;
    std::vector<uint8_t> Content;  // 65536 bytes
    // For each byte of Content the bits the user wrote here (a byte typed with another value, a bit
    // typed or toggled, fill, load): what OK takes back into the component.
    std::vector<uint8_t> Changed;  // 65536 masks
    int FillValue = 0;             // 0..255
    bool AutoLoad = false;
    std::string FileName;  // a file name (the system's bytes)
    bool RuntimeEditChecked = false;
    bool RuntimeEditVisible = true;
    bool SizeEnabled = true;
    bool HelpButtonShown = true;

    // Services of the form (unset: Cancel, no file, no message).
    std::function<bool(const std::string& caption, const std::string& text)> AskOkCancel;
    std::function<void(const std::string& caption, const std::string& text)> Warn;
    std::function<void(const std::string& caption, const std::string& text)> Inform;
    std::function<std::optional<std::string>()> ChooseOpenFile;
    std::function<std::optional<std::string>()> ChooseSaveFile;
    // The form shows the grid anew (rows, texts, first visible row, bits hint).
    std::function<void()> OnGridFilled;

    // ---- state
    int Size() const { return size_; }
    int SizeIndex() const;  // 0 = 256 .. 8 = 64k
    int DisplayBase() const { return base_; }
    void SetDisplayBase(int base);  // the radio button checked, no refill
    int TopAddress() const { return top_; }

    // ---- the grid as FillGrid leaves it
    int RowCount() const;
    int FirstVisibleRow() const;
    bool BitsHintShown() const { return base_ == dbBinary; }
    // Row 0 and column 0 are the fixed header and address cells.
    std::string CellText(int row, int column) const;

    // ---- texts of the current language
    static std::string SizeLabel();
    static std::vector<std::string> SizeItems();
    static std::string DisplayGroupText();
    static std::string HexText();
    static std::string BinaryText();
    static std::string DecimalText();
    static std::string FillLabel();
    static std::string FillButtonText();
    static std::string LoadButtonText();
    static std::string SaveButtonText();
    static std::string OkText();
    static std::string CancelText();
    static std::string BitsHintText();
    static std::string AutoLoadText();
    static std::string RuntimeEditText();
    static std::string FileFilter();

    // ---- the handlers
    void FormCreate();
    // Commits the current cell's entry; an invalid one is dropped.
    void FormClose(int row, int column, const std::string& entry);
    // The radio button of base was clicked; firstVisibleRow is the grid's first scrolled row.
    void RB_HexClick(int base, int firstVisibleRow);
    // Leaving a cell with its entry: false (selection refused, after the warning) when the entry is
    // invalid; the normalised text is what the cell then shows.
    bool HexGridSelectCell(int row, int column, const std::string& entry, std::string* normalised = nullptr);
    void HexGridDblClick(int row, int column);
    void Button3Click();  // load
    void Button4Click();  // save
    void Button5Click();  // fill
    void cb_GroesseChange(int index);
    void HandleHelpCommand();
    void FillGrid();
    // Checks one cell's entry and stores it; false for an invalid entry (no message).
    bool CommitCell(int row, int column, const std::string& entry, std::string* normalised = nullptr);
    int LoadTextFile(const std::string& fileName);
    // Sets the given bits of the byte at address to those of value; when that changes the byte, the
    // bits count as the user's.
    void Store(int address, uint8_t value, uint8_t bits);

    // The caption and the text of the invalid-entry warning of the current base.
    std::string InvalidCaption() const;
    std::string InvalidText() const;

    // Through the presenter; 2 without one.
    int Execute();

    // Set while FillGrid runs: cell checks are suppressed.
    bool Updating() const { return updating_; }

private:
    int size_ = 1024;
    int base_ = dbHex;
    int top_ = 0;
    bool updating_ = false;
};

}  // namespace nemrix
