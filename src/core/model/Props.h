#pragma once
// Property pages. Every component, front-panel element and hardware driver edits its settings in
// the shared property dialog, which it fills with rows: one row per setting, a caption on the
// left and an editor on the right, bound to a variable of the caller.
//
// A page (TPropScrollbox) is a stack of rows. Each row is a value holder (TProp descendant, bound
// to the caller's variable) and an editor (TPropEditor descendant) that keeps what the visible
// editor shows: the engine owns this state, a widget dialog only mirrors it, and tests set it
// directly. Most rows write their editor's state into the bound variable when the dialog is
// confirmed with OK; the format, sync, dialog and frame rows write at the moment their own
// sub-dialog is confirmed.
//
// The shared property dialog as the engine sees it is TPropDialog (the instance Default_Dlg());
// it asks a presenter to show it. The application installs the widget dialog as presenter; tests
// install their own and confirm or cancel without widgets. Sub-dialogs (colour, number format,
// sync bytes, frame, pin dialog) are reached through PropServices(), filled by the layers that own
// those dialogs.
//
// Bound variables belong to the caller, which keeps them alive until the dialog has closed; the
// rows only hold their addresses. Texts are Windows-1252 byte strings unless typed QString.
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nemrix {

class TFormat;
class TIOBauteil;
class TKitBitmapList;
class TProp;
class TPropScrollbox;
class TPropDialog;

enum class TPropKind {
    Color, FontName, FontStyle, Hotkey, Combo, ImageCombo, EditCombo, Caption, Edit, Memo, Check,
    File, SaveFile, Spin, Range, DayTime, Format, Sync, Dialog, Frame,
    Custom  // a kind of its own: the dialog shows it through the view registered for its editor's class
};

// A form that a dialog row shows modally (a widget dialog implements it).
class TPropForm {
public:
    virtual ~TPropForm() = default;
    virtual void SetFormCaption(const QString& caption) = 0;
    // 1 = OK.
    virtual int ShowModal() = 0;
};

// ================================================================================ editors

// The visible part of a row: its geometry in pixels and what its controls show. Every setter
// tells the view (when one shows the row) to update.
class TPropEditor {
public:
    static constexpr int kMinWidth = 180;      // minimum row width
    static constexpr int kNameWidth = 150;     // initial caption column width
    static constexpr int kRowHeight = 25;
    static constexpr int kHeadingHeight = 16;
    static constexpr int kChangeBtnWidth = 20;

    explicit TPropEditor(TProp& prop) : prop_(prop) {}
    virtual ~TPropEditor() = default;
    TPropEditor(const TPropEditor&) = delete;
    TPropEditor& operator=(const TPropEditor&) = delete;

    TProp& Prop() const { return prop_; }

    int Top() const { return top_; }
    int Height() const { return height_; }
    int Width() const { return width_; }
    int NameWidth() const { return nameWidth_; }  // caption column
    bool Visible() const { return visible_; }
    bool Enabled() const { return enabled_; }
    int CaptionColor() const { return captionColor_; }  // $00BBGGRR; -1: the default text colour
    bool CaptionRightAligned() const { return captionRight_; }
    bool ChangeBtnVisible() const { return changeBtn_; }

    void SetTop(int top);
    void SetHeight(int height);
    void SetWidth(int width);
    void SetNameWidth(int width);
    void SetVisible(bool on);
    void SetEnabled(bool on);
    void SetCaptionColor(int colour);
    void SetCaptionRightAligned(bool on);
    void SetChangeBtnVisible(bool on);

    // The largest left + width of the visible controls in the editor column (the button "..."
    // not counted); for a heading, the width of its text.
    virtual int ControlsExtent() const = 0;

    // Set by the view that shows the row: called after every change of the state.
    std::function<void()> OnStateChanged;

protected:
    void StateChanged() {
        if (OnStateChanged) OnStateChanged();
    }

private:
    TProp& prop_;
    int top_ = 0;
    int height_ = kRowHeight;
    int width_ = 0;
    int nameWidth_ = kNameWidth;
    bool visible_ = true;
    bool enabled_ = true;
    int captionColor_ = -1;
    bool captionRight_ = false;
    bool changeBtn_ = false;
};

// Colour swatch 16 x 16 at (4, 3).
class TColorPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    int Color() const { return color_; }  // $00BBGGRR
    void SetColor(int colour);
    int ControlsExtent() const override { return 4 + 16; }

private:
    int color_ = 0;
};

// Font-name combo at (4, 1) and the linked font-size combo 5 to its right, 40 wide.
class TFontNamePropEditor : public TPropEditor {
public:
    static constexpr int kFontComboWidth = 145;
    static constexpr int kSizeComboWidth = 40;
    using TPropEditor::TPropEditor;
    const QString& FontName() const { return fontName_; }
    int FontSize() const { return fontSize_; }  // points; -1: none shown
    void SetFontName(const QString& name);
    void SetFontSize(int size);
    int ControlsExtent() const override { return 4 + kFontComboWidth + 5 + kSizeComboWidth; }

private:
    QString fontName_;
    int fontSize_ = -1;
};

