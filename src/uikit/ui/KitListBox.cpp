#include "uikit/ui/KitListBox.h"

#include "uikit/KitClass.h"
#include "uikit/KitDraw.h"
#include "uikit/KitIniCtrl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdlib>

namespace nemrix {

Qt::CursorShape KitCursorShape(TCursor cursor) {
    switch (cursor) {
        case crNone: return Qt::BlankCursor;
        case crCross: return Qt::CrossCursor;
        case crIBeam: return Qt::IBeamCursor;
        case crSizeNESW: return Qt::SizeBDiagCursor;
        case crSizeNS: return Qt::SizeVerCursor;
        case crSizeNWSE: return Qt::SizeFDiagCursor;
        case crSizeWE: return Qt::SizeHorCursor;
        case crUpArrow: return Qt::UpArrowCursor;
        case crHourGlass:
        case crSQLWait: return Qt::WaitCursor;
        case crDrag:
        case crMultiDrag: return Qt::DragCopyCursor;
        case crNoDrop:
        case crNo: return Qt::ForbiddenCursor;
        case crHSplit: return Qt::SplitHCursor;
        case crVSplit: return Qt::SplitVCursor;
        case crAppStart: return Qt::BusyCursor;
        case crHelp: return Qt::WhatsThisCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        case crSizeAll: return Qt::SizeAllCursor;
        default: return Qt::ArrowCursor;
    }
}

// ===================================================================================== header

TKitHeaderControl::TKitHeaderControl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusPolicy(Qt::NoFocus);
    // The sections are painted on the viewport, which reports the moves for hot tracking.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void TKitHeaderControl::SetHotTrack(bool on) {
    hotTrack_ = on;
    if (!on) hot_ = -1;
    viewport()->update();
}

void TKitHeaderControl::SetFlat(bool on) {
    flat_ = on;
    viewport()->update();
}

void TKitHeaderControl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    TRect r = TRect::FromQRect(rect);
    KitFillRect(*painter, r, clBtnFace);
    const bool down = logicalIndex == pressed_;
    const bool hot = hotTrack_ && logicalIndex == hot_ && isEnabled();
    if (flat_) {
        // Flat: a separator at the right and a line below; the hot or pressed section stands out.
        if (down) {
            KitDrawEdge(*painter, r, BDR_SUNKENOUTER, BF_RECT);
        } else if (hot) {
            KitDrawEdge(*painter, r, BDR_RAISEDINNER, BF_RECT);
        } else {
            painter->setPen(KitColor(clBtnShadow));
            painter->drawLine(rect.right(), rect.top() + 2, rect.right(), rect.bottom() - 2);
            painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        }
    } else {
        KitDrawEdge(*painter, r, down ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    }
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const Qt::Alignment alignment =
        model() ? Qt::Alignment(model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt())
                : Qt::AlignLeft;
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (alignment & Qt::AlignRight) flags |= DT_RIGHT;
    else if (alignment & Qt::AlignHCenter) flags |= DT_CENTER;
    TRect textRect = TRect::FromQRect(rect.adjusted(4, 0, -4, 0));
    if (down) {
        ++textRect.Left;
        ++textRect.Top;
    }
    painter->setFont(font());
    const TColor color = !isEnabled() ? clGrayText : hot && !flat_ ? clHotLight : clBtnText;
    KitDrawText(*painter, text, textRect, flags, color);
    painter->restore();
}

void TKitHeaderControl::mouseMoveEvent(QMouseEvent* event) {
    QHeaderView::mouseMoveEvent(event);
    const int hot = hotTrack_ ? logicalIndexAt(event->position().toPoint()) : -1;
    if (hot == hot_) return;
    hot_ = hot;
    viewport()->update();
}

void TKitHeaderControl::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int index = logicalIndexAt(at);
    pressed_ = -1;
    if (index >= 0 && event->button() == Qt::LeftButton) {
        // A press on a section's edge starts a sizing, not a click.
        const int left = sectionViewportPosition(index);
        const int right = left + sectionSize(index);
        if (at.x() > left + 4 && at.x() < right - 4) pressed_ = index;
    }
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void TKitHeaderControl::mouseReleaseEvent(QMouseEvent* event) {
    QHeaderView::mouseReleaseEvent(event);
    pressed_ = -1;
    viewport()->update();
}

