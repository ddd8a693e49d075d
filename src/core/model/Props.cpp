/*
 * Builds pages of property rows and carries values between the rows and the variables they are
 * bound to. A row fills its editor from its variable; the editor holds the state on show and
 * reports changes through StateChanged. ShowModal fills and lays out the rows, hands the dialog to
 * the presenter and lets the rows write back only after a result of 1, while format, sync, dialog
 * and frame rows write from Edit as soon as their own dialog is done. Rows hold references, so the
 * bound variables must live until ShowModal has cleared the page.
 */
#include "core/model/Props.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/ShellOpen.h"
#include "uikit/KitBitmapList.h"
#include "platform/Fonts.h"

namespace nemrix {

// ================================================================================ editors

void TPropEditor::SetTop(int top) {
    // An equal value returns before StateChanged: the layout passes set the same numbers again and
    // again, and only a real change is reported.
    if (top_ == top) return;
    top_ = top;
    StateChanged();
}
void TPropEditor::SetHeight(int height) {
    if (height_ == height) return;
    height_ = height;
    StateChanged();
}
void TPropEditor::SetWidth(int width) {
    if (width_ == width) return;
    width_ = width;
    StateChanged();
}
void TPropEditor::SetNameWidth(int width) {
    if (nameWidth_ == width) return;
    nameWidth_ = width;
    StateChanged();
}
void TPropEditor::SetVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    StateChanged();
}
void TPropEditor::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    StateChanged();
}
void TPropEditor::SetCaptionColor(int colour) {
    if (captionColor_ == colour) return;
    captionColor_ = colour;
    StateChanged();
}
void TPropEditor::SetCaptionRightAligned(bool on) {
    if (captionRight_ == on) return;
    captionRight_ = on;
    StateChanged();
}
void TPropEditor::SetChangeBtnVisible(bool on) {
    if (changeBtn_ == on) return;
    changeBtn_ = on;
    StateChanged();
}

void TColorPropEditor::SetColor(int colour) {
    if (color_ == colour) return;
    color_ = colour;
    StateChanged();
}

void TFontNamePropEditor::SetFontName(const QString& name) {
    if (fontName_ == name) return;
    fontName_ = name;
    StateChanged();
}
void TFontNamePropEditor::SetFontSize(int size) {
    if (fontSize_ == size) return;
    fontSize_ = size;
    StateChanged();
}

void TFontStylePropEditor::SetDown(int style, bool down) {
    // The range is tested before down_ is read, so a style outside 0 to 3 never indexes the array.
    if (style < 0 || style > 3 || down_[style] == down) return;
    down_[style] = down;
    StateChanged();
}

// The names have to be in place before SetKeyIndex, which checks against them. A selection that
// still fits the new list is kept by its position, not by its name; one beyond the list becomes
// -1.
void THotkeyPropEditor::SetKeyNames(const std::vector<std::string>& names) {
    keyNames_ = names;
    if (keyIndex_ >= static_cast<int>(keyNames_.size())) keyIndex_ = -1;
    StateChanged();
}
void THotkeyPropEditor::SetActions(const std::vector<std::string>& actions) {
    actions_ = actions;
    if (actionIndex_ >= static_cast<int>(actions_.size())) actionIndex_ = -1;
    StateChanged();
}
void THotkeyPropEditor::SetActionsVisible(bool on) {
    if (actionsVisible_ == on) return;
    actionsVisible_ = on;
    StateChanged();
}
void THotkeyPropEditor::SetKeyIndex(int index) {
    // Any index that names no key is taken as no selection, so keyIndex_ is either -1 or a
    // position in keyNames_.
    if (index < 0 || index >= static_cast<int>(keyNames_.size())) index = -1;
    if (keyIndex_ == index) return;
    keyIndex_ = index;
    StateChanged();
}
void THotkeyPropEditor::SetActionIndex(int index) {
    if (index < 0 || index >= static_cast<int>(actions_.size())) index = -1;
    if (actionIndex_ == index) return;
    actionIndex_ = index;
    StateChanged();
}
void THotkeyPropEditor::SetCtrl(bool on) {
    if (ctrl_ == on) return;
    ctrl_ = on;
    StateChanged();
}
void THotkeyPropEditor::SetAlt(bool on) {
    if (alt_ == on) return;
    alt_ = on;
    StateChanged();
}
void THotkeyPropEditor::SetShift(bool on) {
    if (shift_ == on) return;
    shift_ = on;
    StateChanged();
}
int THotkeyPropEditor::ControlsExtent() const {
    // Key list 4..64, then Ctrl, Alt, Shift 25 wide and 1 apart, then the action list.
    const int shiftRight = 64 + 3 * (1 + 25);
    // 64 + 3 * 26 = 142 without the action list, 142 + 1 + 60 = 203 with it.
    return actionsVisible_ ? shiftRight + 1 + 60 : shiftRight;
}

namespace {
// The entry for `value` by a numbering of the items that `split` takes them apart into (a prefix
// and a number): numbers counting up by one from item to item after one common prefix (the first
// item may be one without a number, such as "Kein"), the last item giving the pattern. Empty where
// the items do not count so.
template <class Split>
std::string CountedBy(const std::vector<std::string>& items, int value, Split split) {
    std::string prefix;
    long long last = 0;
    bool counting = !items.empty() && split(items.back(), prefix, last);
    // The number item 0 would have if the whole list counts. "COM1", "COM2", "COM3" give 3 - 2 =
    // 1, so value 5 becomes "COM6"; "Kein", "COM1", "COM2" give 2 - 2 = 0, so value 4 becomes
    // "COM4". For an empty list counting is already false and the offset goes unused.
    const long long offset = last - static_cast<long long>(items.size() - 1);
    // The last item set the pattern and is not tested again. Item 0 may have no number; from item
    // 1 on, an item that does not split, has another prefix or is out of step ends the counting. A
    // list of one item counts by itself: "Karte #0" gives "Karte #3" for value 3.
    for (std::size_t i = 0; counting && i + 1 < items.size(); ++i) {
        std::string p;
        long long number = 0;
        if (!split(items[i], p, number)) {
            counting = i == 0;
        } else {
            counting = p == prefix && number == offset + static_cast<long long>(i);
        }
    }
    // A sum below zero is no entry of such a numbering: value -3 with offset 1 would be -2, and
    // the caller gets an empty text in its place.
    if (counting && static_cast<long long>(value) + offset >= 0) return prefix + std::to_string(value + offset);
    return {};
}

// The entry for `value` by the items' own numbering, where they count up; empty where they do not.
std::string CountedEntryText(const std::vector<std::string>& items, int value) {
    // Items that end in their number ("Karte #0", "COM1").
    const auto trailing = [](const std::string& item, std::string& prefix, long long& number) {
        // Walks back over the digits at the end: for "COM12" it stops at 3, which leaves the
        // prefix "COM" and the number 12. An item of digits alone has an empty prefix and still
        // counts, so "1", "2", "3" offer "6" for value 5.
        std::size_t digits = item.size();
        while (digits > 0 && item[digits - 1] >= '0' && item[digits - 1] <= '9') --digits;
        const std::size_t length = item.size() - digits;
        // At most nine digits, so that std::stoll cannot run out of range and throw.
        if (length == 0 || length > 9) return false;
        prefix = item.substr(0, digits);
        number = std::stoll(item.substr(digits));
        return true;
    };
    // An empty text can stand for "does not count", because a counted entry always ends in a
    // number and is never empty.
    std::string text = CountedBy(items, value, trailing);
    if (!text.empty()) return text;
    // Items that go on after their number ("LPT 1 ($378)", "DEVICE 0: name"), after a prefix that
    // names them: the prefix and the number.
    const auto leading = [](const std::string& item, std::string& prefix, long long& number) {
        const std::size_t first = item.find_first_of("0123456789");
        // An item that begins with a digit has no prefix to name it and is refused here, unlike in
        // the trailing form. "LPT 1 ($378)" passes: the first digit is at 4, the prefix is "LPT "
        // and the digits after the bracket are not looked at.
        if (first == 0 || first == std::string::npos) return false;
        std::size_t end = first;
        while (end < item.size() && item[end] >= '0' && item[end] <= '9') ++end;
        if (end - first > 9) return false;
        prefix = item.substr(0, first);
        number = std::stoll(item.substr(first, end - first));
        return true;
    };
    return CountedBy(items, value, leading);
}
}  // namespace