// Four toggle buttons "BOLD", "ITALIC", "STRIKE", "UNDER", 47 x 20, from left 4, 1 apart.
class TFontStylePropEditor : public TPropEditor {
public:
    enum TStyle { fsBold = 0, fsItalic = 1, fsStrikeOut = 2, fsUnderline = 3 };
    static constexpr int kButtonWidth = 47;
    using TPropEditor::TPropEditor;
    bool Down(int style) const { return style >= 0 && style < 4 && down_[style]; }
    void SetDown(int style, bool down);
    int ControlsExtent() const override { return 4 + 4 * kButtonWidth + 3; }

private:
    bool down_[4] = {false, false, false, false};
};

// Key list 60 x 20 at (4, 2); toggles "Ctrl", "Alt", "Shift" 25 x 20, 1 apart; the action list
// 60 wide after "Shift", hidden without an action list.
class THotkeyPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    const std::vector<std::string>& KeyNames() const { return keyNames_; }
    const std::vector<std::string>& Actions() const { return actions_; }
    bool ActionsVisible() const { return actionsVisible_; }
    int KeyIndex() const { return keyIndex_; }
    int ActionIndex() const { return actionIndex_; }
    bool Ctrl() const { return ctrl_; }
    bool Alt() const { return alt_; }
    bool Shift() const { return shift_; }
    void SetKeyNames(const std::vector<std::string>& names);
    void SetActions(const std::vector<std::string>& actions);
    void SetActionsVisible(bool on);
    void SetKeyIndex(int index);     // outside the key names: none
    void SetActionIndex(int index);  // outside the actions: none
    void SetCtrl(bool on);
    void SetAlt(bool on);
    void SetShift(bool on);
    int ControlsExtent() const override;

private:
    std::vector<std::string> keyNames_;
    std::vector<std::string> actions_;
    bool actionsVisible_ = false;
    int keyIndex_ = -1;
    int actionIndex_ = -1;
    bool ctrl_ = false, alt_ = false, shift_ = false;
};

// The text of the entry a list row adds for a value outside its list: the items' own pattern
// where they count up ("Karte #0" .. "Karte #3": value 7 is "Karte #7"), else "#" and the value.
std::string OutsideEntryText(const std::vector<std::string>& items, int value);

// Drop-down list at (4, 1), 20 lines when open.
//
// A value the list does not offer (a stored card number beyond the listed ones, a mode of a later
// version) can be shown as an extra entry after the items (SetOutsideEntry): the entry stands for
// that value, so that ItemIndex gives the value while it is selected, and the view places the
// selection by ShownIndex.
class TComboPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    // The items, and the entry for a value outside them last when there is one.
    const std::vector<std::string>& Items() const { return items_; }
    // Integer objects carried by the items (0 unless a caller sets them).
    const std::vector<intptr_t>& ItemObjects() const { return objects_; }
    // The selected item's index, or the outside value while its entry is selected; -1: none.
    int ItemIndex() const { return itemIndex_; }
    // Where the selection stands in Items(); -1: none.
    int ShownIndex() const;
    int ComboWidth() const { return comboWidth_; }
    // The selected item's text (empty when none is selected).
    std::string Text() const;
    // A new list; an entry for an outside value goes with the old one.
    void SetItems(const std::vector<std::string>& items);
    void SetItemObject(int index, intptr_t object);
    // -1 or an index outside the items (and not the outside value): no selection. Does not fire
    // OnChange.
    void SetItemIndex(int index);
    // Adds the entry `text` for `value` after the items (one at most; a value the items hold
    // adds none) and selects it.
    void SetOutsideEntry(int value, const std::string& text);
    bool HasOutsideEntry() const { return hasOutside_; }
    void SetComboWidth(int width);
    // The user chose the entry at `position` of Items(): selection, then OnChange (not for the
    // outside entry, which only returns to the value the row was filled with). The row counts as
    // chosen from then on.
    void UserSelect(int position);
    // A selection that follows from the user's choice in another row (SetItemIndex); the row
    // counts as chosen as if the user had chosen it. Does not fire OnChange.
    void Choose(int index);
    // Whether the user chose in the row (UserSelect, Choose) since it was made.
    bool Chosen() const { return chosen_; }
    int ControlsExtent() const override { return 4 + comboWidth_; }

    std::function<void(TComboPropEditor& sender)> OnChange;

private:
    int ListCount() const { return static_cast<int>(items_.size()) - (hasOutside_ ? 1 : 0); }

    std::vector<std::string> items_;
    std::vector<intptr_t> objects_;
    int itemIndex_ = -1;
    int comboWidth_ = 64;
    bool chosen_ = false;
    bool hasOutside_ = false;
    int outsideValue_ = -1;
};

// Image combo of the kit at (4, 1), 20 lines; item i shows picture i of the image list.
class TImageComboPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    const std::vector<std::string>& Items() const { return items_; }
    const TKitBitmapList* Images() const { return images_; }
    // As in TComboPropEditor: the selected item's index or the outside value; -1: none.
    int ItemIndex() const { return itemIndex_; }
    // Where the selection stands in Items(); -1: none.
    int ShownIndex() const;
    int ComboWidth() const { return comboWidth_; }
    int ItemHeight() const { return itemHeight_; }
    // A new list; an entry for an outside value goes with the old one.
    void SetItems(const std::vector<std::string>& items);
    void SetImages(const TKitBitmapList* images);
    void SetItemIndex(int index);  // outside the items (and not the outside value): none
    // The entry at `position` of Items() selected in the view.
    void SelectShown(int position);
    // As in TComboPropEditor: an entry for a value outside the items, selected.
    void SetOutsideEntry(int value, const std::string& text);
    bool HasOutsideEntry() const { return hasOutside_; }
    void SetComboWidth(int width);
    void SetItemHeight(int height);
    int ControlsExtent() const override { return 4 + comboWidth_; }