void TKitHeaderControl::leaveEvent(QEvent* event) {
    QHeaderView::leaveEvent(event);
    if (hot_ < 0) return;
    hot_ = -1;
    viewport()->update();
}

// ===================================================================================== inner list

TKitMyListBox::TKitMyListBox(TKitListBox& owner, QWidget* parent) : TKitExtListBox(parent), owner_(owner) {
    SetBorderStyle(TListBoxBorderStyle::bsNone);
    SetColor(clWindow);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TKitMyListBox::paintEvent(QPaintEvent* event) {
    TKitExtListBox::paintEvent(event);
    QPainter painter(viewport());
    owner_.PaintVerticalLines(painter, viewport()->rect());
}

// ===================================================================================== list box

TKitListBox::TKitListBox(QWidget* parent) : TKitCustomScrollBox(parent) {
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The range is the virtual width alone, not the controls' extent.
    SetScrollRange(0, 0);
    SetAutoScroll(false);
    headerModel_ = new QStandardItemModel(this);
    header_ = new TKitHeaderControl(Client());
    header_->setModel(headerModel_);
    list_ = new TKitMyListBox(*this, Client());
    list_->DrawCallback = [this](QPainter& p, int index, const QRect& rect, TColor) {
        DrawListItem(p, index, rect, list_->Selected(index));
    };
    list_->OnDblClick = [this](TKitCustomListBox*) {
        if (OnDblClick) OnDblClick(*this);
    };
    connect(header_, &QHeaderView::sectionResized, this, [this](int index, int, int width) {
        if (applyingSections_ || index < 0 || index >= static_cast<int>(sections_.size())) return;
        sections_[static_cast<std::size_t>(index)].Width = width;
        UpdateAutoWidth();
        Realign();
        if (OnHeaderSized) OnHeaderSized(*this, index, width);
        if (OnHeaderSectionResize) OnHeaderSectionResize(*this);
    });
    // Every change of the selection, made by the user or in code.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnSelect) OnSelect(*this);
    });
    sections_.push_back(THeaderSection{});
    ApplySections();
    resize(100, 100);
    WatchWindow();
    Realign();
}

TKitListBox::~TKitListBox() {
    destroying_ = true;
    disconnect(list_->selectionModel(), nullptr, this, nullptr);
    disconnect(header_, nullptr, this, nullptr);
    list_->DrawCallback = nullptr;
    list_->OnDblClick = nullptr;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    TKitIniCtrl* ini = IniControl();
    if (ini != nullptr) {
        const std::string widths = GetColumnWidths().toStdString();
        if (widths.empty())
            ini->DeleteKey(Section, IniKey);
        else
            ini->WriteString(Section, IniKey, widths);
    }
    if (OnIniWriteData) OnIniWriteData(*this, ini, Section);
}

TKitIniCtrl* TKitListBox::IniControl() const {
    switch (IniUse) {
        case TKitIniUse::ioUseLink: return IniLink.data();
        case TKitIniUse::ioUseGlobal: return KitApplication() ? KitApplication()->IniCtrl() : nullptr;
        case TKitIniUse::ioNone: break;
    }
    return nullptr;
}

void TKitListBox::Loaded() {
    AdoptIniControl();
    TKitIniCtrl* ini = IniControl();
    if (ini != nullptr) {
        const std::string widths = ini->ReadString(Section, IniKey, std::string());
        if (!widths.empty()) SetColumnWidths(QString::fromStdString(widths));
    }
    if (OnIniReadData) OnIniReadData(*this, ini, Section);
    UpdateAutoWidth();
    Realign();
}

// ---- the INI control of the window