std::string OutsideEntryText(const std::vector<std::string>& items, int value) {
    // Where the items do not count, the value stands behind a "#": 7 gives "#7".
    std::string text = CountedEntryText(items, value);
    return text.empty() ? "#" + std::to_string(value) : text;
}

namespace {
// The entry of a list row for a value outside its list: the items' own numbering where they count
// ("LPT 1 ($378)" .. "LPT 3 ($3BC)": value 5 is "LPT 6"), else what the row holds, its caption, and
// the value ("Modus #7"), never a bare number. A caption's bracketed suffix (what the row's value is
// sent as, or its range: "Funktion [wparam]") names no entry and is left out ("Funktion #60").
std::string RowOutsideEntryText(const std::vector<std::string>& items, int value, const std::string& caption) {
    std::string text = CountedEntryText(items, value);
    if (!text.empty()) return text;
    std::string kind = caption;
    // The last "[" opens the suffix. A caption that is nothing but its bracket is kept whole,
    // since cutting at position 0 would leave no name.
    if (!kind.empty() && kind.back() == ']') {
        const std::size_t open = kind.rfind('[');
        if (open != std::string::npos && open > 0) kind.erase(open);
        while (!kind.empty() && kind.back() == ' ') kind.pop_back();
    }
    return kind.empty() ? OutsideEntryText(items, value) : DeviceEntryText(kind, value);
}
}  // namespace