private:
    int ListCount() const { return static_cast<int>(items_.size()) - (hasOutside_ ? 1 : 0); }

    std::vector<std::string> items_;
    const TKitBitmapList* images_ = nullptr;
    int itemIndex_ = -1;
    int comboWidth_ = 64;
    int itemHeight_ = 16;
    bool hasOutside_ = false;
    int outsideValue_ = -1;
};

// Editable combo at (4, 1), 20 lines.
class TEditComboPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    const std::vector<std::string>& Items() const { return items_; }
    const std::string& Text() const { return text_; }
    int ComboWidth() const { return comboWidth_; }
    void SetItems(const std::vector<std::string>& items);
    void SetText(const std::string& text);
    void SetComboWidth(int width);
    int ControlsExtent() const override { return 4 + comboWidth_; }

private:
    std::vector<std::string> items_;
    std::string text_;
    int comboWidth_ = 64;
};

// Heading bar: the caption in bold white on the button-shadow colour; a click folds the rows up
// to the next heading.
class TCaptionPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    bool Folded() const { return folded_; }
    void SetFolded(bool on);
    int ControlsExtent() const override;

private:
    bool folded_ = false;
};

// One-line Unicode edit at (4, 1), font "Arial"; a link button at the right edge of the caption
// column shows for web and mail addresses and existing files.
class TEditPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    const QString& Text() const { return text_; }
    int MaxLength() const { return maxLength_; }  // 0 = unlimited
    int EditWidth() const { return editWidth_; }
    bool LinkVisible() const { return linkVisible_; }
    // The character shown in place of every character of the text (a password); none: 0. A
    // masked edit never shows the link button.
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar c);
    // Shows or hides the link button. The maximum length limits typing only.
    void SetText(const QString& text);
    void SetMaxLength(int length);
    void SetEditWidth(int width);
    // The link button was clicked: opens the text as a link (see OpenLink).
    bool LinkClick() const;
    int ControlsExtent() const override { return 4 + editWidth_; }

private:
    QString text_;
    int maxLength_ = 0;
    int editWidth_ = 64;
    bool linkVisible_ = false;
    QChar passwordChar_;
};

// Memo at (4, 1) without word wrap and scroll bars.
class TMemoPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    const std::vector<std::string>& Lines() const { return lines_; }
    int MemoWidth() const { return memoWidth_; }
    int MemoHeight() const { return memoHeight_; }
    void SetLines(const std::vector<std::string>& lines);
    void SetMemoSize(int width, int height);
    int ControlsExtent() const override { return 4 + memoWidth_; }

private:
    std::vector<std::string> lines_;
    int memoWidth_ = 64;
    int memoHeight_ = 20;
};

// Check box with the caption " " at (4, 2).
class TCheckPropEditor : public TPropEditor {
public:
    static constexpr int kCheckWidth = 97;
    using TPropEditor::TPropEditor;
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    int ControlsExtent() const override { return 4 + kCheckWidth; }

private:
    bool checked_ = false;
};

// File-open (or file-save) edit of the kit at (4, 1), flat look. Its text is a file name as the
// system has it (platform/FileName.h), not an engine text.
class TFilePropEditor : public TPropEditor {
public:
    TFilePropEditor(TProp& prop, bool save) : TPropEditor(prop), save_(save) {}
    bool Save() const { return save_; }
    const std::string& Text() const { return text_; }
    const std::string& Filter() const { return filter_; }
    const std::string& DefaultExt() const { return defaultExt_; }
    int MaxLength() const { return maxLength_; }
    int EditWidth() const { return editWidth_; }
    void SetText(const std::string& text);  // the maximum length limits typing only
    void SetFilter(const std::string& filter);
    void SetDefaultExt(const std::string& ext);
    void SetMaxLength(int length);
    void SetEditWidth(int width);
    int ControlsExtent() const override { return 4 + editWidth_; }

private:
    bool save_;
    std::string text_;
    std::string filter_;
    std::string defaultExt_;
    int maxLength_ = 0;
    int editWidth_ = 64;
};

// Spin edit of the kit at (4, 1), flat look.
class TSpinPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    int Value() const { return value_; }
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    int SpinWidth() const { return spinWidth_; }
    // As the kit's spin edit: a minimum above the maximum drags the maximum, and the other way
    // round; the value is kept within the bounds. OnChange fires when the value changes.
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetValue(int value);
    void SetSpinWidth(int width);
    int ControlsExtent() const override { return 4 + spinWidth_; }

    std::function<void(TSpinPropEditor& sender)> OnChange;

private:
    int value_ = 0;
    int min_ = 0;
    int max_ = 100;
    int spinWidth_ = 64;
};

// Two edits at (4, 1) and (80, 1), 64 x 20 each.
class TRangePropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    const std::string& Low() const { return low_; }
    const std::string& High() const { return high_; }
    void SetLow(const std::string& text);
    void SetHigh(const std::string& text);
    int ControlsExtent() const override { return 80 + 64; }