void TKitListBox::WatchWindow() {
    QWidget* w = window();
    if (w == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    if (w != nullptr) w->installEventFilter(this);
}

void TKitListBox::AdoptIniControl() {
    if (IniUse != TKitIniUse::ioUseLink || IniLink || window() == nullptr) return;
    const QList<TKitIniCtrl*> controls = window()->findChildren<TKitIniCtrl*>();
    if (!controls.isEmpty()) IniLink = controls.first();
}

bool TKitListBox::eventFilter(QObject* watched, QEvent* event) {
    // A component is a child of its window before its own constructor has run: it is looked at
    // once the event loop comes back.
    if (watched == watchedWindow_ && event->type() == QEvent::ChildAdded && IniUse == TKitIniUse::ioUseLink &&
        !IniLink) {
        QMetaObject::invokeMethod(this, [this] { AdoptIniControl(); }, Qt::QueuedConnection);
    }
    return TKitCustomScrollBox::eventFilter(watched, event);
}

bool TKitListBox::event(QEvent* event) {
    if (event->type() == CM_TRANSPARENCYCHANGED) list_->SetTransparent(Transparent());
    if (event->type() == QEvent::ParentChange) WatchWindow();
    return TKitCustomScrollBox::event(event);
}

// ---- properties by index

bool TKitListBox::GetBoolProp(int index) const {
    switch (index) {
        case 0: return Enabled();
        case 1: return ExtendedSelect();
        case 2: return headerVisible_;
        case 3: return MultiSelect();
        case 4: return Sorted();
        case 5: return allowResize_;
        case 6: return showHint_;
        case 7: return parentShowHint_;
        case 8: return tabStop_;
        case 9: return ItemAutoHeight();
        case 12: return HeaderHotTrack();
        case 13: return HeaderFlat();
        case 14: return alternateColors_;
        case 15: return BeveledFocus();
        case 16: return virtualAutoWidth_;
        default: return false;  // 21 AutoScroll among them
    }
}

void TKitListBox::SetBoolProp(int index, bool value) {
    switch (index) {
        case 0: SetEnabled(value); break;
        case 1: SetExtendedSelect(value); break;
        case 2: SetHeaderVisible(value); break;
        case 3: SetMultiSelect(value); break;
        case 4: SetSorted(value); break;
        case 5: SetAllowResize(value); break;
        case 6: SetShowHint(value); break;
        case 7: SetParentShowHint(value); break;
        case 8: SetTabStop(value); break;
        case 9: SetItemAutoHeight(value); break;
        case 12: SetHeaderHotTrack(value); break;
        case 13: SetHeaderFlat(value); break;
        case 14: SetAlternateColors(value); break;
        case 15: SetBeveledFocus(value); break;
        case 16: SetVirtualAutoWidth(value); break;
        default: break;
    }
}

TColor TKitListBox::GetColorProp(int index) const {
    switch (index) {
        case 0: return Color();
        case 1: return selectedColor_;
        case 2: return gridHorzColor_;
        case 3: return gridVertColor_;
        case 4: return selectedFontColor_;
        case 5: return altLineColor_;
        case 6: return altFontColor_;
        case 7: return BevelFocusShadowColor();
        case 8: return BevelFocusLightColor();
        default: return clNone;
    }
}

void TKitListBox::SetColorProp(int index, TColor value) {
    switch (index) {
        case 0: SetColor(value); break;
        case 1: SetSelectedColor(value); break;
        case 2: SetGridHorzColor(value); break;
        case 3: SetGridVertColor(value); break;
        case 4: SetSelectedFontColor(value); break;
        case 5: SetAltLineColor(value); break;
        case 6: SetAltFontColor(value); break;
        case 7: SetBevelFocusShadowColor(value); break;
        case 8: SetBevelFocusLightColor(value); break;
        default: break;
    }
}

TCursor TKitListBox::GetCursorProp(int index) const {
    return index == 0 ? cursor_ : index == 1 ? dragCursor_ : crDefault;
}

void TKitListBox::SetCursorProp(int index, TCursor value) {
    if (index == 0) SetCursor(value);
    else if (index == 1) SetDragCursor(value);
}

QFont TKitListBox::GetFontProp(int index) const { return index == 0 ? HeaderFont() : Font(); }

void TKitListBox::SetFontProp(int index, const QFont& value) {
    if (index == 0) SetHeaderFont(value);
    else if (index == 1) SetFont(value);
}

Qt::PenStyle TKitListBox::GetPenStyleProp(int index) const {
    return index == 0 ? gridHorzStyle_ : index == 1 ? gridVertStyle_ : Qt::SolidLine;
}

void TKitListBox::SetPenStyleProp(int index, Qt::PenStyle value) {
    if (index == 0) SetGridHorzStyle(value);
    else if (index == 1) SetGridVertStyle(value);
}

int TKitListBox::GetIntProp(int index) const {
    switch (index) {
        case 0: return headerHeight_;
        case 1: return ItemIndex();
        case 2: return list_->TopIndex();
        case 3: return SelCount();
        case 4: return ItemHeight();
        case 5: return static_cast<int>(sections_.size());
        default: return 0;
    }
}

void TKitListBox::SetIntProp(int index, int value) {
    switch (index) {
        case 0: SetHeaderHeight(value); break;
        case 1: SetItemIndex(value); break;
        case 2: list_->SetTopIndex(value); break;
        case 4: SetItemHeight(value); break;
        default: break;
    }
}

// ---- header

void TKitListBox::ApplySections() {
    applyingSections_ = true;
    headerModel_->setColumnCount(static_cast<int>(sections_.size()));
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
        const THeaderSection& section = sections_[static_cast<std::size_t>(i)];
        auto* item = new QStandardItem(section.Text);
        item->setTextAlignment(section.Alignment | Qt::AlignVCenter);
        headerModel_->setHorizontalHeaderItem(i, item);
        header_->resizeSection(i, section.Width);
    }
    applyingSections_ = false;
    UpdateAutoWidth();
    Repaint();
}