// While the outside entry is selected, itemIndex_ holds the stored value itself, which can be
// negative or far beyond the list; on the screen the entry stands after the list's own items. With
// 3 items and an outside value of 7, itemIndex_ is 7 and the shown position is 3.
int TComboPropEditor::ShownIndex() const {
    if (hasOutside_ && itemIndex_ == outsideValue_) return ListCount();
    return itemIndex_;
}
std::string TComboPropEditor::Text() const {
    const int shown = ShownIndex();
    return shown >= 0 ? items_[static_cast<std::size_t>(shown)] : std::string();
}
// A new list drops the outside entry and all item objects. A selected outside value goes to -1
// unless it happens to be a position in the new list, so SetOutsideEntry has to come after this
// call.
void TComboPropEditor::SetItems(const std::vector<std::string>& items) {
    items_ = items;
    objects_.assign(items_.size(), 0);
    hasOutside_ = false;
    if (itemIndex_ < 0 || itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
    StateChanged();
}
void TComboPropEditor::SetItemObject(int index, intptr_t object) {
    // objects_ runs parallel to items_, and a position outside it is ignored. Nothing on show
    // changes, so no change is reported.
    if (index < 0 || index >= static_cast<int>(objects_.size())) return;
    objects_[static_cast<std::size_t>(index)] = object;
}
void TComboPropEditor::SetItemIndex(int index) {
    // The outside value passes although it is no position in the list; any other index that is no
    // item becomes -1.
    if ((index < 0 || index >= ListCount()) && !(hasOutside_ && index == outsideValue_)) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    StateChanged();
}
void TComboPropEditor::SetOutsideEntry(int value, const std::string& text) {
    // A value that is one of the list's own positions needs no outside entry, and the call then
    // changes nothing, not even the selection.
    if (value >= 0 && value < ListCount()) return;
    // There is at most one outside entry and it is the last item: a second call rewrites it, so
    // the positions of the list's own items never shift.
    if (hasOutside_) {
        items_.back() = text;
    } else {
        items_.push_back(text);
        objects_.push_back(0);
    }
    hasOutside_ = true;
    outsideValue_ = value;
    itemIndex_ = value;
    StateChanged();
}
void TComboPropEditor::SetComboWidth(int width) {
    if (comboWidth_ == width) return;
    comboWidth_ = width;
    StateChanged();
}
void TComboPropEditor::UserSelect(int position) {
    chosen_ = true;
    // The position of the outside entry is turned back into the value it stands for. OnChange is
    // not called in this case.
    if (hasOutside_ && position == ListCount()) {
        SetItemIndex(outsideValue_);
        return;
    }
    SetItemIndex(position);
    // Called for a pick even when the same item was selected before, where SetItemIndex returns
    // without a report.
    if (OnChange) OnChange(*this);
}
// Selects from code as if the user had picked: with chosen_ set, TComboProp::WriteBack stores the
// index even when it equals the one the row was filled with, which SetItemIndex alone would not
// bring about.
void TComboPropEditor::Choose(int index) {
    chosen_ = true;
    SetItemIndex(index);
}

int TImageComboPropEditor::ShownIndex() const {
    if (hasOutside_ && itemIndex_ == outsideValue_) return ListCount();
    return itemIndex_;
}
void TImageComboPropEditor::SetItems(const std::vector<std::string>& items) {
    // As in the plain combo row, the outside entry goes with the old list and has to be set again
    // afterwards.
    items_ = items;
    hasOutside_ = false;
    if (itemIndex_ < 0 || itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
    StateChanged();
}
// The way back from ShownIndex: with 3 items and an outside value of 7, position 3 selects 7 and
// position 1 selects 1.
void TImageComboPropEditor::SelectShown(int position) {
    SetItemIndex(hasOutside_ && position == ListCount() ? outsideValue_ : position);
}
void TImageComboPropEditor::SetOutsideEntry(int value, const std::string& text) {
    if (value >= 0 && value < ListCount()) return;
    if (hasOutside_) {
        items_.back() = text;
    } else {
        items_.push_back(text);
    }
    hasOutside_ = true;
    outsideValue_ = value;
    itemIndex_ = value;
    StateChanged();
}
void TImageComboPropEditor::SetImages(const TKitBitmapList* images) {
    images_ = images;
    StateChanged();
}
void TImageComboPropEditor::SetItemIndex(int index) {
    // Only a list position or the outside value is kept; the -1 that others become is not written
    // back by TImageComboProp.
    if ((index < 0 || index >= ListCount()) && !(hasOutside_ && index == outsideValue_)) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    StateChanged();
}
void TImageComboPropEditor::SetComboWidth(int width) {
    if (comboWidth_ == width) return;
    comboWidth_ = width;
    StateChanged();
}
void TImageComboPropEditor::SetItemHeight(int height) {
    if (itemHeight_ == height) return;
    itemHeight_ = height;
    StateChanged();
}

void TEditComboPropEditor::SetItems(const std::vector<std::string>& items) {
    items_ = items;
    StateChanged();
}
void TEditComboPropEditor::SetText(const std::string& text) {
    if (text_ == text) return;
    text_ = text;
    StateChanged();
}
void TEditComboPropEditor::SetComboWidth(int width) {
    if (comboWidth_ == width) return;
    comboWidth_ = width;
    StateChanged();
}

void TCaptionPropEditor::SetFolded(bool on) {
    if (folded_ == on) return;
    folded_ = on;
    StateChanged();
}
// The heading's text is reported as if it were a control, so that FitRowWidths makes the page wide
// enough for it. The caption is read afresh on each call and so includes the dots of a folded
// section.
int TCaptionPropEditor::ControlsExtent() const {
    return QFontMetrics(TPropScrollbox::HeadingFont()).horizontalAdvance(FromCp1252(Prop().Caption()));
}

void TEditPropEditor::SetText(const QString& text) {
    // The maximum length limits typing only: a longer stored text stays as it is.
    const QString& t = text;
    // A row with a password character gets no link button, whatever its text looks like.
    const bool link = passwordChar_.isNull() && LinkButtonShown(t);
    // The link state is compared too, because it can change under an unchanged text:
    // LinkButtonShown asks the disk whether the text names a file.
    if (text_ == t && linkVisible_ == link) return;
    text_ = t;
    linkVisible_ = link;
    SetChangeBtnVisible(link);
    StateChanged();
}
void TEditPropEditor::SetPasswordChar(QChar c) {
    if (passwordChar_ == c) return;
    passwordChar_ = c;
    // Worked out again, since the character itself decides whether the button may show; going back
    // to a null character can bring the button back for the same text.
    const bool link = c.isNull() && LinkButtonShown(text_);
    linkVisible_ = link;
    SetChangeBtnVisible(link);
    StateChanged();
}
void TEditPropEditor::SetMaxLength(int length) {
    if (maxLength_ == length) return;
    maxLength_ = std::max(0, length);
    StateChanged();
}
void TEditPropEditor::SetEditWidth(int width) {
    if (editWidth_ == width) return;
    editWidth_ = width;
    StateChanged();
}
bool TEditPropEditor::LinkClick() const { return OpenLink(text_); }

void TMemoPropEditor::SetLines(const std::vector<std::string>& lines) {
    if (lines_ == lines) return;
    lines_ = lines;
    StateChanged();
}
void TMemoPropEditor::SetMemoSize(int width, int height) {
    if (memoWidth_ == width && memoHeight_ == height) return;
    memoWidth_ = width;
    memoHeight_ = height;
    StateChanged();
}

void TCheckPropEditor::SetChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    StateChanged();
}

void TFilePropEditor::SetText(const std::string& text) {
    // The maximum length limits typing only: a longer stored name stays as it is.
    if (text_ == text) return;
    text_ = text;
    StateChanged();
}
void TFilePropEditor::SetFilter(const std::string& filter) {
    filter_ = filter;
    StateChanged();
}
void TFilePropEditor::SetDefaultExt(const std::string& ext) {
    defaultExt_ = ext;
    StateChanged();
}
void TFilePropEditor::SetMaxLength(int length) {
    maxLength_ = std::max(0, length);
    StateChanged();
}
void TFilePropEditor::SetEditWidth(int width) {
    editWidth_ = width;
    StateChanged();
}

namespace {
// The spin rows whose value changed since the row was filled: typed, stepped, or moved by a new
// bound. A row leaves the set when it writes back or its page is cleared, and a row made where an
// earlier one was starts unchanged.
std::unordered_set<const TSpinPropEditor*>& ChangedSpinRows() {
    static std::unordered_set<const TSpinPropEditor*> rows;
    return rows;
}
}  // namespace

void TSpinPropEditor::SetMinValue(int value) {
    if (min_ == value) return;
    min_ = value;
    // The bound just set wins and pushes the other along, which keeps min_ <= max_, as std::clamp
    // requires. With 0 to 100 and a value of 50, a new minimum of 150 makes all three 150.
    if (max_ < min_) max_ = min_;
    // Goes through SetValue, so a value moved by the new bound is marked as changed and reaches
    // OnChange like a typed one.
    SetValue(std::clamp(value_, min_, max_));
    StateChanged();
}
void TSpinPropEditor::SetMaxValue(int value) {
    if (max_ == value) return;
    max_ = value;
    if (min_ > max_) min_ = max_;
    SetValue(std::clamp(value_, min_, max_));
    StateChanged();
}
void TSpinPropEditor::SetValue(int value) {
    // Clamped before the comparison: at a maximum of 100, setting 120 while the value is 100 is no
    // change, marks nothing and calls nobody.
    value = std::clamp(value, min_, max_);
    if (value_ == value) return;
    value_ = value;
    // The mark is what TSpinProp::WriteBack goes by; without it the bound variable keeps its
    // value.
    ChangedSpinRows().insert(this);
    StateChanged();
    if (OnChange) OnChange(*this);
}
void TSpinPropEditor::SetSpinWidth(int width) {
    if (spinWidth_ == width) return;
    spinWidth_ = width;
    StateChanged();
}

void TRangePropEditor::SetLow(const std::string& text) {
    if (low_ == text) return;
    low_ = text;
    StateChanged();
}
void TRangePropEditor::SetHigh(const std::string& text) {
    if (high_ == text) return;
    high_ = text;
    StateChanged();
}

void TDayTimePropEditor::SetHour(int h) {
    // Values beyond the range stop at the nearest end and do not wrap: hour 24 becomes 23, not 0.
    h = std::clamp(h, 0, 23);
    if (hour_ == h) return;
    hour_ = h;
    StateChanged();
}
void TDayTimePropEditor::SetMinute(int m) {
    m = std::clamp(m, 0, 59);
    if (minute_ == m) return;
    minute_ = m;
    StateChanged();
}
void TDayTimePropEditor::SetSecond(int s) {
    s = std::clamp(s, 0, 59);
    if (second_ == s) return;
    second_ = s;
    StateChanged();
}

int TLabelPropEditor::LabelWidth() const {
    const int text = QFontMetrics(TPropScrollbox::CaptionFont()).horizontalAdvance(FromCp1252(label_));
    // Two pixels more than the text, but at least 64: a text of 70 gives 72, a text of 30 gives
    // 64.
    return std::max(64, text + 2);
}

void TLabelPropEditor::SetLabelText(const std::string& text) {
    if (label_ == text) return;
    label_ = text;
    StateChanged();
}

// ================================================================================ value holders

void TProp::SetCaption(const std::string& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    // The editor reads its caption from this holder, so its listener has to hear of the change. A
    // row may have no editor yet, hence the first test.
    if (editor_ && editor_->OnStateChanged) editor_->OnStateChanged();
}

// ---- colour

TColorProp::TColorProp(TPropScrollbox& box, const std::string& caption, int* value, uint32_t* uvalue)
    : TProp(box, caption), value_(value), uvalue_(uvalue) {
    auto editor = std::make_unique<TColorPropEditor>(*this);
    // One of the two pointers has to be set: uvalue_ is read whenever value_ is null. The
    // AddColorRow overloads pass one each.
    editor->SetColor(value_ ? *value_ : static_cast<int>(*uvalue_));
    SetEditor(std::move(editor));
}

void TColorProp::Edit() {
    const auto& pick = PropServices().PickColor;
    // The picked colour goes to the editor only; the bound variable gets it in WriteBack, so a
    // cancelled dialog leaves it alone. The picker is given the colour on show, which may already
    // be an unsaved pick.
    if (pick) ColorEditor().SetColor(pick(ColorEditor().Color()));
}

void TColorProp::WriteBack() {
    if (value_) *value_ = ColorEditor().Color();
    if (uvalue_) *uvalue_ = static_cast<uint32_t>(ColorEditor().Color());
}

// ---- font name and style

namespace {
// The size of a font in points (a font sized in pixels is converted at 96 pixels per inch).
int FontPointSize(const QFont& font) {
    // QFont gives -1 for the unit it is not sized in, so one of the two tests applies. 16 pixels
    // are 16 * 72 / 96 = 12 points.
    if (font.pointSize() > 0) return font.pointSize();
    if (font.pixelSize() > 0) return static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
    return -1;
}
}  // namespace

TFontNameProp::TFontNameProp(TPropScrollbox& box, const std::string& caption, QFont& font)
    : TProp(box, caption), font_(font) {
    SetEditor(std::make_unique<TFontNamePropEditor>(*this));
}

void TFontNameProp::Show() {
    // Filled through ShowRows when the dialog opens and not in the constructor, so the row shows
    // the font as it is at that moment.
    FontEditor().SetFontName(font_.family());
    FontEditor().SetFontSize(FontPointSize(font_));
}

void TFontNameProp::WriteBack() {
    // A row whose lists show no name or no readable size leaves that part of the font alone, and
    // so does a row that still shows the font's own name or size.
    const QString& name = FontEditor().FontName();
    if (!name.isEmpty() && name != font_.family()) font_.setFamily(name);
    const int size = FontEditor().FontSize();
    // The size must be skipped when unchanged, because whole points do not bring every pixel size
    // back: 14 pixels show as 11 points (10.5 rounded), and 11 points would be written as 15
    // pixels (14.67 rounded).
    if (size < 1 || size > 999 || size == FontPointSize(font_)) return;
    // A font sized in pixels stays sized in pixels (at 96 pixels per inch).
    if (font_.pixelSize() > 0) {
        font_.setPixelSize(static_cast<int>(std::lround(size * 96.0 / 72.0)));
    } else {
        font_.setPointSize(size);
    }
}

TFontStyleProp::TFontStyleProp(TPropScrollbox& box, const std::string& caption, QFont& font)
    : TProp(box, caption), font_(font) {
    auto editor = std::make_unique<TFontStylePropEditor>(*this);
    editor->SetDown(TFontStylePropEditor::fsBold, font.bold());
    editor->SetDown(TFontStylePropEditor::fsItalic, font.italic());
    editor->SetDown(TFontStylePropEditor::fsStrikeOut, font.strikeOut());
    editor->SetDown(TFontStylePropEditor::fsUnderline, font.underline());
    SetEditor(std::move(editor));
}

void TFontStyleProp::WriteBack() {
    font_.setBold(StyleEditor().Down(TFontStylePropEditor::fsBold));
    font_.setItalic(StyleEditor().Down(TFontStylePropEditor::fsItalic));
    font_.setStrikeOut(StyleEditor().Down(TFontStylePropEditor::fsStrikeOut));
    font_.setUnderline(StyleEditor().Down(TFontStylePropEditor::fsUnderline));
}

// ---- hotkey

std::vector<std::string> HotkeyRowKeyNames() {
    // The order is fixed by the two conversions below: 0 is no key, 1 to 10 are the digits, 11 to
    // 36 the letters and 37 the space key. An entry added or moved here has to be followed there.
    std::vector<std::string> names;
    names.push_back(Translate("Kein"));
    for (char c = '0'; c <= '9'; ++c) names.push_back(std::string(" < ") + c + " >");
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(" < ") + c + " >");
    names.push_back("<SPC>");
    return names;
}