private:
    std::string low_, high_;
};

// Three spin edits (hour 0..23, minute 0..59, second 0..59) at left 4, 44, 84, 40 x 20.
class TDayTimePropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }
    int Second() const { return second_; }
    void SetHour(int h);    // clamped to 0..23
    void SetMinute(int m);  // clamped to 0..59
    void SetSecond(int s);  // clamped to 0..59
    int ControlsExtent() const override { return 84 + 40; }

private:
    int hour_ = 0, minute_ = 0, second_ = 0;
};

// A label at (4, 4), 64 x 20 (wider when its text needs it) and the button "...": the format,
// sync and frame rows.
class TLabelPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    const std::string& LabelText() const { return label_; }
    void SetLabelText(const std::string& text);
    // 64, or the width of the text in the caption font when that is wider.
    int LabelWidth() const;
    int ControlsExtent() const override { return 4 + LabelWidth(); }

private:
    std::string label_;
};

class TFormatPropEditor : public TLabelPropEditor {
public:
    using TLabelPropEditor::TLabelPropEditor;
};

class TSyncPropEditor : public TLabelPropEditor {
public:
    using TLabelPropEditor::TLabelPropEditor;
};

// Underlined blue link label Translate("Bearbeiten") at (4, 4) and the button "...".
class TDialogPropEditor : public TLabelPropEditor {
public:
    using TLabelPropEditor::TLabelPropEditor;
};

// ================================================================================ value holders

class TProp {
public:
    TProp(TPropScrollbox& box, const std::string& caption) : box_(box), caption_(caption) {}
    virtual ~TProp() = default;
    TProp(const TProp&) = delete;
    TProp& operator=(const TProp&) = delete;