void TKitListBox::SetHeaderSections(const std::vector<THeaderSection>& sections) {
    sections_ = sections;
    if (static_cast<int>(sections_.size()) > kMaxSections) sections_.resize(kMaxSections);
    ApplySections();
}

void TKitListBox::AddHeaderSection(const QString& text, int width, Qt::Alignment alignment) {
    if (static_cast<int>(sections_.size()) >= kMaxSections) return;
    sections_.push_back(THeaderSection{text, width, alignment});
    ApplySections();
}

void TKitListBox::SetHeaderHeight(int height) {
    headerHeight_ = std::max(0, height);
    Realign();
}

void TKitListBox::SetHeaderVisible(bool on) {
    headerVisible_ = on;
    Realign();
}

void TKitListBox::SetAllowResize(bool on) {
    allowResize_ = on;
    header_->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TKitListBox::SetHeaderHotTrack(bool on) { header_->SetHotTrack(on); }

void TKitListBox::SetHeaderFlat(bool on) { header_->SetFlat(on); }

void TKitListBox::SetHeaderFont(const QFont& font) { header_->setFont(font); }

QString TKitListBox::GetColumnWidths() const {
    QStringList widths;
    for (const THeaderSection& section : sections_) widths << QString::number(section.Width);
    return widths.join(QLatin1Char(','));
}

void TKitListBox::SetColumnWidths(const QString& text) {
    const QStringList tokens = text.split(QLatin1Char(','));
    for (int i = 0; i < tokens.size(); ++i) {
        if (static_cast<int>(sections_.size()) < i + 1) {
            if (static_cast<int>(sections_.size()) >= kMaxSections) break;
            sections_.push_back(
                THeaderSection{QStringLiteral("S. %1").arg(i + 1), header_->defaultSectionSize(), Qt::AlignLeft});
        }
        bool ok = false;
        const int width = tokens[i].trimmed().toInt(&ok);
        if (ok && width >= 0 && width <= 32767) sections_[static_cast<std::size_t>(i)].Width = width;
    }
    ApplySections();
}

// ---- rows

QStringList TKitListBox::Items() const { return list_->Items(); }

void TKitListBox::SetItems(const QStringList& items) { list_->SetItems(items); }

void TKitListBox::AddItem(const QString& item) { list_->Add(item); }

int TKitListBox::Count() const { return list_->Count(); }

void TKitListBox::Clear() { list_->Clear(); }

bool TKitListBox::Selected(int row) const { return list_->Selected(row); }

void TKitListBox::SetSelected(int row, bool on) { list_->SetSelected(row, on); }

int TKitListBox::SelCount() const { return list_->SelCount(); }

int TKitListBox::ItemIndex() const { return list_->ItemIndex(); }

void TKitListBox::SetItemIndex(int row) { list_->SetItemIndex(row); }

int TKitListBox::ItemHeight() const { return list_->ItemHeight(); }

void TKitListBox::SetItemHeight(int height) {
    list_->SetItemHeight(std::max(1, height));
    Repaint();
}

bool TKitListBox::ItemAutoHeight() const { return list_->ItemAutoHeight(); }

void TKitListBox::SetItemAutoHeight(bool on) { list_->SetItemAutoHeight(on); }

bool TKitListBox::MultiSelect() const { return list_->MultiSelect(); }

void TKitListBox::SetMultiSelect(bool on) { list_->SetMultiSelect(on); }

bool TKitListBox::ExtendedSelect() const { return list_->ExtendedSelect(); }

void TKitListBox::SetExtendedSelect(bool on) { list_->SetExtendedSelect(on); }

bool TKitListBox::Sorted() const { return list_->Sorted(); }

void TKitListBox::SetSorted(bool on) { list_->SetSorted(on); }

void TKitListBox::SetDelimiter(QChar delimiter) {
    delimiter_ = delimiter;
    Repaint();
}

void TKitListBox::SetStyle(TListBoxStyle style) {
    style_ = style;
    list_->SetMeasureItemEvent(style == lbOwnerDrawVariable || style == lbVirtualOwnerDraw);
    list_->SetVirtualMode(style == lbVirtual || style == lbVirtualOwnerDraw);
    Repaint();
}

// ---- focus, hints, cursors

bool TKitListBox::Enabled() const { return list_->isEnabled(); }

void TKitListBox::SetEnabled(bool on) {
    setEnabled(on);
    list_->setEnabled(on);
    header_->setEnabled(on);
    Repaint();
}

void TKitListBox::SetTabStop(bool on) {
    tabStop_ = on;
    list_->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void TKitListBox::SetFocus() { list_->setFocus(); }

bool TKitListBox::Focused() const { return hasFocus() || list_->hasFocus(); }

void TKitListBox::ApplyHints() {
    const QString tip = showHint_ ? hint_ : QString();
    list_->setToolTip(tip);
    header_->setToolTip(tip);
}

void TKitListBox::SetHint(const QString& hint) {
    hint_ = hint;
    ApplyHints();
}

void TKitListBox::SetShowHint(bool on) {
    showHint_ = on;
    parentShowHint_ = false;
    ApplyHints();
}

void TKitListBox::SetParentShowHint(bool on) {
    parentShowHint_ = on;
    if (on) {
        // No parent here has a hint switch of its own: hints stay off, as on a plain window.
        showHint_ = false;
        ApplyHints();
    }
}

void TKitListBox::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (cursor == crDefault) list_->unsetCursor();
    else list_->setCursor(KitCursorShape(cursor));
}

// ---- look

TColor TKitListBox::Color() const { return list_->Color(); }

void TKitListBox::SetColor(TColor color) {
    list_->SetColor(color);
    Repaint();
}

QFont TKitListBox::Font() const { return list_->font(); }

void TKitListBox::SetFont(const QFont& font) {
    list_->setFont(font);
    Repaint();
}

void TKitListBox::SetSelectedColor(TColor color) {
    selectedColor_ = color;
    Repaint();
}
void TKitListBox::SetSelectedFontColor(TColor color) {
    selectedFontColor_ = color;
    Repaint();
}
void TKitListBox::SetSelectedFontStyle(TFontStyles styles) {
    selectedFontStyle_ = styles;
    Repaint();
}
void TKitListBox::SetAlternateColors(bool on) {
    alternateColors_ = on;
    Repaint();
}
void TKitListBox::SetAltLineColor(TColor color) {
    altLineColor_ = color;
    Repaint();
}
void TKitListBox::SetAltFontColor(TColor color) {
    altFontColor_ = color;
    Repaint();
}
void TKitListBox::SetGridLines(TGridLines lines) {
    gridLines_ = lines;
    Repaint();
}
void TKitListBox::SetGridVertColor(TColor color) {
    gridVertColor_ = color;
    Repaint();
}
void TKitListBox::SetGridHorzColor(TColor color) {
    gridHorzColor_ = color;
    Repaint();
}
void TKitListBox::SetGridVertStyle(Qt::PenStyle style) {
    gridVertStyle_ = style;
    Repaint();
}
void TKitListBox::SetGridHorzStyle(Qt::PenStyle style) {
    gridHorzStyle_ = style;
    Repaint();
}
bool TKitListBox::BeveledFocus() const { return list_->BeveledFocus(); }
void TKitListBox::SetBeveledFocus(bool on) { list_->SetBeveledFocus(on); }
TColor TKitListBox::BevelFocusShadowColor() const { return list_->BevelFocusShadowColor(); }
void TKitListBox::SetBevelFocusShadowColor(TColor color) { list_->SetBevelFocusShadowColor(color); }
TColor TKitListBox::BevelFocusLightColor() const { return list_->BevelFocusLightColor(); }
void TKitListBox::SetBevelFocusLightColor(TColor color) { list_->SetBevelFocusLightColor(color); }
void TKitListBox::SetColumnOptions(TKitLabelOptions options) {
    columnOptions_ = options;
    Repaint();
}

void TKitListBox::Repaint() { list_->viewport()->update(); }

// ---- layout

int TKitListBox::ClientWidth() const { return viewport()->width(); }

void TKitListBox::SetVirtualWidth(int width) {
    if (width < 0) return;
    if (virtualAutoWidth_) {
        int sum = 0;
        for (const THeaderSection& section : sections_) sum += section.Width;
        width = sum > ClientWidth() ? sum : 0;
    }
    if (width == virtualWidth_) return;
    virtualWidth_ = width;
    if (width > 0) horizontalScrollBar()->setValue(0);
    Realign();
}

void TKitListBox::SetVirtualAutoWidth(bool on) {
    virtualAutoWidth_ = on;
    UpdateAutoWidth();
}

void TKitListBox::UpdateAutoWidth() {
    if (virtualAutoWidth_) SetVirtualWidth(virtualWidth_);
}

void TKitListBox::Realign() {
    if (realigning_) return;
    realigning_ = true;
    // The range first: the bars it brings change the client area the controls are laid out in.
    SetScrollRange(virtualWidth_ > 0 ? virtualWidth_ : 0, 0);
    const int top = headerVisible_ ? headerHeight_ : 0;
    const int width = virtualWidth_ > 0 ? virtualWidth_ : ClientWidth();
    header_->setVisible(headerVisible_);
    header_->setGeometry(0, 0, width, headerHeight_);
    list_->setGeometry(0, top, width, std::max(0, viewport()->height() - top));
    realigning_ = false;
    Repaint();
}

bool TKitListBox::viewportEvent(QEvent* event) {
    const bool result = TKitCustomScrollBox::viewportEvent(event);
    if (event->type() == QEvent::Resize && !realigning_) {
        UpdateAutoWidth();
        Realign();
    }
    return result;
}

void TKitListBox::resizeEvent(QResizeEvent* event) {
    TKitCustomScrollBox::resizeEvent(event);
    UpdateAutoWidth();
    Realign();
}

QStringList TKitListBox::SplitCells(const QString& row, QChar delimiter) {
    QStringList cells = row.split(delimiter);
    if (!cells.isEmpty() && cells.last().isEmpty() && row.endsWith(delimiter)) cells.removeLast();
    return cells;
}

std::vector<QRect> TKitListBox::CellRects(const std::vector<THeaderSection>& sections, const QRect& row,
                                          int clientWidth) {
    std::vector<QRect> rects;
    int left = row.left();
    for (const THeaderSection& section : sections) {
        const int right = std::min(left + section.Width - 1, clientWidth - 1);
        // Rectangles as the drawing takes them: right and bottom edges outside.
        rects.push_back(QRect(QPoint(left + 1, row.top()), QPoint(right - 1, row.bottom())));
        left = right + 1;
    }
    return rects;
}

std::vector<int> TKitListBox::VerticalLinePositions(const std::vector<THeaderSection>& sections, int left,
                                                    int clientWidth) {
    std::vector<int> positions;
    int x = left;
    for (const THeaderSection& section : sections) {
        x += section.Width;
        if (std::abs(x - clientWidth) > 1) positions.push_back(x - 1);
    }
    return positions;
}

// ---- drawing

void TKitListBox::DrawListItem(QPainter& painter, int row, const QRect& rect, bool selected) {
    if (destroying_ || row < 0 || row >= list_->Count()) return;
    const bool enabled = list_->isEnabled();
    TOwnerDrawState state = 0;
    if (selected) state |= odSelected;
    if (!enabled) state |= odDisabled;
    if (row == list_->ItemIndex() && list_->hasFocus()) state |= odFocused;
    if (style_ != lbStandard && OnDrawItem) {
        OnDrawItem(*this, painter, row, rect, state);
        return;
    }

    QFont font = list_->font();
    TColor background;
    TColor fontColor;
    if (selected) {
        background = selectedColor_;
        fontColor = selectedFontColor_;
        font.setBold(selectedFontStyle_ & fsBold);
        font.setItalic(selectedFontStyle_ & fsItalic);
        font.setUnderline(selectedFontStyle_ & fsUnderline);
        font.setStrikeOut(selectedFontStyle_ & fsStrikeOut);
    } else if (alternateColors_ && row % 2 == 1) {
        background = altLineColor_;
        fontColor = altFontColor_;
    } else {
        background = list_->Color();
        fontColor = list_->FontColor();
    }
    if (!enabled) fontColor = clInactiveCaption;
    if (OnGetLineSettings) OnGetLineSettings(*this, row, font, fontColor, background, state);
    if (!Transparent()) painter.fillRect(rect, KitColor(background));
    painter.setBrush(Qt::NoBrush);
    if (OnPrepareDrawItem) OnPrepareDrawItem(*this, painter, row, rect, state);

    const QString text = list_->GetItemText(row);
    if (text.trimmed().isEmpty()) return;
    const unsigned flags = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | KitLabelOptionFlags(columnOptions_);
    painter.setFont(font);
    if (sections_.empty()) {
        TRect r = TRect::FromQRect(rect.adjusted(2, 0, 0, 0));
        KitDrawText(painter, text, r, flags, fontColor);
    } else {
        const QStringList cells = SplitCells(text, delimiter_);
        const std::vector<QRect> rects = CellRects(sections_, rect, list_->viewport()->width());
        for (std::size_t i = 0; i < rects.size() && i < static_cast<std::size_t>(cells.size()); ++i) {
            if (rects[i].width() <= 0) continue;
            const Qt::Alignment alignment = sections_[i].Alignment;
            const unsigned align = (alignment & Qt::AlignRight)     ? unsigned(DT_RIGHT)
                                   : (alignment & Qt::AlignHCenter) ? unsigned(DT_CENTER)
                                                                    : unsigned(DT_LEFT);
            TRect r = TRect::FromQRect(rects[i]);
            painter.save();
            painter.setClipRect(rects[i]);
            KitDrawText(painter, cells[static_cast<int>(i)], r, flags | align, fontColor);
            painter.restore();
        }
    }
    if (gridLines_ == glHorizontal || gridLines_ == glBoth) {
        painter.setPen(QPen(KitColor(gridHorzColor_), 1, gridHorzStyle_));
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
}

void TKitListBox::PaintVerticalLines(QPainter& painter, const QRect& area) {
    if (destroying_ || (gridLines_ != glVertical && gridLines_ != glBoth)) return;
    // Drawn over the whole list area once a row with text is shown.
    bool anyText = false;
    for (int i = list_->TopIndex(); i < list_->Count() && !anyText; ++i) {
        const QRect r = list_->GetItemRect(i);
        if (r.top() > area.bottom()) break;
        anyText = r.intersects(area) && !list_->GetItemText(i).trimmed().isEmpty();
    }
    if (!anyText) return;
    painter.setPen(QPen(KitColor(gridVertColor_), 1, gridVertStyle_));
    for (int x : VerticalLinePositions(sections_, 0, area.width())) painter.drawLine(x, area.top(), x, area.bottom());
}

}  // namespace nemrix