// Undoes HotkeyRowKeyToIndex for the listed keys: 'C' is index 13, and 'A' + 13 - 11 is 'C' again.
// Index 0, -1 or anything beyond 37 gives 0, no key.
int HotkeyRowIndexToKey(int index) {
    if (index >= 1 && index <= 10) return '0' + index - 1;
    if (index >= 11 && index <= 36) return 'A' + index - 11;
    if (index == 37) return ' ';
    return 0;
}

// A key that is not in the list gives 0 and so shows as no key; it does not give -1, which would
// leave the list without a selection.
int HotkeyRowKeyToIndex(int key) {
    if (key >= '0' && key <= '9') return key - '0' + 1;
    if (key >= 'A' && key <= 'Z') return key - 'A' + 11;
    if (key == ' ') return 37;
    return 0;
}

namespace {
constexpr int kShift = 0x01, kAlt = 0x02, kCtrl = 0x04;
}

THotkeyProp::THotkeyProp(TPropScrollbox& box, const std::string& caption, THotkeyBinding binding,
                         const std::vector<std::string>* actions)
    : TProp(box, caption), binding_(std::move(binding)), actions_(actions) {
    auto editor = std::make_unique<THotkeyPropEditor>(*this);
    const int shift = binding_.getShift();
    editor->SetCtrl(shift & kCtrl);
    editor->SetAlt(shift & kAlt);
    editor->SetShift(shift & kShift);
    editor->SetActionsVisible(actions_ != nullptr);
    SetEditor(std::move(editor));
}

void THotkeyProp::Show() {
    THotkeyPropEditor& e = HotkeyEditor();
    // The names come before the index, as the actions do below: SetKeyIndex and SetActionIndex
    // turn an index into -1 while their list is still empty.
    e.SetKeyNames(HotkeyRowKeyNames());
    e.SetKeyIndex(HotkeyRowKeyToIndex(binding_.getKey()));
    if (actions_) {
        e.SetActions(*actions_);
        e.SetActionIndex(binding_.getAction());
    }
}

void THotkeyProp::WriteBack() {
    const THotkeyPropEditor& e = HotkeyEditor();
    // A stored key the key list does not offer (an F key) shows as "Kein", and an action beyond
    // the action list as none: left so, they stay as stored.
    if (!e.ActionsVisible()) {
        // A row made without an action list stores -1, whatever action the binding held.
        binding_.setAction(-1);
    } else if (e.ActionIndex() >= 0) {
        binding_.setAction(e.ActionIndex());
    }
    // Both sides are list positions, so a stored key outside the list compares as 0 with an
    // untouched 0 and is not overwritten.
    if (e.KeyIndex() != HotkeyRowKeyToIndex(binding_.getKey())) binding_.setKey(HotkeyRowIndexToKey(e.KeyIndex()));
    // Clears just the three bits the row shows, so that other bits in the stored value survive.
    int shift = binding_.getShift() & ~(kShift | kAlt | kCtrl);
    if (e.Ctrl()) shift |= kCtrl;
    if (e.Alt()) shift |= kAlt;
    if (e.Shift()) shift |= kShift;
    binding_.setShift(shift);
}

// ---- lists

namespace {
// A list value that is neither an item nor -1 (none): a stored value the list does not offer.
bool OutsideTheList(int value, std::size_t count) {
    // -1 is inside by definition. With 3 items, -2 and 3 are outside while 0 to 2 are not. The
    // sign is tested before the cast, which would make a negative value huge.
    return value < -1 || (value >= 0 && static_cast<std::size_t>(value) >= count);
}
}  // namespace

// Fills the row without an entry for a value beyond the list, which then shows as nothing
// selected. The public constructor and TDeviceProp build on this one and add an outside entry with
// a text of their own.
TComboProp::TComboProp(TPropScrollbox& box, const std::string& caption, int& index,
                       const std::vector<std::string>& items, int width, TNoOutsideEntry)
    : TProp(box, caption), index_(index) {
    auto editor = std::make_unique<TComboPropEditor>(*this);
    editor->SetItems(items);
    // After the items, because the index is checked against them; before them it would become -1.
    editor->SetItemIndex(index);
    editor->SetComboWidth(width);
    // The index the editor kept, not the one it was given, so that WriteBack compares like with
    // like.
    filled_ = editor->ItemIndex();
    SetEditor(std::move(editor));
}

TComboProp::TComboProp(TPropScrollbox& box, const std::string& caption, int& index,
                       const std::vector<std::string>& items, int width)
    : TComboProp(box, caption, index, items, width, TNoOutsideEntry{}) {
    if (OutsideTheList(index, items.size())) {
        ComboEditor().SetOutsideEntry(index, RowOutsideEntryText(items, index, caption));
    }
    // Taken again because the outside entry has moved the editor's index from -1 to the stored
    // value; with the old number an untouched row would look changed.
    filled_ = ComboEditor().ItemIndex();
}

void TComboProp::WriteBack() {
    // Left as it was filled: the stored value stays. The outside entry gives the stored value
    // itself.
    const TComboPropEditor& editor = ComboEditor();
    const int index = editor.ItemIndex();
    // With 3 items and a stored 7 the row is filled with 7 and left alone returns here. Picking
    // item 1 stores 1, and picking the outside entry again stores 7.
    if (!editor.Chosen() && index == filled_) return;
    index_ = index;
}

TDeviceProp::TDeviceProp(TPropScrollbox& box, const std::string& caption, int& choice, int shown,
                         const std::vector<std::string>& items, int width, const std::string& kind,
                         const std::string& absentText)
    : TComboProp(box, caption, choice, items, width, TNoOutsideEntry{}) {
    // The base has filled the row from choice; from here on it displays shown, while choice stays
    // the variable that is written. A number past the end of the list, or kAbsent, has no entry
    // and gets one of its own.
    if (shown == kAbsent || (shown >= 0 && static_cast<std::size_t>(shown) >= items.size())) {
        // The list's own numbering where its entries count up under the kind's name (not a
        // name of a device the system lists), else the kind and the number.
        std::string text = absentText;
        if (text.empty() && shown >= 0 && !kind.empty()) {
            std::string counted = CountedEntryText(items, shown);
            // The numbering counts only if its text begins with the kind: "COM1", "COM2" with the
            // kind "COM" give "COM6" for 5, while a list under another prefix gives "COM #5".
            if (counted.rfind(kind, 0) == 0) text = std::move(counted);
        }
        // A kAbsent without a text of its own shows the kind alone, as there is no number to add.
        if (text.empty()) text = shown >= 0 ? DeviceEntryText(kind, shown) : kind;
        ComboEditor().SetOutsideEntry(shown, text);
    } else {
        // A number below zero stands for none, as the first entry does.
        ComboEditor().SetItemIndex(shown >= 0 ? shown : 0);
    }
}

std::string DeviceEntryText(const std::string& kind, int number) { return kind + " #" + std::to_string(number); }

void TDeviceProp::WriteBack() {
    // The comparison in the base does not fit here: filled_ comes from choice while the row
    // displays shown, so a row nobody touched could look changed. Only a pick, or Choose, lets the
    // value through.
    if (ComboEditor().Chosen()) TComboProp::WriteBack();
}

TImageComboProp::TImageComboProp(TPropScrollbox& box, const std::string& caption, int& index,
                                 const std::vector<std::string>& items, int width, const TKitBitmapList* images)
    : TProp(box, caption), index_(index) {
    auto editor = std::make_unique<TImageComboPropEditor>(*this);
    // The row's height follows the bitmaps: 24 high gives a row of 32, and without a list, or with
    // a list of no height, 16 gives 24.
    const int imageHeight = images && images->Height() > 0 ? images->Height() : 16;
    editor->SetItemHeight(imageHeight);
    editor->SetHeight(imageHeight + 8);
    editor->SetImages(images);
    editor->SetItems(items);
    editor->SetItemIndex(index);
    // Has to follow SetItems, which would drop the entry again.
    if (OutsideTheList(index, items.size())) editor->SetOutsideEntry(index, RowOutsideEntryText(items, index, caption));
    editor->SetComboWidth(width);
    filled_ = editor->ItemIndex();
    SetEditor(std::move(editor));
}