    virtual TPropKind Kind() const = 0;
    TPropScrollbox& Box() const { return box_; }
    TPropEditor& Editor() const { return *editor_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // A click on the row's button or caption (or label): empty unless the kind has one.
    virtual void Edit() {}
    // Whether the caption column, button and label run Edit.
    virtual bool HasEdit() const { return false; }
    // OK: the editor's state into the bound variable(s). Empty for the rows that write at once.
    virtual void WriteBack() {}
    // The dialog is about to be shown.
    virtual void Show() {}

protected:
    void SetEditor(std::unique_ptr<TPropEditor> editor) { editor_ = std::move(editor); }

private:
    TPropScrollbox& box_;
    std::string caption_;
    std::unique_ptr<TPropEditor> editor_;
};

class TColorProp : public TProp {
public:
    TColorProp(TPropScrollbox& box, const std::string& caption, int* value, uint32_t* uvalue);
    TPropKind Kind() const override { return TPropKind::Color; }
    TColorPropEditor& ColorEditor() const { return static_cast<TColorPropEditor&>(Editor()); }
    // The colour picker, started from the swatch colour; its result becomes the swatch colour.
    void Edit() override;
    bool HasEdit() const override { return true; }
    void WriteBack() override;

private:
    int* value_;
    uint32_t* uvalue_;
};

class TFontNameProp : public TProp {
public:
    TFontNameProp(TPropScrollbox& box, const std::string& caption, QFont& font);
    TPropKind Kind() const override { return TPropKind::FontName; }
    TFontNamePropEditor& FontEditor() const { return static_cast<TFontNamePropEditor&>(Editor()); }
    void Show() override;       // the font's name and size
    void WriteBack() override;  // name and size into the font

private:
    QFont& font_;
};

class TFontStyleProp : public TProp {
public:
    TFontStyleProp(TPropScrollbox& box, const std::string& caption, QFont& font);
    TPropKind Kind() const override { return TPropKind::FontStyle; }
    TFontStylePropEditor& StyleEditor() const { return static_cast<TFontStylePropEditor&>(Editor()); }
    void WriteBack() override;

private:
    QFont& font_;
};

// What a hotkey row edits of a hotkey record: key code, shift bits (1 Shift, 2 Alt, 4 Ctrl) and
// action index.
struct THotkeyBinding {
    std::function<int()> getKey;
    std::function<void(int)> setKey;
    std::function<int()> getShift;
    std::function<void(int)> setShift;
    std::function<int()> getAction;
    std::function<void(int)> setAction;
};

// The key list of the hotkey rows: index 0 Translate("Kein"), 1..10 " < 0 >" .. " < 9 >",
// 11..36 " < A >" .. " < Z >", 37 "<SPC>"; and the conversion between list index and key code.
std::vector<std::string> HotkeyRowKeyNames();
int HotkeyRowIndexToKey(int index);
int HotkeyRowKeyToIndex(int key);

class THotkeyProp : public TProp {
public:
    THotkeyProp(TPropScrollbox& box, const std::string& caption, THotkeyBinding binding,
                const std::vector<std::string>* actions);
    TPropKind Kind() const override { return TPropKind::Hotkey; }
    THotkeyPropEditor& HotkeyEditor() const { return static_cast<THotkeyPropEditor&>(Editor()); }
    void Show() override;       // key list, action list (copied now), the hotkey's selections
    void WriteBack() override;  // action, key and shift bits

private:
    THotkeyBinding binding_;
    const std::vector<std::string>* actions_;
};

// A list row bound to an item index. OK leaves the bound value as it was while the row shows what
// it was filled with and the user has not chosen in it; a bound value the list does not hold
// (beyond its items, or negative other than -1 for none) shows as an entry of its own after the
// items and stays as it is while that entry is selected.
class TComboProp : public TProp {
public:
    TComboProp(TPropScrollbox& box, const std::string& caption, int& index, const std::vector<std::string>& items,
               int width);
    TPropKind Kind() const override { return TPropKind::Combo; }
    TComboPropEditor& ComboEditor() const { return static_cast<TComboPropEditor&>(Editor()); }
    // The variable OK writes.
    int& Bound() const { return index_; }
    void WriteBack() override;

protected:
    struct TNoOutsideEntry {};
    TComboProp(TPropScrollbox& box, const std::string& caption, int& index, const std::vector<std::string>& items,
               int width, TNoOutsideEntry);

private:
    int& index_;
    int filled_ = -1;  // the selection the row was filled with
};

// The row of a device or board, of a list that begins with the entry for none ("Kein") and goes on
// with the devices or boards this machine offers now. The row shows the entry `shown` (-1, or any
// other number below zero but kAbsent: the first). A device or board this machine does not have
// (`shown` beyond the list, or kAbsent) shows as an entry of its own after the list: `absentText`,
// else the list's own numbering where its entries count up under the kind's name ("TCTEC USB
// RELAY #6" after "TCTEC USB RELAY #3"), else its kind and number (DeviceEntryText(kind, shown);
// kAbsent without a text: the kind).
// OK writes the selected entry into the bound variable only when the user chose in the row (with
// keys or the mouse, the first entry too); a row left as it was shown leaves the variable as it
// was, so that a device a project names stays named while the machine lacks it. The absent
// device's entry chosen again writes `shown`.
class TDeviceProp : public TComboProp {
public:
    static constexpr int kAbsent = -2;
    TDeviceProp(TPropScrollbox& box, const std::string& caption, int& choice, int shown,
                const std::vector<std::string>& items, int width, const std::string& kind,
                const std::string& absentText = {});
    void WriteBack() override;
};

// The entry of a device by its kind and number: "Joystick #3".
std::string DeviceEntryText(const std::string& kind, int number);

class TImageComboProp : public TProp {
public:
    TImageComboProp(TPropScrollbox& box, const std::string& caption, int& index,
                    const std::vector<std::string>& items, int width, const TKitBitmapList* images);
    TPropKind Kind() const override { return TPropKind::ImageCombo; }
    TImageComboPropEditor& ImageComboEditor() const { return static_cast<TImageComboPropEditor&>(Editor()); }
    // The variable OK writes.
    int& Bound() const { return index_; }
    void WriteBack() override;

private:
    int& index_;
    int filled_ = -1;  // the selection the row was filled with
};

class TEditComboProp : public TProp {
public:
    TEditComboProp(TPropScrollbox& box, const std::string& caption, std::string& text,
                   const std::vector<std::string>& items, int width);
    TPropKind Kind() const override { return TPropKind::EditCombo; }
    TEditComboPropEditor& EditComboEditor() const { return static_cast<TEditComboPropEditor&>(Editor()); }
    void WriteBack() override;

private:
    std::string& text_;
};

class TCaptionProp : public TProp {
public:
    TCaptionProp(TPropScrollbox& box, const std::string& caption);
    TPropKind Kind() const override { return TPropKind::Caption; }
    TCaptionPropEditor& CaptionEditor() const { return static_cast<TCaptionPropEditor&>(Editor()); }
};

class TEditProp : public TProp {
public:
    TEditProp(TPropScrollbox& box, const std::string& caption, std::string& text, int maxLength, int width);
    TPropKind Kind() const override { return TPropKind::Edit; }
    TEditPropEditor& EditEditor() const { return static_cast<TEditPropEditor&>(Editor()); }
    void WriteBack() override;  // the edit's text as Windows-1252 text

private:
    std::string& text_;
};

class TMemoProp : public TProp {
public:
    TMemoProp(TPropScrollbox& box, const std::string& caption, std::vector<std::string>& lines, int width,
              int height);
    TPropKind Kind() const override { return TPropKind::Memo; }
    TMemoPropEditor& MemoEditor() const { return static_cast<TMemoPropEditor&>(Editor()); }
    void WriteBack() override;

private:
    std::vector<std::string>& lines_;
};

class TCheckProp : public TProp {
public:
    TCheckProp(TPropScrollbox& box, const std::string& caption, bool& value);
    TPropKind Kind() const override { return TPropKind::Check; }
    TCheckPropEditor& CheckEditor() const { return static_cast<TCheckPropEditor&>(Editor()); }
    void WriteBack() override;

private:
    bool& value_;
};

class TFileProp : public TProp {
public:
    TFileProp(TPropScrollbox& box, const std::string& caption, std::string& fileName, int maxLength, int width,
              const std::string& filter, const std::string& defaultExt, bool save = false);
    TPropKind Kind() const override { return TPropKind::File; }
    TFilePropEditor& FileEditor() const { return static_cast<TFilePropEditor&>(Editor()); }
    void WriteBack() override;

private:
    std::string& fileName_;
};

class TSaveFileProp : public TFileProp {
public:
    TSaveFileProp(TPropScrollbox& box, const std::string& caption, std::string& fileName, int maxLength,
                  int width, const std::string& filter, const std::string& defaultExt)
        : TFileProp(box, caption, fileName, maxLength, width, filter, defaultExt, true) {}
    TPropKind Kind() const override { return TPropKind::SaveFile; }
};

class TSpinProp : public TProp {
public:
    TSpinProp(TPropScrollbox& box, const std::string& caption, int& value, int minimum, int maximum, int width);
    TPropKind Kind() const override { return TPropKind::Spin; }
    TSpinPropEditor& SpinEditor() const { return static_cast<TSpinPropEditor&>(Editor()); }
    void WriteBack() override;

private:
    int& value_;
};

class TRangeProp : public TProp {
public:
    TRangeProp(TPropScrollbox& box, const std::string& caption, std::string& low, std::string& high);
    TPropKind Kind() const override { return TPropKind::Range; }
    TRangePropEditor& RangeEditor() const { return static_cast<TRangePropEditor&>(Editor()); }
    void WriteBack() override;

private:
    std::string& low_;
    std::string& high_;
};

// A time of day as a date-and-time value in days (the date in the whole part).
class TDayTimeProp : public TProp {
public:
    TDayTimeProp(TPropScrollbox& box, const std::string& caption, double& dateTime);
    TPropKind Kind() const override { return TPropKind::DayTime; }
    TDayTimePropEditor& DayTimeEditor() const { return static_cast<TDayTimePropEditor&>(Editor()); }
    void WriteBack() override;  // the pure time of day: date part 0, milliseconds 0

private:
    double& value_;
};

// The values of the number-format dialog, as the format row presets and reads them.
struct TFormatDlgValues {
    uint8_t Flags = 4;
    int VK = 4;         // integer places (fixed kind)
    int NK = 2;         // decimals (fixed kind)
    int Stellen = 4;    // places (float, exponential, hexadecimal, binary)
    std::string Prefix;
    std::string Suffix;
    bool PlusSign = false;
    bool AllChannelsVisible = false;  // the box "Format für alle Kanäle &übernehmen"
    bool AllChannels = false;
};
// The dialog preset from a format, and a confirmed dialog written into a format.
TFormatDlgValues FormatDlgValuesFrom(const TFormat& format, bool allChannelsVisible);
void ApplyFormatDlgValues(const TFormatDlgValues& values, TFormat& format);

class TFormatProp : public TProp {
public:
    TFormatProp(TPropScrollbox& box, const std::string& caption, TFormat& format);
    TPropKind Kind() const override { return TPropKind::Format; }
    TFormatPropEditor& FormatEditor() const { return static_cast<TFormatPropEditor&>(Editor()); }
    // The number-format dialog; on OK the format changes at once, the label shows the new kind,
    // OnApplyToAll runs when its box was ticked, then OnChange.
    void Edit() override;
    bool HasEdit() const override { return true; }

