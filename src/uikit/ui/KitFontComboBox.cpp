/*
 * Fills a combo and a list box with font faces, paints each name beside a symbol for its type, and
 * keeps a third combo filled with the sizes that suit the selected face. Faces come from
 * KitFontFaces; TKitFontNotifier::Changed makes the three controls read them again. A selection
 * travels one way: the font control calls LinkChanged on its sizeCombo_, which reads the name back
 * through link_, refills its sizes and shows the former size again. The two pointers must
 * therefore be set as a pair, as SetFontCombo and SetFontList do. Refills and selections made by
 * code in the two combos run with changing_ set.
 */
#include "uikit/ui/KitFontComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/Fonts.h"
#include "uikit/Kit3DCaption.h"
#include "uikit/KitDraw.h"
#include "uikit/KitFontSource.h"

namespace nemrix {

namespace {

const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Face names longer than this are not listed (the platform's limit).
constexpr int kMaxFaceName = 32;
constexpr int kTypeRole = Qt::UserRole + 1;

// The symbol strip, drawn once: a blue "T" over a shadowed "T" (TrueType) on the left half and a
// small printer (device font) on the right half; magenta is transparent.
QImage MakeSymbolStrip() {
    // The strip is 28 pixels wide, so each half has 14. The drawing must stay within its half,
    // because DrawSymbol cuts the strip at the middle; the printer starts at x = 17 and leaves the
    // columns next to the cut empty.
    QImage img(28, 10, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    // TrueType: two overlapping T shapes.
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(0, 1, 7, 1);
    p.drawRect(3, 1, 1, 7);
    p.setBrush(QColor(0, 0, 160));
    p.drawRect(5, 2, 8, 2);
    p.drawRect(8, 2, 2, 8);
    // Device font: a printer.
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(17, 4, 10, 4);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(19, 1, 6, 3);
    p.drawRect(19, 8, 6, 2);
    p.setBrush(QColor(0, 160, 0));
    p.drawRect(25, 5, 1, 1);
    return img;
}

// The face of a listed family, else of the family the program draws the name with.
TKitFontFace FaceFor(const QString& name) {
    // A type of 0 means the source does not list the name, so the family that stands in for it is
    // asked. If that is not listed either, the result still has type 0, and callers must test for
    // it.
    TKitFontFace face = KitFontFace(name);
    return face.type != 0 ? face : KitFontFace(platform::FontFamily(name));
}

}  // namespace

// ---------------------------------------------------------------- TKitFontSelector

const QImage& TKitFontSelector::SymbolStrip() {
    static const QImage strip = MakeSymbolStrip();
    return strip;
}

std::vector<std::pair<QString, int>> TKitFontSelector::Enumerate(TKitFontCBOptions options) {
    // Without either of the two source options the answer is an empty list, not all faces.
    std::vector<std::pair<QString, int>> faces;
    // Linux has no printer fonts beyond the screen's: either option lists the screen's faces.
    if ((options & (foScreenFonts | foPrinterFonts)) == 0) return faces;
    std::set<QString> seen;
    for (const TKitFontFace& face : KitFontFaces()) {
        if (face.family.isEmpty() || face.family.size() > kMaxFaceName) continue;
        if ((options & foTrueTypeOnly) && !(face.type & kftTrueType)) continue;
        // Names that differ only in case count as one face; the first spelling the source gives is
        // kept together with its type.
        if (!seen.insert(face.family.toLower()).second) continue;
        faces.emplace_back(face.family, face.type);
    }
    // The comparison ignores case like the duplicate test above, so no two entries left in the
    // list compare as equal.
    std::stable_sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return faces;
}

// The answer is where the name starts, counted from the item's left edge. With the 28 pixel strip,
// half is 14 and the offset 24; without symbols it is 3.
int TKitFontSelector::DrawSymbol(QPainter& p, const QRect& item, int type, bool displaySymbol) {
    const QImage& strip = SymbolStrip();
    const int half = strip.width() / 2;
    if (!displaySymbol) return 3;
    // A box 2 pixels right of the item's left edge, 4 wider than half the strip, as high as the item.
    const QRect box(item.left() + 2, item.top(), half + 4, item.height());
    // TrueType wins when both flags are set. A face with neither flag leaves the rectangle null
    // and gets no picture, yet the offset stays 24, so that all names line up. The device half
    // starts one column after the middle, at x = 15, and is 13 wide.
    QRect source;
    if (type & kftTrueType)
        source = QRect(0, 0, half, strip.height());
    else if (type & kftDevice)
        source = QRect(half + 1, 0, strip.width() - half - 1, strip.height());
    if (!source.isNull()) {
        // Centres the picture in the box. For TrueType the box is 18 wide and the picture 14,
        // which leaves 2 pixels on the left.
        const QPoint at(box.left() + (box.width() - source.width()) / 2,
                        box.top() + (box.height() - source.height()) / 2);
        p.drawImage(at, strip, source);
    }
    return half + 10;
}

int TKitFontSelector::ItemHeightFor(const QFont& font) {
    // The text height of "Wq" (ascent and descent of the face).
    const int text = QFontMetrics(font).height();
    // The result is never below 10, the height of the symbol strip. A text height of 16 gives 17,
    // while 9 or less gives 10.
    return text > 9 ? text + 1 : 10;
}

// The example label is a window of its own without a parent, so no Qt parent deletes it and this
// class has to.
TKitFontSelector::~TKitFontSelector() { delete example_; }

// The label is made on first use and then reused, so a control that shows no example has no extra
// window. A point size of 0 or less falls back to 12.
void TKitFontSelector::ShowExampleAt(const QString& family, const QString& text, int pointSize, QPoint global) {
    if (!example_) {
        example_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        example_->setAutoFillBackground(true);
        QPalette pal = example_->palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        example_->setPalette(pal);
        example_->setMargin(2);
    }
    QFont face(family);
    face.setPointSize(pointSize > 0 ? pointSize : 12);
    example_->setFont(face);
    example_->setText(text);
    // The size depends on the font and the text, so both must be set before this.
    example_->adjustSize();
    // A wide sample is cut off at the limit, not wrapped or scaled; only the width is held back.
    if (example_->width() > kExampleMaxWidth) example_->resize(kExampleMaxWidth, example_->height());
    example_->move(global);
    example_->show();
    example_->raise();
}

void TKitFontSelector::HideExample() {
    if (example_) example_->hide();
}

// ---------------------------------------------------------------- TKitFontComboBox

TKitFontComboBox::TKitFontComboBox(QWidget* owner) : TKitCustomComboBox(owner) {
    SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    SetSorted(true);
    setMaxVisibleItems(20);
    // Qt sends this signal as the user moves through the open list, before anything is chosen, so
    // the example follows the highlight and not the selection.
    connect(this, &QComboBox::highlighted, this, [this](int index) { ShowExampleFor(index); });
    connect(&TKitFontNotifier::Instance(), &TKitFontNotifier::Changed, this, [this] { RefreshFonts(); });
    RefreshFonts();
}

TKitFontComboBox::~TKitFontComboBox() = default;

void TKitFontComboBox::RefreshFonts() {
    // The name must be read before clear() drops the selection. For a face standing in for another
    // name this yields that other name, so IndexFor below can find the real face if it has become
    // available.
    const QString shown = GetFontName();
    // The old value is put back at the end instead of false, so a refresh inside another guarded
    // change does not end that change's guard early.
    const bool wasChanging = changing_;
    changing_ = true;
    clear();
    if (fastMode_) {
        // The family names only; the type is decided when an item is first drawn.
        QStringList names;
        for (const TKitFontFace& face : KitFontFaces())
            if (!face.family.isEmpty() && face.family.size() <= kMaxFaceName) names.append(face.family);
        names.sort(Qt::CaseInsensitive);
        names.removeDuplicates();
        // The invalid variant marks the type as not yet known; ItemType replaces it on first
        // request.
        for (const QString& name : names) addItem(name, QVariant());
    } else {
        for (const auto& [family, type] : Enumerate(options_)) addItem(family, type);
    }
    // This writes a font to each item, so it has to come after the list is filled.
    UpdateItemHeight();
    setCurrentIndex(IndexFor(shown));
    changing_ = wasChanging;
}

// Besides the height, this renews the font role of each item, which is why a change of
// foDisplayFont or of the control's own font comes through here.
void TKitFontComboBox::UpdateItemHeight() {
    SetItemHeight(ItemHeightFor(font()));
    for (int i = 0; i < count(); ++i) {
        if (options_ & foDisplayFont) {
            QFont face(itemText(i));
            // Qt reports a point size of -1 for a font set in pixels; such a control uses 9 points
            // for the names.
            face.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : 9.0);
            setItemData(i, face, Qt::FontRole);
        } else {
            setItemData(i, QVariant(), Qt::FontRole);
        }
    }
}

void TKitFontComboBox::SetOptions(TKitFontCBOptions options) {
    if (options == options_) return;
    options_ = options;
    // The list in fast mode is built without looking at the options, so a change of them affects
    // only fonts and painting, and the items can stay.
    if (fastMode_) {
        UpdateItemHeight();
        update();
        return;
    }
    RefreshFonts();
}

void TKitFontComboBox::SetFastMode(bool value) {
    if (value == fastMode_) return;
    fastMode_ = value;
    RefreshFonts();
}

// Answers 0 for an index outside the list. Otherwise the type comes from the item's data, where a
// stored 0 is a valid value and differs from the empty variant of fast mode.
int TKitFontComboBox::ItemType(int index) const {
    if (index < 0 || index >= count()) return 0;
    const QVariant type = itemData(index);
    if (type.isValid()) return type.toInt();
    // FastMode: the face decides the first time it is asked.
    const int decided = KitIsTrueTypeFont(QFont(itemText(index))) ? kftTrueType : 0;
    // The answer is kept in the item, so the font is examined once per item until the next refill.
    // The cast is needed because painting asks through a const method.
    const_cast<TKitFontComboBox*>(this)->setItemData(index, decided);
    return decided;
}

void TKitFontComboBox::SetFontName(const QString& name) {
    // This comparison respects case, while the search below does not: asking for "arial" while
    // "Arial" is shown selects the same item and still reports a change.
    if (currentIndex() >= 0 && GetFontName() == name) return;
    if (currentIndex() < 0 && name.isEmpty()) return;
    const int index = IndexFor(name);
    const bool wasChanging = changing_;
    changing_ = true;
    setCurrentIndex(index);
    changing_ = wasChanging;
    // Called by hand because the index may not have moved. If a face stands in for another name
    // and is then asked for by its own name, the row stays the same but GetFontName answers
    // differently.
    Change();
}

int TKitFontComboBox::IndexFor(const QString& name) {
    standInName_.clear();
    standInIndex_ = -1;
    if (name.isEmpty()) return -1;
    int index = findText(name, Qt::MatchFixedString);  // case-insensitive
    if (index < 0) {
        index = findText(platform::FontFamily(name), Qt::MatchFixedString);
        if (index >= 0) {
            // Remembering the asked name lets GetFontName give back what was set, so a name from a
            // file is not replaced by the face that happens to display it.
            standInName_ = name;
            standInIndex_ = index;
        }
    }
    return index;
}

QString TKitFontComboBox::GetFontName() const {
    if (currentIndex() < 0) return QString();
    return currentIndex() == standInIndex_ ? standInName_ : currentText();
}

void TKitFontComboBox::Change() {
    // The size combo's hook first, then the change event.
    if (sizeCombo_) sizeCombo_->LinkChanged();
    if (OnChange) OnChange(this);
    TKitCustomComboBox::Change();
}

void TKitFontComboBox::changeEvent(QEvent* event) {
    TKitCustomComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) UpdateItemHeight();
}

int TKitFontComboBox::MeasureListItem(int index) const { return TKitCustomComboBox::MeasureListItem(index); }

void TKitFontComboBox::PaintListItem(QPainter& p, const QStyleOptionViewItem& option, int index) {
    if (index < 0) return;
    PaintFontItem(p, option.rect, index, (option.state & QStyle::State_Selected) != 0,
                  (option.state & QStyle::State_HasFocus) != 0, (option.state & QStyle::State_Enabled) != 0, false);
}

// Serves both the open list and the closed field, so that the two look alike. The field differs in
// two ways: it has no MRU mark, and it needs one more option before the name is drawn in its own
// face.
void TKitFontComboBox::PaintFontItem(QPainter& p, const QRect& r, int index, bool selected, bool focused, bool enabled,
                                     bool inField) {
    p.fillRect(r, KitColor(selected ? clHighlight : Color()));
    if (focused) {
        p.setPen(QPen(KitColor(clHighlightText), 1, Qt::DotLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const int offset = DrawSymbol(p, r, ItemType(index), options_ & foDisplaySymbol);
    // The closed field shows the name in its own face only with foDisplaySelectedFont.
    QFont face = font();
    if ((options_ & foDisplayFont) && (!inField || (options_ & foDisplaySelectedFont))) face.setFamily(itemText(index));
    p.setFont(face);
    p.setPen(KitColor(selected ? clHighlightText : !enabled ? clInactiveCaption : FontColor()));
    if (!inField) DrawMRUMark(p, r, index);
    p.drawText(QRect(r.left() + offset, r.top() + 1, r.width() - offset, r.height() - 1),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, itemText(index));
}

void TKitFontComboBox::paintEvent(QPaintEvent* event) {
    // An editable combo draws its text through its line edit, and with nothing selected there is
    // no item to paint, so both cases are left to the base class.
    if (isEditable() || currentIndex() < 0) {
        TKitCustomComboBox::paintEvent(event);
        return;
    }
    // The closed combo: frame and button by the style, the field drawn as the selected item.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied because PaintFontItem draws the item itself further down.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // An item's height, centred in the field.
    if (ItemHeight() > 0 && ItemHeight() < field.height())
        field = QRect(field.left(), field.top() + (field.height() - ItemHeight()) / 2, field.width(), ItemHeight());
    // The highlight colours in the field show the keyboard focus, so no dotted frame is asked for
    // as well.
    PaintFontItem(painter, field, currentIndex(), hasFocus(), false, isEnabled(), true);
    DrawFlatBorder(painter);
}

QPoint TKitFontComboBox::ExamplePoint() const {
    // An open list can be wider than the combo, so the wider of the two keeps the example clear of
    // it; the point is at the combo's lower edge. The other setting uses the upper right corner.
    if (ExampleAlign == TKitFontComboExampleAlign::eaDropDownList)
        return mapToGlobal(QPoint(std::max(width(), DropDownWidth()), height()));
    return mapToGlobal(QPoint(width(), 0));
}

void TKitFontComboBox::showPopup() {
    // The list must be open first, since ShowExampleFor hides the example while the view is not
    // visible.
    TKitCustomComboBox::showPopup();
    ShowExampleFor(currentIndex());
}

void TKitFontComboBox::hidePopup() {
    HideExample();
    TKitCustomComboBox::hidePopup();
}

void TKitFontComboBox::ShowExampleFor(int index) {
    // Each reason for showing nothing also hides a window left from an earlier item. Clearing
    // ShowExample while the list is open therefore takes effect with the next highlighted item.
    if (!ShowExample || index < 0 || index >= count() || !view() || !view()->isVisible()) {
        HideExample();
        return;
    }
    ShowExampleAt(itemText(index), ExampleText, ExampleFontSize, ExamplePoint());
}

// ---------------------------------------------------------------- TKitFontListBox

TKitFontListBox::TKitFontListBox(QWidget* owner) : TKitCustomDerivedImageListBox(owner) {
    // Without tracking Qt reports mouse moves only while a button is held, and the example could
    // not follow the pointer.
    setMouseTracking(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { NotifySizeCombo(); });
    connect(&TKitFontNotifier::Instance(), &TKitFontNotifier::Changed, this, [this] { RefreshFonts(); });
    RefreshFonts();
}

void TKitFontListBox::RefreshFonts() {
    const QString shown = GetFontName();
    QStringList names;
    // types_ runs parallel to the items: entry i is the type of row i. Both are filled from the
    // same loop and must be replaced together, or rows get the wrong symbol.
    types_.clear();
    for (const auto& [family, type] : Enumerate(options_)) {
        names.append(family);
        types_.push_back(type);
    }
    SetItems(names);
    SetItemHeight(ItemHeightFor(font()));
    // The list search with a regular expression matches whole entries, so "Arial" does not find
    // "Arial Black". Escaping keeps signs such as a dot or plus in a font name literal.
    const int index = shown.isEmpty() ? -1 : int(names.indexOf(QRegularExpression(
                                                  QRegularExpression::escape(shown),
                                                  QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::DontCaptureOption)));
    SetItemIndex(index);
}

void TKitFontListBox::SetOptions(TKitFontCBOptions options) {
    if (options == options_) return;
    options_ = options;
    RefreshFonts();
}

void TKitFontListBox::SetFontName(const QString& name) {
    int index = -1;
    const QStringList items = Items();
    // The test for an empty name in the loop condition leaves the index at -1, which clears the
    // selection.
    for (int i = 0; i < items.size() && !name.isEmpty(); ++i)
        if (items[i].compare(name, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    SetItemIndex(index);
    // The size combo may already have been told through currentChanged. A second call costs
    // little, because its SetFontName returns at once for a name it already has.
    NotifySizeCombo();
}

QString TKitFontListBox::GetFontName() const {
    const int index = ItemIndex();
    return index >= 0 && index < Count() ? Items().value(index) : QString();
}

int TKitFontListBox::ItemType(int index) const {
    return index >= 0 && index < int(types_.size()) ? types_[size_t(index)] : 0;
}

void TKitFontListBox::NotifySizeCombo() {
    if (sizeCombo_) sizeCombo_->LinkChanged();
}

void TKitFontListBox::DrawItem(QPainter& p, int index, const QRect& rect, TColor fontColor) {
    // The row's last pixel line and the margins at both sides stay free of symbol and text.
    QRect r = rect.adjusted(Margin(), 0, -Margin(), -1);
    const int offset = DrawSymbol(p, r, ItemType(index), options_ & foDisplaySymbol);
    r.setLeft(r.left() + offset);
    QFont face = font();
    if (options_ & foDisplayFont) face.setFamily(GetItemText(index));
    p.setFont(face);
    KitDrawCaption(p, GetItemText(index), Font3D(), nullptr, isEnabled() ? kcEnabled : 0u,
                   DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER, TRect::FromQRect(r), fontColor, Background());
}

void TKitFontListBox::mouseMoveEvent(QMouseEvent* event) {
    TKitCustomDerivedImageListBox::mouseMoveEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid()) {
        HideExample();
        return;
    }
    const int index = at.row();
    // Moves within one row do not rebuild the example, so with eaMousePos or eaRow it stays where
    // it was placed for that row.
    if (!ShowExample || index == exampleIndex_) return;
    exampleIndex_ = index;
    QPoint point;
    switch (ExampleAlign) {
        case TKitFontListExampleAlign::eaListRightTop: point = mapToGlobal(QPoint(width(), 0)); break;
        case TKitFontListExampleAlign::eaMousePos:
            point = mapToGlobal(event->position().toPoint() + QPoint(10, 0));
            break;
        case TKitFontListExampleAlign::eaRow:
            point = mapToGlobal(QPoint(width(), event->position().toPoint().y()));
            break;
    }
    ShowExampleAt(GetItemText(index), ExampleText, ExampleFontSize, point);
}

void TKitFontListBox::leaveEvent(QEvent* event) {
    HideExample();
    TKitCustomDerivedImageListBox::leaveEvent(event);
}

bool TKitFontListBox::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse) HideExample();
    return TKitCustomDerivedImageListBox::event(event);
}

// ---------------------------------------------------------------- TKitFontSizeComboBox

TKitFontSizeComboBox::TKitFontSizeComboBox(QWidget* owner) : TKitCustomComboBox(owner) {
    Beep = [] { QApplication::beep(); };
    SetStyle(TComboBoxStyle::csDropDown);
    SetItemHeight(16);
    // Keys can reach the combo itself or its line edit. The filter here and keyPressEvent both go
    // through FilterKey, so the same rules hold on either way.
    if (lineEdit()) lineEdit()->installEventFilter(this);
    connect(&TKitFontNotifier::Instance(), &TKitFontNotifier::Changed, this, [this] {
        const QString name = fontName_;
        // SetFontName does nothing for the name it already has. Emptying the stored one forces the
        // sizes to be read again, and the shown size survives because it is taken from the text.
        fontName_.clear();
        SetFontName(name);
    });
}

void TKitFontSizeComboBox::SetEditorEnabled(bool value) {
    if (value == editorEnabled_) return;
    editorEnabled_ = value;
    // Read before the style switch, which changes where the shown text is held.
    const int size = GetFontSize();
    const QString text = size >= 0 ? QString::number(size) : QString();
    SetStyle(value ? TComboBoxStyle::csDropDown : TComboBoxStyle::csDropDownList);
    // The switch may bring a new line edit that lacks the key filter, so the filter is put on
    // whichever one is there now.
    if (lineEdit()) {
        lineEdit()->removeEventFilter(this);
        lineEdit()->installEventFilter(this);
    }
    const bool wasChanging = changing_;
    changing_ = true;
    setCurrentIndex(findText(text, Qt::MatchFixedString));
    if (isEditable()) setEditText(text);
    setPlaceholderText(isEditable() ? QString() : text);
    changing_ = wasChanging;
}

void TKitFontSizeComboBox::SetFontCombo(TKitFontComboBox* combo) {
    // The linked control may be of either class, so both casts are tried; the one that does not
    // fit answers null. This keeps the former control from calling back after the link has moved.
    if (auto* old = qobject_cast<TKitFontComboBox*>(link_.data())) old->sizeCombo_ = nullptr;
    if (auto* old = qobject_cast<TKitFontListBox*>(link_.data())) old->sizeCombo_ = nullptr;
    link_ = combo;
    if (combo) {
        combo->sizeCombo_ = this;
        // Has to follow the assignment of link_, from which LinkChanged finds the control. Passing
        // nullptr skips this, so font name and sizes stay as they were.
        LinkChanged();
    }
}

TKitFontComboBox* TKitFontSizeComboBox::FontCombo() const { return qobject_cast<TKitFontComboBox*>(link_.data()); }

void TKitFontSizeComboBox::SetFontList(TKitFontListBox* list) {
    if (auto* old = qobject_cast<TKitFontComboBox*>(link_.data())) old->sizeCombo_ = nullptr;
    if (auto* old = qobject_cast<TKitFontListBox*>(link_.data())) old->sizeCombo_ = nullptr;
    link_ = list;
    if (list) {
        list->sizeCombo_ = this;
        LinkChanged();
    }
}

TKitFontListBox* TKitFontSizeComboBox::FontList() const { return qobject_cast<TKitFontListBox*>(link_.data()); }

void TKitFontSizeComboBox::LinkChanged() {
    if (auto* combo = FontCombo()) SetFontName(combo->GetFontName());
    else if (auto* list = FontList()) SetFontName(list->GetFontName());
}

void TKitFontSizeComboBox::SetFontName(const QString& name) {
    if (name == fontName_) return;
    // Taken before RefreshSizes empties the list. When the old name was empty there is no size,
    // the value is -1, and SetFontSize turns it into DefaultSize.
    const int size = GetFontSize();
    fontName_ = name;
    RefreshSizes();
    SetFontSize(size);
}

void TKitFontSizeComboBox::RefreshSizes() {
    const bool wasChanging = changing_;
    changing_ = true;
    clear();
    if (!fontName_.isEmpty()) {
        const TKitFontFace face = FaceFor(fontName_);
        QList<int> sizes;
        // An exact comparison, not a flag test: only a face that is raster and nothing else is
        // limited to its own sizes. These are sorted and freed of duplicates here, because the
        // source's order is not relied on.
        if (face.type == kftRaster) {
            sizes = face.sizes;
            std::sort(sizes.begin(), sizes.end());
            sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        } else if (face.type != 0) {
            for (int s : kStandardSizes) sizes.append(s);
        }
        for (int s : sizes) addItem(QString::number(s));
    }
    // Qt selects the first item added to an empty combo. That is undone here, since SetFontSize
    // decides what is shown.
    setCurrentIndex(-1);
    changing_ = wasChanging;
}

int TKitFontSizeComboBox::NearestSize(int size) const {
    const TKitFontFace face = FaceFor(fontName_);
    if (face.type == 0) return 0;
    if (face.type != kftRaster) return size;
    QList<int> sizes = face.sizes;
    std::sort(sizes.begin(), sizes.end());
    int best = 0;
    int bestDistance = -1;
    for (int s : sizes) {
        const int d = std::abs(s - size);
        // The strict comparison on ascending sizes lets the smaller size win a tie. With 8, 10 and
        // 14 on offer, 12 is 2 away from both 10 and 14 and becomes 10.
        if (bestDistance < 0 || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

void TKitFontSizeComboBox::SetFontSize(int size) {
    const bool wasChanging = changing_;
    changing_ = true;
    if (fontName_.isEmpty()) {
        // No font, no size: the field is empty (and reads back as no size).
        setCurrentIndex(-1);
        if (isEditable()) setEditText(QString());
        setPlaceholderText(QString());
        changing_ = wasChanging;
        return;
    }
    // A size no font has shows the default size.
    if (size <= 0 || size >= 1000) size = DefaultSize;
    if (UseNearestSize) size = NearestSize(size);
    const QString text = QString::number(size);
    // A size missing from the list, such as 13 for a scalable font, gives -1 and selects nothing.
    // The text set below still shows it.
    setCurrentIndex(findText(text, Qt::MatchFixedString));
    if (isEditable()) setEditText(text);
    // Without an editor a size the list lacks is still shown (and read back).
    setPlaceholderText(isEditable() ? QString() : text);
    changing_ = wasChanging;
    Change();
}

int TKitFontSizeComboBox::GetFontSize() const {
    bool ok = false;
    // Mirrors how SetFontSize stores the size: without an editor and without a selected item it
    // exists only in the placeholder.
    const QString text = isEditable() || currentIndex() >= 0 ? currentText() : placeholderText();
    const int size = text.trimmed().toInt(&ok);
    return ok ? size : -1;
}

void TKitFontSizeComboBox::ApplyTyped() {
    // Without a font name nothing could be typed: the shown size stays.
    if (fontName_.isEmpty()) return;
    // A text that is no number (a lone sign) counts as no size: the default size.
    SetFontSize(currentText().trimmed().isEmpty() ? -1 : GetFontSize());
}

void TKitFontSizeComboBox::ControlLeft() {
    TKitCustomComboBox::ControlLeft();
    // Typed text is evaluated here and on Enter, not with each key, so a half-typed number is left
    // alone.
    if (editorEnabled_) ApplyTyped();
}

bool TKitFontSizeComboBox::FilterKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Handed to the dialog: its default button.
        if (editorEnabled_) ApplyTyped();
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                    // The first default button that is enabled and visible ends the search;
                    // accept() is used only when there is none. In a window that is no dialog,
                    // Enter is used up without further effect.
                    button->click();
                    return true;
                }
            dialog->accept();
        }
        return true;
    }
    // Stands before the refusal tests, so Escape still gets through when there is no font name.
    if (key == Qt::Key_Escape) return false;
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    // Without a font name, each key that gets this far is refused. With one, "7" passes and "a" is
    // refused, while arrow keys carry no text and pass.
    bool refused = fontName_.isEmpty();
    if (!refused && printable)
        refused = !editorEnabled_ || !(text.at(0).isDigit() || text.at(0) == u'+' || text.at(0) == u'-');
    // Backspace needs its own test because its text is a control character and does not count as
    // printable.
    if (!refused && key == Qt::Key_Backspace) refused = !editorEnabled_;
    if (refused) {
        if (Beep) Beep();
        return true;
    }
    return false;
}

void TKitFontSizeComboBox::keyPressEvent(QKeyEvent* event) {
    if (FilterKey(event)) {
        event->accept();
        return;
    }
    TKitCustomComboBox::keyPressEvent(event);
}

bool TKitFontSizeComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && FilterKey(static_cast<QKeyEvent*>(event)))
        return true;
    return TKitCustomComboBox::eventFilter(watched, event);
}

void TKitFontSizeComboBox::changeEvent(QEvent* event) {
    TKitCustomComboBox::changeEvent(event);
    // Replaces the fixed 16 from the constructor by a height that fits the new font, by the same
    // rule as the face lists.
    if (event->type() == QEvent::FontChange) SetItemHeight(TKitFontSelector::ItemHeightFor(font()));
}

void TKitFontSizeComboBox::Change() {
    if (OnChange) OnChange(this);
    TKitCustomComboBox::Change();
}

}  // namespace nemrix