void TImageComboProp::WriteBack() {
    // Left as it was filled, or nothing shown (the user cannot clear the row): the stored value
    // stays.
    const int index = ImageComboEditor().ItemIndex();
    if (index != filled_ && index >= 0) index_ = index;
}

TEditComboProp::TEditComboProp(TPropScrollbox& box, const std::string& caption, std::string& text,
                               const std::vector<std::string>& items, int width)
    : TProp(box, caption), text_(text) {
    auto editor = std::make_unique<TEditComboPropEditor>(*this);
    editor->SetItems(items);
    editor->SetText(text);
    editor->SetComboWidth(width);
    SetEditor(std::move(editor));
}

void TEditComboProp::WriteBack() { text_ = EditComboEditor().Text(); }

TCaptionProp::TCaptionProp(TPropScrollbox& box, const std::string& caption) : TProp(box, caption) {
    auto editor = std::make_unique<TCaptionPropEditor>(*this);
    editor->SetHeight(TPropEditor::kHeadingHeight);
    SetEditor(std::move(editor));
}

// ---- texts

TEditProp::TEditProp(TPropScrollbox& box, const std::string& caption, std::string& text, int maxLength, int width)
    : TProp(box, caption), text_(text) {
    auto editor = std::make_unique<TEditPropEditor>(*this);
    editor->SetEditWidth(width);
    editor->SetMaxLength(maxLength);
    editor->SetText(FromCp1252(text));
    SetEditor(std::move(editor));
}

// Turns the editor's Unicode text back into code page 1252, in which the bound text is kept; the
// constructor converts the other way.
void TEditProp::WriteBack() { text_ = ToCp1252(EditEditor().Text()); }

TMemoProp::TMemoProp(TPropScrollbox& box, const std::string& caption, std::vector<std::string>& lines, int width,
                     int height)
    : TProp(box, caption), lines_(lines) {
    auto editor = std::make_unique<TMemoPropEditor>(*this);
    editor->SetLines(lines);
    editor->SetMemoSize(width, height);
    // The row is 5 higher than the memo in it: a memo of 60 makes a row of 65. The height must be
    // set before Append adds it to the page's total.
    editor->SetHeight(height + 5);
    SetEditor(std::move(editor));
}

void TMemoProp::WriteBack() { lines_ = MemoEditor().Lines(); }

TCheckProp::TCheckProp(TPropScrollbox& box, const std::string& caption, bool& value)
    : TProp(box, caption), value_(value) {
    auto editor = std::make_unique<TCheckPropEditor>(*this);
    editor->SetChecked(value);
    SetEditor(std::move(editor));
}

void TCheckProp::WriteBack() { value_ = CheckEditor().Checked(); }

TFileProp::TFileProp(TPropScrollbox& box, const std::string& caption, std::string& fileName, int maxLength,
                     int width, const std::string& filter, const std::string& defaultExt, bool save)
    : TProp(box, caption), fileName_(fileName) {
    auto editor = std::make_unique<TFilePropEditor>(*this, save);
    editor->SetDefaultExt(defaultExt);
    editor->SetFilter(filter);
    editor->SetText(fileName);
    editor->SetEditWidth(width);
    editor->SetMaxLength(maxLength);
    SetEditor(std::move(editor));
}

void TFileProp::WriteBack() { fileName_ = FileEditor().Text(); }

TSpinProp::TSpinProp(TPropScrollbox& box, const std::string& caption, int& value, int minimum, int maximum,
                     int width)
    : TProp(box, caption), value_(value) {
    auto editor = std::make_unique<TSpinPropEditor>(*this);
    // The bounds go in before the value, since SetValue clamps to the bounds in force at that
    // moment.
    editor->SetMinValue(minimum);
    editor->SetMaxValue(maximum);
    editor->SetSpinWidth(width);
    editor->SetValue(value);
    // Filling the row can mark it as changed, so the mark is taken off last. A stored 500 in a row
    // of 0 to 100 shows 100, and without this line WriteBack would replace the 500.
    ChangedSpinRows().erase(editor.get());
    SetEditor(std::move(editor));
}

void TSpinProp::WriteBack() {
    // A bound value beyond the row's bounds shows as the nearest bound and stays as it is unless
    // the row's value changes: what the user enters is taken within the bounds.
    if (ChangedSpinRows().erase(&SpinEditor()) > 0) value_ = SpinEditor().Value();
}

TRangeProp::TRangeProp(TPropScrollbox& box, const std::string& caption, std::string& low, std::string& high)
    : TProp(box, caption), low_(low), high_(high) {
    auto editor = std::make_unique<TRangePropEditor>(*this);
    editor->SetLow(low);
    editor->SetHigh(high);
    SetEditor(std::move(editor));
}

void TRangeProp::WriteBack() {
    low_ = RangeEditor().Low();
    high_ = RangeEditor().High();
}

TDayTimeProp::TDayTimeProp(TPropScrollbox& box, const std::string& caption, double& dateTime)
    : TProp(box, caption), value_(dateTime) {
    auto editor = std::make_unique<TDayTimePropEditor>(*this);
    // The time part of the value, to the millisecond; a value that is not a number reads 00:00:00.
    double fraction = std::isfinite(dateTime) ? std::fabs(dateTime - std::trunc(dateTime)) : 0.0;
    // 0.75 of a day is 64800000 ms and reads 18:00:00. The sign and the whole days are gone by
    // now, so -1.25 reads 06:00:00.
    long long ms = std::llround(fraction * 86400000.0);
    // A fraction just below 1 can round up to 86400000, which would be hour 24; held at one
    // millisecond less it reads 23:59:59.
    ms = std::clamp(ms, 0LL, 86399999LL);
    editor->SetHour(static_cast<int>(ms / 3600000));
    editor->SetMinute(static_cast<int>(ms / 60000 % 60));
    editor->SetSecond(static_cast<int>(ms / 1000 % 60));
    SetEditor(std::move(editor));
}

void TDayTimeProp::WriteBack() {
    const TDayTimePropEditor& e = DayTimeEditor();
    // Seconds of the day over 86400: 18:00:00 gives 64800 / 86400 = 0.75. The result lies from 0
    // up to but not including 1 and carries no whole days.
    value_ = (e.Hour() * 3600.0 + e.Minute() * 60.0 + e.Second()) / 86400.0;
}

// ---- rows that write when their own dialog is confirmed

namespace {
enum TFormatKind { fkNone, fkFixed, fkFloat, fkHex, fkBin, fkExp, fkUnformatted };
// The kind the number-format dialog shows for the flags (tested in its order).
TFormatKind DialogKind(uint8_t flags) {
    // When several bits are set the first test that fits decides: 0x05 is fixed, not float.
    if (flags & 0x01) return fkFixed;
    if (flags & 0x04) return fkFloat;
    if (flags & 0x20) return fkHex;
    if (flags & 0x10) return fkBin;
    if (flags & 0x08) return fkExp;
    if (flags & 0x40) return fkUnformatted;
    return fkNone;
}
}  // namespace

TFormatDlgValues FormatDlgValuesFrom(const TFormat& format, bool allChannelsVisible) {
    TFormatDlgValues v;
    v.Flags = format.Flags;
    // Digits goes to VK for the fixed kind and to Stellen for the float, hex, binary and exponent
    // kinds. For the remaining kinds the number fields keep what TFormatDlgValues starts with.
    switch (DialogKind(format.Flags)) {
        case fkFixed:
            v.VK = format.Digits;
            v.NK = format.Decimals;
            break;
        case fkFloat:
        case fkHex:
        case fkBin:
        case fkExp: v.Stellen = format.Digits; break;
        default: break;
    }
    v.Prefix = format.Prefix;
    v.Suffix = format.Suffix;
    v.PlusSign = format.PlusSign;
    v.AllChannelsVisible = allChannelsVisible;
    v.AllChannels = false;
    return v;
}

void ApplyFormatDlgValues(const TFormatDlgValues& values, TFormat& format) {
    format.Flags = values.Flags;
    // Goes by the kind chosen in the dialog, not by the one the format had. Numbers the new kind
    // does not use stay in the format: a change from fixed to hex replaces Digits and leaves
    // Decimals.
    switch (DialogKind(values.Flags)) {
        case fkFixed:
            format.Digits = values.VK;
            format.Decimals = values.NK;
            break;
        case fkFloat:
        case fkHex:
        case fkBin:
        case fkExp: format.Digits = values.Stellen; break;
        default: break;  // unformatted: neither
    }
    format.Suffix = values.Suffix;
    format.Prefix = values.Prefix;
    format.PlusSign = values.PlusSign;
}