    std::function<void(TFormat& format)> OnApplyToAll;
    std::function<void(TFormatProp& sender)> OnChange;

private:
    TFormat& format_;
};

class TSyncProp : public TProp {
public:
    TSyncProp(TPropScrollbox& box, const std::string& caption, std::string& text);
    TPropKind Kind() const override { return TPropKind::Sync; }
    TSyncPropEditor& SyncEditor() const { return static_cast<TSyncPropEditor&>(Editor()); }
    // The sync-bytes dialog; on OK the text and the label take the edit's text.
    void Edit() override;
    bool HasEdit() const override { return true; }

private:
    std::string& text_;
};

class TDialogProp : public TProp {
public:
    TDialogProp(TPropScrollbox& box, const std::string& caption, int& value, TPropForm* form);
    TPropKind Kind() const override { return TPropKind::Dialog; }
    TDialogPropEditor& DialogEditor() const { return static_cast<TDialogPropEditor&>(Editor()); }
    // With a form: caption, OnBeforeShow, modal show, its result into the bound Integer. Then
    // OnAfterShow in any case.
    void Edit() override;
    bool HasEdit() const override { return true; }

    TPropForm* Form;
    std::function<void(TDialogProp& sender)> OnBeforeShow;
    std::function<void(TDialogProp& sender)> OnAfterShow;

private:
    int& value_;
};

class TFrameProp : public TProp {
public:
    TFrameProp(TPropScrollbox& box, const std::string& caption, std::string& prefix, std::string& suffix);
    TPropKind Kind() const override { return TPropKind::Frame; }
    TSyncPropEditor& FrameEditor() const { return static_cast<TSyncPropEditor&>(Editor()); }
    // The frame dialog; on OK both texts are written and the label shows prefix " // " suffix.
    void Edit() override;
    bool HasEdit() const override { return true; }

private:
    std::string& prefix_;
    std::string& suffix_;
};

// ================================================================================ the page

class TPropScrollbox {
public:
    TPropScrollbox();
    ~TPropScrollbox();
    TPropScrollbox(const TPropScrollbox&) = delete;
    TPropScrollbox& operator=(const TPropScrollbox&) = delete;

    // The rows in the order they were added.
    const std::vector<TProp*>& Rows() const { return rows_; }
    // Top of the next row while rows are added; after a restack the height of the visible rows.
    int TotalHeight() const { return totalHeight_; }
    // Width of the page; new rows take it.
    int ClientWidth = 300;