TFormatProp::TFormatProp(TPropScrollbox& box, const std::string& caption, TFormat& format)
    : TProp(box, caption), format_(format) {
    auto editor = std::make_unique<TFormatPropEditor>(*this);
    editor->SetChangeBtnVisible(true);
    // FormatKindName works on a label that is already filled, so "Format" is what shows if it puts
    // nothing in its place.
    std::string label = "Format";
    FormatKindName(format.Flags, label);
    editor->SetLabelText(label);
    SetEditor(std::move(editor));
}

void TFormatProp::Edit() {
    const auto& dialog = PropServices().EditFormat;
    if (!dialog) return;
    // The dialog works on a copy, so a cancel leaves the format untouched. The choice of all
    // channels is offered only where OnApplyToAll is set to carry it out.
    TFormatDlgValues values = FormatDlgValuesFrom(format_, static_cast<bool>(OnApplyToAll));
    if (!dialog(FromCp1252(Caption()), values)) return;
    // Written at once, not in WriteBack: cancelling the property dialog afterwards does not take
    // it back.
    ApplyFormatDlgValues(values, format_);
    std::string label = FormatEditor().LabelText();
    FormatKindName(format_.Flags, label);
    FormatEditor().SetLabelText(label);
    // After the format has been updated, because the handler is given that format to pass on.
    if (values.AllChannels && OnApplyToAll) OnApplyToAll(format_);
    if (OnChange) OnChange(*this);
}

TSyncProp::TSyncProp(TPropScrollbox& box, const std::string& caption, std::string& text)
    : TProp(box, caption), text_(text) {
    auto editor = std::make_unique<TSyncPropEditor>(*this);
    editor->SetChangeBtnVisible(true);
    editor->SetLabelText(text);
    SetEditor(std::move(editor));
}

void TSyncProp::Edit() {
    const auto& dialog = PropServices().EditSync;
    if (!dialog) return;
    // A copy, so that a cancelled dialog cannot leave a half-edited text behind. Once confirmed it
    // is stored at once, whatever becomes of the property dialog.
    std::string text = text_;
    if (!dialog(FromCp1252(Caption()), text)) return;
    text_ = text;
    SyncEditor().SetLabelText(text);
}

TDialogProp::TDialogProp(TPropScrollbox& box, const std::string& caption, int& value, TPropForm* form)
    : TProp(box, caption), Form(form), value_(value) {
    auto editor = std::make_unique<TDialogPropEditor>(*this);
    editor->SetChangeBtnVisible(true);
    editor->SetLabelText(Translate("Bearbeiten"));
    SetEditor(std::move(editor));
}

void TDialogProp::Edit() {
    // The handler before showing runs with the form's caption already set. The bound value takes
    // the result of ShowModal whatever it is, and the handler after showing runs even for a row
    // without a form.
    if (Form) {
        Form->SetFormCaption(FromCp1252(Caption()));
        if (OnBeforeShow) OnBeforeShow(*this);
        value_ = Form->ShowModal();
    }
    if (OnAfterShow) OnAfterShow(*this);
}

TFrameProp::TFrameProp(TPropScrollbox& box, const std::string& caption, std::string& prefix, std::string& suffix)
    : TProp(box, caption), prefix_(prefix), suffix_(suffix) {
    auto editor = std::make_unique<TSyncPropEditor>(*this);
    editor->SetChangeBtnVisible(true);
    editor->SetLabelText(prefix + " // " + suffix);
    SetEditor(std::move(editor));
}

void TFrameProp::Edit() {
    const auto& dialog = PropServices().EditFrame;
    if (!dialog) return;
    // Both texts are edited as copies and stored together, so the pair is never half replaced.
    std::string prefix = prefix_, suffix = suffix_;
    if (!dialog(FromCp1252(Caption()), prefix, suffix)) return;
    prefix_ = prefix;
    suffix_ = suffix;
    FrameEditor().SetLabelText(prefix + " // " + suffix);
}

// ================================================================================ the page

TPropScrollbox::TPropScrollbox() = default;
TPropScrollbox::~TPropScrollbox() = default;

QFont TPropScrollbox::CaptionFont() {
    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    // Sized in pixels, so the size does not follow the screen's resolution. AlignCaptions and
    // TLabelPropEditor measure with this font, and text drawn in another would not fit the widths
    // they work out.
    font.setPixelSize(11);
    return font;
}

QFont TPropScrollbox::HeadingFont() {
    QFont font = CaptionFont();
    font.setBold(true);
    return font;
}

template <class T>
T* TPropScrollbox::Append(std::unique_ptr<T> row) {
    T* raw = row.get();
    // The row must already have its editor, which the row constructors set. Its height has to be
    // final too, because it is added to the page's total below.
    TPropEditor& e = raw->Editor();
    e.SetTop(totalHeight_);
    e.SetWidth(ClientWidth);
    totalHeight_ += e.Height();
    // rows_ holds plain pointers in display order and owned_ keeps the rows alive. Both grow here
    // and are emptied together in Clear.
    rows_.push_back(raw);
    owned_.push_back(std::move(row));
    // Told last, when the row has its position and belongs to the page.
    if (OnRowAdded) OnRowAdded(*raw);
    return raw;
}

TProp* TPropScrollbox::AddRow(std::unique_ptr<TProp> row) { return Append(std::move(row)); }

TColorProp* TPropScrollbox::AddColorRow(const std::string& caption, int& colour) {
    return Append(std::make_unique<TColorProp>(*this, caption, &colour, nullptr));
}

TColorProp* TPropScrollbox::AddColorRow(const std::string& caption, uint32_t& colour) {
    return Append(std::make_unique<TColorProp>(*this, caption, nullptr, &colour));
}

TFontNamePropEditor* TPropScrollbox::AddFontNameRow(const std::string& caption, QFont& font) {
    // The editor belongs to its row and the row to the page, so the pointer returned is good only
    // until Clear, which also runs when ShowModal ends.
    return &Append(std::make_unique<TFontNameProp>(*this, caption, font))->FontEditor();
}

TFontStylePropEditor* TPropScrollbox::AddFontStyleRow(const std::string& caption, QFont& font) {
    return &Append(std::make_unique<TFontStyleProp>(*this, caption, font))->StyleEditor();
}

THotkeyProp* TPropScrollbox::AddHotkeyRowBound(const std::string& caption, THotkeyBinding binding,
                                               const std::vector<std::string>* actions) {
    return Append(std::make_unique<THotkeyProp>(*this, caption, std::move(binding), actions));
}

TComboPropEditor* TPropScrollbox::AddComboRow(const std::string& caption, int& index,
                                              const std::vector<std::string>& items, int width) {
    return &Append(std::make_unique<TComboProp>(*this, caption, index, items, width))->ComboEditor();
}

TComboPropEditor* TPropScrollbox::AddDeviceRow(const std::string& caption, int& choice, int shown,
                                               const std::vector<std::string>& items, int width,
                                               const std::string& kind, const std::string& absentText) {
    return &Append(std::make_unique<TDeviceProp>(*this, caption, choice, shown, items, width, kind, absentText))
                ->ComboEditor();
}

TImageComboProp* TPropScrollbox::AddImageComboRow(const std::string& caption, int& index,
                                                  const std::vector<std::string>& items, int width,
                                                  const TKitBitmapList* images) {
    return Append(std::make_unique<TImageComboProp>(*this, caption, index, items, width, images));
}

TEditComboProp* TPropScrollbox::AddEditComboRow(const std::string& caption, std::string& text,
                                                const std::vector<std::string>& items, int width) {
    return Append(std::make_unique<TEditComboProp>(*this, caption, text, items, width));
}

TCaptionProp* TPropScrollbox::AddCaptionRow(const std::string& caption) {
    return Append(std::make_unique<TCaptionProp>(*this, caption));
}

TEditProp* TPropScrollbox::AddEditRow(const std::string& caption, std::string& text, int maxLength, int width) {
    return Append(std::make_unique<TEditProp>(*this, caption, text, maxLength, width));
}

TMemoPropEditor* TPropScrollbox::AddMemoRow(const std::string& caption, std::vector<std::string>& lines, int width,
                                            int height) {
    return &Append(std::make_unique<TMemoProp>(*this, caption, lines, width, height))->MemoEditor();
}

TCheckProp* TPropScrollbox::AddCheckRow(const std::string& caption, bool& value) {
    return Append(std::make_unique<TCheckProp>(*this, caption, value));
}

TFileProp* TPropScrollbox::AddFileRow(const std::string& caption, std::string& fileName, int maxLength, int width,
                                      const std::string& filter, const std::string& defaultExt) {
    return Append(std::make_unique<TFileProp>(*this, caption, fileName, maxLength, width, filter, defaultExt));
}

TSaveFileProp* TPropScrollbox::AddSaveFileRow(const std::string& caption, std::string& fileName, int maxLength,
                                              int width, const std::string& filter, const std::string& defaultExt) {
    return Append(std::make_unique<TSaveFileProp>(*this, caption, fileName, maxLength, width, filter, defaultExt));
}

TSpinPropEditor* TPropScrollbox::AddSpinRow(const std::string& caption, int& value, int minimum, int maximum,
                                            int width) {
    return &Append(std::make_unique<TSpinProp>(*this, caption, value, minimum, maximum, width))->SpinEditor();
}

TRangeProp* TPropScrollbox::AddRangeRow(const std::string& caption, std::string& low, std::string& high) {
    return Append(std::make_unique<TRangeProp>(*this, caption, low, high));
}

TDayTimeProp* TPropScrollbox::AddDayTimeRow(const std::string& caption, double& dateTime) {
    return Append(std::make_unique<TDayTimeProp>(*this, caption, dateTime));
}

TFormatProp* TPropScrollbox::AddFormatRow(const std::string& caption, TFormat& format) {
    return Append(std::make_unique<TFormatProp>(*this, caption, format));
}

TSyncProp* TPropScrollbox::AddSyncRow(const std::string& caption, std::string& text) {
    return Append(std::make_unique<TSyncProp>(*this, caption, text));
}

TDialogProp* TPropScrollbox::AddDialogRow(const std::string& caption, int& value, TPropForm* form) {
    return Append(std::make_unique<TDialogProp>(*this, caption, value, form));
}

TFrameProp* TPropScrollbox::AddFrameRow(const std::string& caption, std::string& prefix, std::string& suffix) {
    return Append(std::make_unique<TFrameProp>(*this, caption, prefix, suffix));
}

void TPropScrollbox::RestackRows() {
    // A hidden row gets a top but takes no room, so the next visible row starts at the same place.
    // Three rows of 20 with the middle one hidden get the tops 0, 20 and 20, and the total is 40.
    totalHeight_ = 0;
    for (TProp* row : rows_) {
        TPropEditor& e = row->Editor();
        e.SetTop(totalHeight_);
        if (e.Visible()) totalHeight_ += e.Height();
    }
}

void TPropScrollbox::AlignCaptions() {
    const QFontMetrics metrics(CaptionFont());
    int widest = 0;
    for (TProp* row : rows_) widest = std::max(widest, metrics.horizontalAdvance(FromCp1252(row->Caption())));
    // One column for the whole page, so the controls line up: the widest caption plus 10, but at
    // least 100. A widest caption of 130 gives 140, one of 60 gives 100.
    const int column = std::max(widest + 10, 100);
    for (TProp* row : rows_) row->Editor().SetNameWidth(column);
}

// Builds on the name widths and therefore has to run after AlignCaptions.
void TPropScrollbox::FitRowWidths() {
    int extent = 0;
    for (TProp* row : rows_) extent = std::max(extent, row->Editor().ControlsExtent());
    const int widest = std::max(extent + 4, 100);
    for (TProp* row : rows_) {
        TPropEditor& e = row->Editor();
        // On a narrow page the spare width goes to the name column, not to the controls, so that
        // the row comes out at exactly kMinWidth.
        if (e.NameWidth() + widest < TPropEditor::kMinWidth) e.SetNameWidth(TPropEditor::kMinWidth - widest);
        e.SetWidth(e.NameWidth() + widest);
    }
}

void TPropScrollbox::ToggleSection(const TPropEditor* sender) {
    // Finds the heading whose editor sent the click; if none matches, i ends at the row count and
    // only the layout below is redone.
    std::size_t i = 0;
    while (i < rows_.size() && !(rows_[i]->Kind() == TPropKind::Caption && &rows_[i]->Editor() == sender)) ++i;
    if (i < rows_.size()) {
        auto* heading = static_cast<TCaptionProp*>(rows_[i]);
        const bool wasFolded = heading->CaptionEditor().Folded();
        heading->CaptionEditor().SetFolded(!wasFolded);
        std::string caption = heading->Caption();
        // The caption itself carries the fold mark: "Name" folds to "Name..." and loses those
        // three characters when it unfolds. A caption set while the section is folded has to end
        // in the dots, or its own last letters are cut.
        if (wasFolded)
            caption.resize(caption.size() >= 3 ? caption.size() - 3 : 0);
        else
            caption += "...";
        heading->SetCaption(caption);
        for (std::size_t j = i + 1; j < rows_.size(); ++j) {
            // The next heading ends the section. Without one the loop runs to the end of the page,
            // and the view is scrolled to the top before the rows are restacked.
            if (rows_[j]->Kind() == TPropKind::Caption) {
                RestackRows();
                if (OnChange) OnChange(*this);
                return;
            }
            // Flipped, not set from the fold state: the section's rows are expected to share one
            // visibility before the click.
            rows_[j]->Editor().SetVisible(!rows_[j]->Editor().Visible());
        }
    }
    // The last section, or no heading matched.
    if (OnScrollToTop) OnScrollToTop();
    RestackRows();
    if (OnChange) OnChange(*this);
}

void TPropScrollbox::WriteBack() {
    // In display order, so when two rows bound to one variable both write, the lower one has the
    // last word.
    for (TProp* row : rows_) row->WriteBack();
}

void TPropScrollbox::ShowRows() {
    for (TProp* row : rows_) row->Show();
}

void TPropScrollbox::Clear() {
    // Done before owned_ frees the rows, because the editor's address is read from the row; no
    // editor of this page stays in the set after it is gone.
    for (TProp* row : rows_) {
        if (row->Kind() == TPropKind::Spin) ChangedSpinRows().erase(&static_cast<TSpinPropEditor&>(row->Editor()));
    }
    rows_.clear();
    owned_.clear();
    totalHeight_ = 0;
}

bool StructureRowsAllowed() {
    const auto& runtimeMode = PropServices().RuntimeMode;
    // With no RuntimeMode service set, the program counts as not being in runtime mode and
    // RunningFlag alone decides.
    return !RunningFlag() && !(runtimeMode && runtimeMode());
}

// The result tells the caller whether the rows exist. Both variables are bound by reference and
// are written only when the dialog is confirmed, so they have to live until it has closed.
bool AddOptionRows(TPropScrollbox& page, std::string& name, bool& adjustable, int nameWidth) {
    if (!StructureRowsAllowed()) return false;
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Name"), name, 0, nameWidth);
    page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), adjustable);
    return true;
}

// ================================================================================ links

bool IsMailAddress(const std::string& text) {
    const std::size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    // Only the first "." after the "@" counts. With one character between them its position is 3
    // and passes; with none it is 2 and the text is refused, even if another "." follows.
    const std::size_t dot = text.find('.', at);
    // Position of the "." in the part from "@" on, counted from 1.
    return dot != std::string::npos && dot - at + 1 >= 3;
}

namespace {
bool NamesExistingFile(const QString& text) {
    if (text.isEmpty()) return false;
    // A folder does not count as a file. A relative name is looked up from the program's current
    // directory.
    const QFileInfo info(text);
    return info.exists() && info.isFile();
}
}  // namespace

// Decides only whether the button shows. The web marks are found anywhere in the text and in any
// case of letters; OpenLink tests the text anew and can still return false.
bool LinkButtonShown(const QString& text) {
    const QString upper = text.toUpper();
    return upper.contains(QLatin1String("WWW.")) || upper.contains(QLatin1String("HTTP:")) ||
           NamesExistingFile(text) || IsMailAddress(ToCp1252(text));
}

bool OpenLink(const QString& text) {
    // A web address wins over the mail test, so that an address with an "@" in its path opens
    // as the web page it is.
    if (platform::WebAddressUrl(text).isValid()) return platform::OpenWebAddress(text);
    if (IsMailAddress(ToCp1252(text))) return platform::OpenMailAddress(text);
    if (NamesExistingFile(text)) return platform::OpenDocument(text);
    return false;
}

// ================================================================================ the dialog