    // Fired after a section was folded or unfolded (the dialog re-fits itself).
    std::function<void(TPropScrollbox& sender)> OnChange;
    // Set by the view: scroll the page back to the top; a row was added while the page is shown.
    std::function<void()> OnScrollToTop;
    std::function<void(TProp& row)> OnRowAdded;

    // Row adders. Captions are Windows-1252 text, usually from Translate.
    TColorProp* AddColorRow(const std::string& caption, int& colour);
    TColorProp* AddColorRow(const std::string& caption, uint32_t& colour);
    TFontNamePropEditor* AddFontNameRow(const std::string& caption, QFont& font);
    TFontStylePropEditor* AddFontStyleRow(const std::string& caption, QFont& font);
    // The hotkey is any record with the fields Key, ShiftState and Action; the action list (or
    // nullptr for none) is copied when the dialog is shown and must live until then.
    template <class THotkeyRecord>
    THotkeyProp* AddHotkeyRow(const std::string& caption, THotkeyRecord& hotkey,
                              const std::vector<std::string>* actions) {
        THotkeyBinding b;
        b.getKey = [&hotkey] { return static_cast<int>(hotkey.Key); };
        b.setKey = [&hotkey](int v) { hotkey.Key = static_cast<decltype(hotkey.Key)>(v); };
        b.getShift = [&hotkey] { return static_cast<int>(hotkey.ShiftState); };
        b.setShift = [&hotkey](int v) { hotkey.ShiftState = static_cast<decltype(hotkey.ShiftState)>(v); };
        b.getAction = [&hotkey] { return static_cast<int>(hotkey.Action); };
        b.setAction = [&hotkey](int v) { hotkey.Action = static_cast<decltype(hotkey.Action)>(v); };
        return AddHotkeyRowBound(caption, std::move(b), actions);
    }
    THotkeyProp* AddHotkeyRowBound(const std::string& caption, THotkeyBinding binding,
                                   const std::vector<std::string>* actions);
    TComboPropEditor* AddComboRow(const std::string& caption, int& index, const std::vector<std::string>& items,
                                  int width);
    // A device or board row (TDeviceProp) bound to `choice`: shows `shown`, or a device the list
    // does not hold as an entry of its own (`absentText`, else `kind` and the number); OK writes
    // `choice` only when the user chose in the row.
    TComboPropEditor* AddDeviceRow(const std::string& caption, int& choice, int shown,
                                   const std::vector<std::string>& items, int width, const std::string& kind,
                                   const std::string& absentText = {});
    // The same, showing the bound variable's own value.
    TComboPropEditor* AddDeviceRow(const std::string& caption, int& choice, const std::vector<std::string>& items,
                                   int width, const std::string& kind, const std::string& absentText = {}) {
        return AddDeviceRow(caption, choice, choice, items, width, kind, absentText);
    }
    TImageComboProp* AddImageComboRow(const std::string& caption, int& index, const std::vector<std::string>& items,
                                      int width, const TKitBitmapList* images);
    TEditComboProp* AddEditComboRow(const std::string& caption, std::string& text,
                                    const std::vector<std::string>& items, int width);
    TCaptionProp* AddCaptionRow(const std::string& caption);
    TEditProp* AddEditRow(const std::string& caption, std::string& text, int maxLength, int width);
    TMemoPropEditor* AddMemoRow(const std::string& caption, std::vector<std::string>& lines, int width, int height);
    TCheckProp* AddCheckRow(const std::string& caption, bool& value);
    TFileProp* AddFileRow(const std::string& caption, std::string& fileName, int maxLength, int width,
                          const std::string& filter, const std::string& defaultExt);
    TSaveFileProp* AddSaveFileRow(const std::string& caption, std::string& fileName, int maxLength, int width,
                                  const std::string& filter, const std::string& defaultExt);
    TSpinPropEditor* AddSpinRow(const std::string& caption, int& value, int minimum, int maximum, int width);
    TRangeProp* AddRangeRow(const std::string& caption, std::string& low, std::string& high);
    TDayTimeProp* AddDayTimeRow(const std::string& caption, double& dateTime);
    TFormatProp* AddFormatRow(const std::string& caption, TFormat& format);
    TSyncProp* AddSyncRow(const std::string& caption, std::string& text);
    TDialogProp* AddDialogRow(const std::string& caption, int& value, TPropForm* form);
    TFrameProp* AddFrameRow(const std::string& caption, std::string& prefix, std::string& suffix);

    // A row of a kind of its own (the page owns it); the added row.
    TProp* AddRow(std::unique_ptr<TProp> row);

    // Layout. RestackRows places the visible rows top to bottom (hidden rows sit at the top of
    // the next visible one); AlignCaptions sets the caption column to the widest caption + 10,
    // at least 100; FitRowWidths gives every row the caption column + the widest editor + 4.
    void RestackRows();
    void AlignCaptions();
    void FitRowWidths();
    // Folds or unfolds the section of the heading whose editor is the sender.
    void ToggleSection(const TPropEditor* sender);

    // Every row's write-back (OK), in row order.
    void WriteBack();
    // Every row's preparation before the dialog shows.
    void ShowRows();
    // Frees every row; TotalHeight 0.
    void Clear();

    // Fonts of the caption column and of the headings.
    static QFont CaptionFont();
    static QFont HeadingFont();

private:
    template <class T>
    T* Append(std::unique_ptr<T> row);

    std::vector<std::unique_ptr<TProp>> owned_;
    std::vector<TProp*> rows_;
    int totalHeight_ = 0;
};

// The options block that component dialogs end with while no run is active and the program is not
// in runtime mode: heading "Optionen", edit row "Name" (width nameWidth) bound to name, check row
// "Zur Laufzeit einstellbar" bound to adjustable. Returns whether the rows were added.
bool AddOptionRows(TPropScrollbox& page, std::string& name, bool& adjustable, int nameWidth = 120);
// Rows that change a component's structure (pin counts) and the options block are offered only
// while no run is active and the program is not in runtime mode.
bool StructureRowsAllowed();

// Link rules of the edit row.
// True when the text has an "@" after its first character and, from the "@" on, a "." at
// position 3 or later (at least one character between "@" and ".").
bool IsMailAddress(const std::string& text);
// The link button shows for texts containing "WWW." or "HTTP:" (any case), mail addresses and
// names of existing files.
bool LinkButtonShown(const QString& text);
// Opens a mail address (as mailto), a web address (http, https; "www." as http) or an existing
// document that cannot run by itself. Never starts a program. True when the desktop took it.
bool OpenLink(const QString& text);

// ================================================================================ the dialog

// Sub-dialogs the rows open and services of the dialog, filled by the layers that own them.
// An unset service counts as a cancelled dialog.
struct TPropServices {
    // Colour dialog started from a colour; returns the chosen one, or the given one on Cancel.
    std::function<int(int colour)> PickColor;
    // Number-format dialog titled with the caption; true on OK.
    std::function<bool(const QString& caption, TFormatDlgValues& values)> EditFormat;
    // Sync-bytes dialog: its edit preset with the text; true on OK with the edited text.
    std::function<bool(const QString& caption, std::string& text)> EditSync;
    // Frame dialog: prefix and suffix edits preset; true on OK with both edited.
    std::function<bool(const QString& caption, std::string& prefix, std::string& suffix)> EditFrame;
    // The pin dialog with the property dialog's caption; its result is not used.
    std::function<void(const QString& caption)> ShowPinDialog;
    // A property dialog is destroyed: the pin editor must call nothing of it any more.
    std::function<void()> ReleasePinEditor;
    // Runtime mode (a packaged project runs): no help icon.
    std::function<bool()> RuntimeMode;
};
TPropServices& PropServices();

class TPropDialogPresenter {
public:
    virtual ~TPropDialogPresenter() = default;
    // Shows the dialog modally until it closes; 1 when confirmed with OK.
    virtual int Execute(TPropDialog& dialog) = 0;
    // Rows were shown, hidden, added or folded while the dialog is open: lay out and size again.
    virtual void FitToRows(TPropDialog& dialog) {}
};
// The presenter in force (none: every dialog counts as cancelled). The caller keeps ownership.
void SetPropDialogPresenter(TPropDialogPresenter* presenter);
TPropDialogPresenter* PropDialogPresenter();

class TPropDialog {
public:
    static constexpr int kPanelHeight = 47;  // the button panel below the page
    static constexpr int kMinWidth = 198;

    TPropDialog();
    ~TPropDialog();
    TPropDialog(const TPropDialog&) = delete;
    TPropDialog& operator=(const TPropDialog&) = delete;

    QString Caption;
    int HelpContext = 0;
    bool PinBtnVisible = false;
    bool PinBtnEnabled = true;

    TPropScrollbox& Page() { return page_; }

    // Shows the dialog through the presenter and returns 1 (OK: the bound variables hold the
    // edited values) or 2 (Cancel, Esc, closed). Afterwards the page is empty and the pin button
    // hidden. A dialog that is already showing returns 2 at once.
    int ShowModal();
    bool Showing() const { return showing_; }
    // Lays the page out (restack, captions, widths) and has the shown dialog size itself.
    void FitToRows();
    // The pin button: the pin dialog with this dialog's caption.
    void PinBtnClick();
    // Whether the title bar offers help: not in runtime mode and with a help context.
    bool HelpIconShown() const;
    // The help topic of HelpContext.
    void ShowHelp() const;

    // The dial faces of the pointer instrument (8 pictures), shared by every property dialog.
    static const TKitBitmapList& MeterBitmaps();

private:
    TPropScrollbox page_;
    bool showing_ = false;
};

// The shared property dialog.
TPropDialog& Default_Dlg();
// The shared property dialog captioned (a Windows-1252 text) and given its help context.
TPropDialog& Default_Dlg(const std::string& caption, int helpContext);

// The shared dialog made ready for a component's own dialog: caption = the component's caption,
// help context = its help context.
TPropDialog& ComponentDialog(const TIOBauteil& component);

// The options block of a component's dialog (AddOptionRows), bound to copies of the component's
// caption and run-time flag; Apply writes them back when the rows were offered (call it on OK).
class TOptionRows {
public:
    TOptionRows(TPropScrollbox& page, TIOBauteil& component, int nameWidth = 120);
    void Apply();
    bool Added() const { return added_; }

private:
    TIOBauteil& component_;
    std::string name_;
    bool adjustable_;
    bool added_;
};

}  // namespace nemrix