namespace {
// Not owned. While it is null, ShowModal ends with 2 and nothing is written back.
TPropDialogPresenter* g_presenter = nullptr;
}

TPropServices& PropServices() {
    // The services are functions the program fills in; the code here tests each one before calling
    // it, so a missing service leaves its button without effect.
    static TPropServices services;
    return services;
}

void SetPropDialogPresenter(TPropDialogPresenter* presenter) { g_presenter = presenter; }
TPropDialogPresenter* PropDialogPresenter() { return g_presenter; }

TPropDialog::TPropDialog() {
    PropServices();  // constructed first, so that it outlives every dialog (the global one too)
    // Reached when a section is folded or unfolded. The handler holds this dialog's address, so
    // the dialog must stay where it was built.
    page_.OnChange = [this](TPropScrollbox&) {
        // Twice, so that the scroll-bar test of the second pass sees the height of the first.
        FitToRows();
        FitToRows();
    };
}

TPropDialog::~TPropDialog() {
    if (PropServices().ReleasePinEditor) PropServices().ReleasePinEditor();
}

int TPropDialog::ShowModal() {
    // There is one page per dialog, so a nested call is turned away as if cancelled. The test
    // stands before the closer is made: a refused call must not clear the rows of the dialog that
    // is open.
    if (showing_) return 2;
    showing_ = true;
    // A destructor, so that it also runs when the presenter or a row throws. It comes after
    // WriteBack, which still needs the rows.
    struct TCloser {
        TPropDialog& d;
        ~TCloser() {
            // Every close, OK or not: the rows are freed and the pin button hidden.
            d.page_.Clear();
            d.PinBtnVisible = false;
            d.showing_ = false;
        }
    } closer{*this};

    // Component captions use a carriage return as a line break: the first one becomes a blank.
    const int cr = Caption.indexOf(QLatin1Char('\r'));
    if (cr >= 0) Caption[cr] = QLatin1Char(' ');
    // The order counts: the rows are filled first, then stacked, then given the caption column, on
    // which the row widths are built.
    page_.ShowRows();
    page_.RestackRows();
    page_.AlignCaptions();
    page_.FitRowWidths();

    const int result = g_presenter ? g_presenter->Execute(*this) : 2;
    // Any result other than 1 is a cancel and is passed on as 2. The rows are then dropped
    // unwritten, except for what rows with their own dialog have stored already.
    if (result != 1) return 2;
    page_.WriteBack();
    return 1;
}

void TPropDialog::FitToRows() {
    page_.RestackRows();
    page_.AlignCaptions();
    page_.FitRowWidths();
    // Before the dialog is on show there is no window to fit, and only the rows are laid out.
    if (showing_ && g_presenter) g_presenter->FitToRows(*this);
}

void TPropDialog::PinBtnClick() {
    if (PropServices().ShowPinDialog) PropServices().ShowPinDialog(Caption);
}

bool TPropDialog::HelpIconShown() const {
    const bool runtime = PropServices().RuntimeMode && PropServices().RuntimeMode();
    // A context of 0 stands for no help page, and in runtime mode the icon stays away whatever the
    // context.
    return !runtime && HelpContext != 0;
}

void TPropDialog::ShowHelp() const {
    ShowHelpContext(HelpContext);
}

namespace {
// One dial face of the pointer instrument, 32 x 24.
QImage MeterPicture(int type) {
    const int w = 32, h = 24;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    // QPainter draws the right and bottom edges one pixel beyond the size given, so w - 1 and h -
    // 1 keep the frame inside the image.
    p.drawRect(0, 0, w - 1, h - 1);
    QPen scale(QColor(0, 0, 0), 1.5);
    QPen needle(QColor(255, 0, 0), 1.5);
    // Angles are in degrees, counterclockwise from three o'clock; y is subtracted because it grows
    // downwards. For type 0 the pivot is (16, 28), and a needle of length 22 at 70 degrees ends
    // near (23.5, 7.3).
    auto arc = [&](QPointF pivot, double radius, double startDeg, double spanDeg, double needleDeg) {
        p.setPen(scale);
        QRectF box(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius);
        QPainterPath path;
        path.arcMoveTo(box, startDeg);
        path.arcTo(box, startDeg, spanDeg);
        p.drawPath(path);
        p.setPen(needle);
        const double a = needleDeg * M_PI / 180.0;
        p.drawLine(pivot, QPointF(pivot.x() + radius * std::cos(a), pivot.y() - radius * std::sin(a)));
    };
    switch (type) {
        case 0: arc(QPointF(w / 2.0, h + 4.0), 22, 50, 80, 70); break;            // pivot below the face
        case 1:                                                                  // horizontal edgewise
            p.setPen(scale);
            p.drawLine(QPointF(4, 8), QPointF(w - 4, 8));
            // Five ticks, at 4, 10, 16, 22 and 28, the last on the end of the line.
            for (int x = 4; x <= w - 4; x += 6) p.drawLine(QPointF(x, 5), QPointF(x, 8));
            p.setPen(needle);
            p.drawLine(QPointF(w / 2.0 + 3, 4), QPointF(w / 2.0 + 3, h - 4));
            break;
        case 2:  // vertical edgewise, needle from the left
        case 3:  // vertical edgewise, needle from the right
        {
            // The two types mirror each other: type 2 has its scale at x = 24 with ticks to the
            // right and a needle from 3, type 3 its scale at 8 with ticks to the left and a needle
            // from 29. Both needles lie at y = 14.
            const double sx = type == 2 ? w - 8.0 : 8.0;
            p.setPen(scale);
            p.drawLine(QPointF(sx, 3), QPointF(sx, h - 3));
            for (int y = 3; y <= h - 3; y += 4) p.drawLine(QPointF(sx, y), QPointF(type == 2 ? sx + 3 : sx - 3, y));
            p.setPen(needle);
            p.drawLine(QPointF(type == 2 ? 3.0 : w - 3.0, h / 2.0 + 2), QPointF(sx, h / 2.0 + 2));
            break;
        }
        // The four corner types are quarter circles with the needle halfway: 0 + 45, 90 + 45, 270
        // + 45 and 180 + 45 degrees.
        case 4: arc(QPointF(4, h - 3.0), 18, 0, 90, 45); break;         // pivot bottom left
        case 5: arc(QPointF(w - 4.0, h - 3.0), 18, 90, 90, 135); break; // pivot bottom right
        case 6: arc(QPointF(4, 3), 18, 270, 90, 315); break;           // pivot top left
        case 7: arc(QPointF(w - 4.0, 3), 18, 180, 90, 225); break;     // pivot top right
        default: break;
    }
    return image;
}
}  // namespace

const TKitBitmapList& TPropDialog::MeterBitmaps() {
    static const TKitBitmapList* const list = [] {
        auto* l = new TKitBitmapList();  // kept for the program's lifetime
        // Added in the order of the types, so that the position in the list is the type number and
        // a row's index picks the matching face.
        for (int type = 0; type < 8; ++type) l->Add(MeterPicture(type));
        return l;
    }();
    return *list;
}

TPropDialog& Default_Dlg() {
    // One dialog shared by all callers. While it is open, a second ShowModal on it returns 2 at
    // once.
    static TPropDialog dialog;
    return dialog;
}

TPropDialog& Default_Dlg(const std::string& caption, int helpContext) {
    // The page is not cleared here; it is empty because the last ShowModal cleared it. A caller
    // that adds rows therefore has to show the dialog, or they turn up in the next one.
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = FromCp1252(caption);
    dialog.HelpContext = helpContext;
    return dialog;
}

// ================================================================================ component dialogs

TPropDialog& ComponentDialog(const TIOBauteil& component) {
    return Default_Dlg(component.GetCaption(), component.HelpContext);
}

// The rows are bound to copies of the caption and the flag, not to the component. The copies must
// be filled before AddOptionRows binds them, and this object must outlive the open dialog.
TOptionRows::TOptionRows(TPropScrollbox& page, TIOBauteil& component, int nameWidth)
    : component_(component), name_(component.GetCaption()), adjustable_(component.RuntimeAdjustable),
      added_(AddOptionRows(page, name_, adjustable_, nameWidth)) {}

void TOptionRows::Apply() {
    // Without rows there was nothing to edit, and the component stays untouched. After a cancel
    // the copies still hold what the constructor read.
    if (!added_) return;
    // Goes through the virtual setter, so that a class which overrides it sees the new name.
    component_.SetCaption(name_);
    component_.RuntimeAdjustable = adjustable_;
}

}  // namespace nemrix
