/*
 * Implements a push button that paints its own face, frame, glyph, popup arrow and caption. Mouse,
 * key, shortcut and dialog-key input all end in Click, which runs OnClick, then the action of the
 * button's kind, then the attached menu. The event handlers only change flags such as hovered_,
 * pressed_ and activeDefault_ and ask for a repaint; paintEvent derives the whole picture from
 * them. Buttons of one window do not know each other: each listens to the application's focus
 * changes and filters its window's key events to decide whether Enter or Esc belongs to it.
 */
#include "core/ui/QMXButton.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <algorithm>

#include "core/text/formats.h"


namespace nemrix {

namespace {

// These three read the palette on each call, so painting follows a palette change by itself.
// Colours copied into members do not, which is why changeEvent refreshes those.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }
QColor BtnHighlight() { return QApplication::palette().color(QPalette::Light); }
QColor BtnShadow() { return QApplication::palette().color(QPalette::Dark); }

// Lines of the given width around rect: top and left in one colour, bottom and right in the
// other; rect shrinks by the width. A dotted frame sets every other pixel.
void Frame3D(QPainter& p, QRect& rect, const QColor& topLeft, const QColor& bottomRight, int width,
             bool dotted) {
    // The parity of x + y decides, not the position along the edge: (0,0) is set, (1,0) is
    // skipped, (1,1) is set. The pattern therefore runs on unbroken around corners and from one
    // ring to the next.
    auto dot = [&](int x, int y, const QColor& c) {
        if (!dotted || ((x + y) & 1) == 0) p.fillRect(x, y, 1, 1, c);
    };
    for (int i = 0; i < width; ++i) {
        // A rect used up by earlier rings ends the drawing before right or bottom fall below left
        // or top.
        if (rect.width() <= 0 || rect.height() <= 0) return;
        // QRect edges are inclusive: a 75 x 25 rect at the origin gives r = 74 and b = 24.
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        if (dotted) {
            for (int x = l; x < r; ++x) dot(x, t, topLeft);
            for (int y = t; y < b; ++y) dot(l, y, topLeft);
            for (int y = t; y <= b; ++y) dot(r, y, bottomRight);
            for (int x = l; x <= r; ++x) dot(x, b, bottomRight);
        } else {
            // The top and left lines stop one pixel short, so the top-right and bottom-left
            // corners belong to the bottomRight colour. In the 75 x 25 case the top line covers x
            // 0 to 73 and the right line fills x = 74 over the full height.
            p.fillRect(l, t, r - l, 1, topLeft);
            p.fillRect(l, t, 1, b - t, topLeft);
            p.fillRect(r, t, 1, b - t + 1, bottomRight);
            p.fillRect(l, b, r - l + 1, 1, bottomRight);
        }
        // The caller's rect is changed as well, so a second frame drawn with it lands inside the
        // first: 75 x 25 becomes 73 x 23 after one ring.
        rect.adjust(1, 1, -1, -1);
    }
}

// The image with every pixel of its bottom-left colour made transparent.
QImage Keyed(const QImage& image) {
    // A null image has no bottom-left pixel to read the key from.
    if (image.isNull()) return image;
    // ARGB32 makes each scan line an array of QRgb, which the cast below relies on. The caller's
    // image stays unchanged, as scanLine detaches shared data.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // The comparison covers all 32 bits, alpha included. If the corner is already fully
    // transparent, no visible pixel is touched.
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (line[x] == key) line[x] = 0;
    }
    return out;
}

// The opaque pixels of a keyed image painted in one colour.
QImage MaskIn(const QImage& keyed, const QColor& color) {
    // A new QImage of this format holds undefined pixels; no fill is needed because the loops
    // write every one of them.
    QImage out(keyed.size(), QImage::Format_ARGB32);
    const QRgb c = color.rgb();
    for (int y = 0; y < keyed.height(); ++y) {
        auto* src = reinterpret_cast<const QRgb*>(keyed.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Alpha is tested only for zero, so half-transparent edge pixels come out fully opaque.
        for (int x = 0; x < keyed.width(); ++x) dst[x] = qAlpha(src[x]) ? (c | 0xFF000000u) : 0;
    }
    return out;
}

// Gives the sunken look of a disabled picture. The light copy, one pixel down and to the right,
// has to go first: the dark copy then covers it except along the lower right edges.
void DrawEmbossed(QPainter& p, const QPoint& at, const QImage& keyed) {
    p.drawImage(at + QPoint(1, 1), MaskIn(keyed, BtnHighlight()));
    p.drawImage(at, MaskIn(keyed, BtnShadow()));
}

// The small arrow drawn beside the glyph when a popup menu is attached.
QImage PopupArrow() {
    QImage img(7, 4, QImage::Format_ARGB32);
    // The constructor leaves the pixels undefined, and the loop below sets only those of the
    // triangle.
    img.fill(0);
    // Rows shrink by one pixel at each end: 7, 5, 3 and 1 pixels wide, which points the arrow
    // down.
    for (int row = 0; row < 4; ++row)
        for (int x = row; x < 7 - row; ++x) img.setPixel(x, row, 0xFF000000u);
    return img;
}

// The disabled icon mode supplies the grey variant. If the style has no picture, the result is a
// null image; GlyphRect then returns an invalid rect and the button shows its caption alone.
QImage KindGlyph(QStyle::StandardPixmap sp, bool grey) {
    QIcon icon = QApplication::style()->standardIcon(sp);
    QPixmap pm = icon.pixmap(QSize(16, 16), grey ? QIcon::Disabled : QIcon::Normal);
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    return img;
}

}  // namespace

// With mouse tracking off, move events arrive only while a mouse button is held, which is the case
// mouseMoveEvent deals with. The margins are computed here because they depend on the style. The
// focusChanged connection has this as its context, so it ends with the button.
TQMXCustomButton::TQMXCustomButton(QWidget* parent) : QWidget(parent) {
    resize(75, 25);
    setAttribute(Qt::WA_Hover, false);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    color_ = ButtonFace();
    fontColor_ = QApplication::palette().color(QPalette::ButtonText);
    ApplyStyleMargins();
    startTimer_.setInterval(repeatStart_);
    repeatTimer_.setInterval(repeatInterval_);
    connect(&startTimer_, &QTimer::timeout, this, [this] { StartTimerTick(); });
    connect(&repeatTimer_, &QTimer::timeout, this, [this] { RepeatTimerTick(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
}

TQMXCustomButton::~TQMXCustomButton() = default;

// Styles that take their background from the palette and get a second, inner frame in paintEvent.
// For these color_ is overwritten by ForceFaceColor.
bool TQMXCustomButton::FaceStyle() const {
    return style_ == stDefault || style_ == stFrameLowered || style_ == stFrameRaised;
}

QColor TQMXCustomButton::DefaultLeftTop() const {
    return style_ == stFrameLowered ? BtnShadow() : BtnHighlight();
}

QColor TQMXCustomButton::DefaultRightBottom() const {
    if (style_ == stDefault) return QColor(Qt::black);
    if (style_ == stFrameLowered) return BtnHighlight();
    return BtnShadow();
}

// Recomputes the frame colours only in cmDefault mode, so colours chosen by the caller survive a
// change of style or palette.
void TQMXCustomButton::ApplyStyleMargins() {
    if (marginStyle_ != cmDefault) return;
    marginLT_ = DefaultLeftTop();
    marginRB_ = DefaultRightBottom();
}

void TQMXCustomButton::ForceFaceColor() {
    if (FaceStyle()) color_ = ButtonFace();
}

// style_ has to be set first, as both helpers read it.
void TQMXCustomButton::SetButtonStyle(TStyle style) {
    style_ = style;
    ApplyStyleMargins();
    ForceFaceColor();
    update();
}

// Going back to cmDefault replaces custom colours at once; any other mode keeps the current ones.
void TQMXCustomButton::SetColorMarginStyle(TColorMarginDefault style) {
    marginStyle_ = style;
    ApplyStyleMargins();
    update();
}

// Passing the colour the style would use anyway does not switch to cmCustom, so the margin goes on
// following later style changes.
void TQMXCustomButton::SetColorMarginLeftTop(const QColor& color) {
    marginLT_ = color;
    if (color != DefaultLeftTop()) marginStyle_ = cmCustom;
    update();
}

void TQMXCustomButton::SetColorMarginRightBottom(const QColor& color) {
    marginRB_ = color;
    if (color != DefaultRightBottom()) marginStyle_ = cmCustom;
    update();
}

// In a face style the given colour is replaced at once and not kept for a later change of style.
void TQMXCustomButton::SetColor(const QColor& color) {
    color_ = color;
    ForceFaceColor();
    update();
}

void TQMXCustomButton::SetFontColor(const QColor& color) {
    fontColor_ = color;
    update();
}

void TQMXCustomButton::SetCaption(const QString& caption) {
    caption_ = caption;
    UpdateShortcut();
    update();
}

// Guesses how many equal pictures lie side by side in a strip, taking them as square. 32 x 16
// gives 2; 80 x 16 would give 5, more than the four allowed, and counts as 1. For widths that are
// no multiple of the height, 24 x 16 counts as 1, while 40 x 16 is ambiguous and keeps the
// previous count.
int TQMXCustomButton::GlyphCountFor(const QImage& image, int previous) {
    if (image.isNull() || image.height() <= 0) return previous;
    const int w = image.width(), h = image.height();
    if (w % h == 0) {
        int n = w / h;
        return (n > 4 || n < 1) ? 1 : n;
    }
    if (w / h < 2) return 1;
    return previous;
}

// A picture of one's own turns the kind into skCustom, after which KindAction does nothing for
// this button. The count is guessed anew here, so SetNumGlyphs has to be called after this, not
// before.
void TQMXCustomButton::SetGlyph(const QImage& glyph) {
    glyph_ = glyph;
    numGlyphs_ = GlyphCountFor(glyph, numGlyphs_);
    kind_ = skCustom;
    update();
}

void TQMXCustomButton::SetGlyphHot(const QImage& glyph) {
    glyphHot_ = glyph;
    numGlyphsHot_ = GlyphCountFor(glyph, numGlyphsHot_);
    kind_ = skCustom;
    update();
}

void TQMXCustomButton::SetNumGlyphs(int n) {
    numGlyphs_ = std::clamp(n, 1, 4);
    update();
}

void TQMXCustomButton::SetNumGlyphsHot(int n) {
    numGlyphsHot_ = std::clamp(n, 1, 4);
    update();
}

void TQMXCustomButton::SetLayout(TLayout layout) {
    layout_ = layout;
    update();
}

void TQMXCustomButton::SetSpacing(int spacing) {
    spacing_ = std::clamp(spacing, 1, 5);
    update();
}

void TQMXCustomButton::SetSpacingLayout(int shift) {
    spacingLayout_ = std::clamp(shift, -5, 5);
    update();
}

void TQMXCustomButton::SetHotTrack(bool on) {
    hotTrack_ = on;
    update();
}

void TQMXCustomButton::SetHotTrackColor(const QColor& color) {
    hotTrackColor_ = color;
    update();
}

void TQMXCustomButton::SetShowFocused(bool on) {
    showFocused_ = on;
    update();
}

QMenu* TQMXCustomButton::PopupMenu() const { return popup_.data(); }

void TQMXCustomButton::SetPopupMenu(QMenu* menu) {
    popup_ = menu;
    update();
}

void TQMXCustomButton::SetPopupMenuMark(bool on) {
    popupMark_ = on;
    update();
}

void TQMXCustomButton::SetPopupMenuMarkGap(int gap) {
    popupMarkGap_ = std::clamp(gap, 1, 5);
    update();
}

// The lower bound matters because a QTimer with interval 0 fires on every pass of the event loop.
void TQMXCustomButton::SetRepeatStartInterval(int ms) {
    repeatStart_ = std::max(1, ms);
    startTimer_.setInterval(repeatStart_);
}

void TQMXCustomButton::SetRepeatInterval(int ms) {
    repeatInterval_ = std::max(1, ms);
    repeatTimer_.setInterval(repeatInterval_);
}

// While some button of this window has the focus, that button holds the active default role, so
// only default_ is stored and OnFocusChanged applies it later. With the focus elsewhere or
// nowhere, the role is taken or given up at once.
void TQMXCustomButton::SetDefault(bool on) {
    default_ = on;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != window() || !qobject_cast<TQMXCustomButton*>(focus))
        SetDefaultStyle(on);
}

void TQMXCustomButton::SetHintSecondLine(const QString& text) {
    hintSecondLine_ = text;
    UpdateToolTip();
}

void TQMXCustomButton::SetHint(const QString& hint) {
    hint_ = hint;
    UpdateToolTip();
}

// The second line appears only below a non-empty hint. Both setters come through here, so their
// order does not matter.
void TQMXCustomButton::UpdateToolTip() {
    QString tip = hint_;
    if (!tip.isEmpty() && !hintSecondLine_.isEmpty()) tip += QLatin1Char('\n') + hintSecondLine_;
    setToolTip(tip);
}

// Sets caption, shortcut, pictures and dialog-key role together, replacing an earlier caption and
// glyphs. With skCustom all of these stay as they are.
void TQMXCustomButton::SetButtonKind(TKind kind) {
    kind_ = kind;
    if (kind == skCustom) {
        update();
        return;
    }
    struct KindInfo {
        const char* caption;
        QStyle::StandardPixmap pixmap;
    };
    // Indexed by the value of TKind, so the rows must keep the order of that enum, and a new kind
    // needs its row at the matching place.
    static const KindInfo kInfo[] = {
        {"", QStyle::SP_CustomBase},
        {"OK", QStyle::SP_DialogOkButton},
        {"Cancel", QStyle::SP_DialogCancelButton},
        {"&Help", QStyle::SP_DialogHelpButton},
        {"&Yes", QStyle::SP_DialogOkButton},
        {"&No", QStyle::SP_DialogNoButton},
        {"&Close", QStyle::SP_DialogCloseButton},
        {"Abort", QStyle::SP_DialogCancelButton},
        {"&Retry", QStyle::SP_DialogRetryButton},
        {"&Ignore", QStyle::SP_DialogIgnoreButton},
        {"&All", QStyle::SP_DialogYesToAllButton},
        {"&Silly", QStyle::SP_MessageBoxQuestion},
    };
    const KindInfo& info = kInfo[kind];
    // Goes through the setter so that the mnemonic is registered too: "&Yes" yields Alt+Y, "OK"
    // yields no shortcut.
    SetCaption(QString::fromLatin1(info.caption));
    // At rest the grey picture, under the mouse the coloured one.
    glyph_ = KindGlyph(info.pixmap, true);
    // The members are assigned directly because SetGlyph and SetGlyphHot would reset kind_ to
    // skCustom.
    glyphHot_ = KindGlyph(info.pixmap, false);
    numGlyphs_ = 1;
    numGlyphsHot_ = 1;
    // cancel_ lets eventFilter answer Esc, and the default role lets it answer Enter.
    if (kind == skCancel || kind == skNo) cancel_ = true;
    if (kind == skOK || kind == skYes) SetDefault(true);
    update();
}

// activeDefault_ is the flag that keyPressEvent and eventFilter consult for Enter; default_ is
// only the standing wish to hold that role.
void TQMXCustomButton::SetDefaultStyle(bool active) {
    if (activeDefault_ == active) return;
    activeDefault_ = active;
    update();
}

// Called for every focus change in the application. Focus going to another window or leaving the
// application changes nothing. Within the window a focused button takes the role; when focus moves
// on to, say, an edit field, it returns to the button with default_ set.
void TQMXCustomButton::OnFocusChanged(QWidget* /*old*/, QWidget* now) {
    if (now == nullptr || now->window() != window()) return;
    bool active = (now == this) || (!qobject_cast<TQMXCustomButton*>(now) && default_);
    SetDefaultStyle(active);
}

// Keeps one shortcut object per button and only changes its key, so the connection is made once. A
// caption without a mnemonic removes it.
void TQMXCustomButton::UpdateShortcut() {
    QKeySequence seq = QKeySequence::mnemonic(caption_);
    if (seq.isEmpty()) {
        delete shortcut_;
        shortcut_ = nullptr;
        return;
    }
    if (shortcut_ == nullptr) {
        shortcut_ = new QShortcut(this);
        shortcut_->setContext(Qt::WindowShortcut);
        connect(shortcut_, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) Click();
        });
    }
    shortcut_->setKey(seq);
}

// The common end of all user input. OnClick may destroy the button, and so may code run by closing
// the window, hence the guard test after each step before a member is touched again.
void TQMXCustomButton::Click() {
    QPointer<TQMXCustomButton> guard(this);
    if (OnClick) OnClick(this);
    if (!guard) return;
    KindAction();
    if (!guard) return;
    if (popup_ && isEnabled()) ShowPopup();
}

// Result kinds finish the enclosing QDialog with their code; in a window that is no QDialog they
// have no effect. skClose asks the window to close, which its closeEvent can refuse.
void TQMXCustomButton::KindAction() {
    int result = mrNone;
    switch (kind_) {
    case skOK: result = mrOk; break;
    case skCancel: result = mrCancel; break;
    case skYes: result = mrYes; break;
    case skNo: result = mrNo; break;
    case skAbort: result = mrAbort; break;
    case skRetry: result = mrRetry; break;
    case skIgnore: result = mrIgnore; break;
    case skAll: result = mrAll; break;
    case skClose:
        if (QWidget* w = window()) w->close();
        return;
    case skHelp:
        // The nearest non-zero HelpContext property wins, starting with the button itself.
        // parentWidget also leads from a dialog to its owner, so the search can go on beyond this
        // window.
        for (QWidget* w = this; w != nullptr; w = w->parentWidget()) {
            bool ok = false;
            int context = w->property("HelpContext").toInt(&ok);
            if (ok && context != 0) {
                ShowHelpContext(context);
                break;
            }
        }
        return;
    default: return;
    }
    if (auto* dlg = qobject_cast<QDialog*>(window())) dlg->done(result);
}

// The flat styles show a frame only under the mouse or while pressed. The other styles keep a
// constant width, so their face does not shift on hover.
int TQMXCustomButton::FrameWidth() const {
    const bool active = hovered_ || pressed_;
    switch (style_) {
    case stFlat:
    case stFlatDot: return active ? 1 : 0;
    case stNone: return 0;
    case stRaisedDot: return 2;
    default: return 1;
    }
}

// Size of a single picture of the strip: 64 x 16 with a count of 4 gives 16 x 16. Layout uses this
// size even when the hot glyph is the one drawn.
QSize TQMXCustomButton::GlyphSize() const {
    if (glyph_.isNull()) return QSize();
    return QSize(glyph_.width() / std::max(1, numGlyphs_), glyph_.height());
}

// Picks the picture for the current state. A disabled button uses the second picture of its strip;
// if there is just one, emboss tells the caller to draw that one sunken instead. A hot glyph
// counts only when glyph_ is set as well.
QImage TQMXCustomButton::CurrentGlyphImage(bool* emboss) const {
    *emboss = false;
    if (glyph_.isNull()) return QImage();
    if (hovered_ && isEnabled() && !glyphHot_.isNull()) {
        int w = glyphHot_.width() / std::max(1, numGlyphsHot_);
        // Cutting before keying makes each picture use its own bottom-left pixel as the
        // transparent colour.
        return Keyed(glyphHot_.copy(0, 0, w, glyphHot_.height()));
    }
    const QSize gs = GlyphSize();
    int index = 0;
    if (!isEnabled()) {
        if (numGlyphs_ >= 2) index = 1;
        else *emboss = true;
    }
    return Keyed(glyph_.copy(index * gs.width(), 0, gs.width(), gs.height()));
}

// Places the glyph so that it and the caption are centred as a pair; paintEvent then hangs the
// caption on this rect. With a width of 75, a caption of 30 and a glyph of 16, blGlyphLeft gives x
// = (75 - 30 - 16) / 2 = 14, less spacingLayout_. An invalid rect means there is no glyph.
QRect TQMXCustomButton::GlyphRect() const {
    const QSize gs = GlyphSize();
    if (gs.isEmpty()) return QRect();
    QFontMetrics fm(font());
    const QRect r = rect();
    // The ampersand is only a mnemonic mark and takes no room on screen, so it is dropped before
    // measuring.
    const int capW = caption_.isEmpty() ? 0 : fm.horizontalAdvance(QString(caption_).remove(QLatin1Char('&')));
    const int capH = caption_.isEmpty() ? 0 : fm.height();
    const bool arrow = popupMark_;
    int x, y;
    if (caption_.isEmpty()) {
        // Moving left makes room for the popup arrow that paintEvent draws to the right of the
        // glyph.
        x = r.left() + (r.width() - gs.width()) / 2 - (arrow ? 5 : 0);
        y = r.top() + (r.height() - gs.height()) / 2;
    } else {
        switch (layout_) {
        case blGlyphLeft:
            x = r.left() + (r.width() - capW - gs.width()) / 2 - spacingLayout_;
            y = r.top() + (r.height() - gs.height()) / 2;
            break;
        case blGlyphRight:
            x = r.left() + (r.width() + capW - gs.width()) / 2 + spacingLayout_;
            y = r.top() + (r.height() - gs.height()) / 2;
            break;
        case blGlyphBottom:
            x = r.left() + (r.width() - gs.width()) / 2;
            y = capH / 2 + r.top() + (r.height() - gs.height()) / 2 + spacingLayout_;
            break;
        case blGlyphTop:
        default:
            x = r.left() + (r.width() - gs.width()) / 2;
            y = r.top() + (r.height() - gs.height()) / 2 - capH / 2 - spacingLayout_;
            break;
        }
    }
    // The pressed shift is part of the returned rect, so whatever is positioned from it moves
    // along.
    if (pressed_) {
        ++x;
        ++y;
    }
    return QRect(QPoint(x, y), gs);
}

// Paints from back to front: background, frames, glyph with arrow, focus rectangle, caption. It
// reads state and changes none.
void TQMXCustomButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    const int fw = FrameWidth();
    const bool dotted = style_ == stFlatDot || style_ == stRaisedDot;
    const QColor background = FaceStyle() ? ButtonFace() : color_;
    QColor lt = marginLT_, rb = marginRB_;
    // Exchanging light and dark turns a raised frame into a sunken one.
    if (pressed_) std::swap(lt, rb);

    p.fillRect(r, background);
    if (style_ != stNone && fw > 0) Frame3D(p, r, lt, rb, fw, dotted);
    if (FaceStyle()) {
        // Frame3D has already shrunk r, so this second frame lies inside the first. stFrameRaised
        // goes in one pixel more and leaves a ring of face colour between the two.
        QRect inner = r;
        if (style_ == stFrameRaised) inner.adjust(1, 1, -1, -1);
        const QColor hi = pressed_ ? BtnShadow() : BtnHighlight();
        const QColor sh = pressed_ ? BtnHighlight() : BtnShadow();
        Frame3D(p, inner, hi, sh, 1, false);
    }

    // Glyph and popup arrow.
    const QRect gr = GlyphRect();
    if (gr.isValid()) {
        bool emboss = false;
        QImage img = CurrentGlyphImage(&emboss);
        if (emboss) DrawEmbossed(p, gr.topLeft(), img);
        else p.drawImage(gr.topLeft(), img);
        // With the caption beside the glyph the arrow is left out, since the caption starts only
        // spacing_ pixels away from the glyph.
        const bool sideCaption = !caption_.isEmpty() && (layout_ == blGlyphLeft || layout_ == blGlyphRight);
        if (popupMark_ && !sideCaption) {
            QImage arrow = PopupArrow();
            QPoint at(gr.right() + 1 + popupMarkGap_, gr.top() + (gr.height() - arrow.height()) / 2);
            if (!isEnabled()) DrawEmbossed(p, at, arrow);
            else p.drawImage(at, arrow);
        }
    }

    // Focus rectangle.
    if (showFocused_ && focusedForDrawing_ &&
        (style_ == stDefault || style_ == stRaised || style_ == stFrameLowered || style_ == stFrameRaised)) {
        QPen pen(fontColor_, 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Starts from rect() because r has shrunk. A one-pixel pen paints one pixel beyond the
        // rect's size, so the far sides take 4 to the near sides' 3: at 75 x 25 the line runs from
        // 3 to 71 and from 3 to 21, leaving 3 pixels on every side.
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }

    // Caption.
    if (!caption_.isEmpty()) {
        p.setFont(font());
        QFontMetrics fm(font());
        const QString plain = QString(caption_).remove(QLatin1Char('&'));
        const QSize cs(fm.horizontalAdvance(plain), fm.height());
        QRect cr;
        if (!gr.isValid()) {
            cr = QRect(QPoint((width() - cs.width()) / 2, (height() - cs.height()) / 2), cs);
            if (pressed_) cr.translate(1, 1);
        } else {
            switch (layout_) {
            case blGlyphLeft:
                // gr already holds the pressed shift, so only the axis not derived from gr adds
                // it: y here, x when the glyph is above or below.
                cr = QRect(QPoint(gr.right() + 1 + spacing_, (height() - cs.height()) / 2 + (pressed_ ? 1 : 0)), cs);
                break;
            case blGlyphRight:
                cr = QRect(QPoint(gr.left() - spacing_ - cs.width(), (height() - cs.height()) / 2 + (pressed_ ? 1 : 0)), cs);
                break;
            case blGlyphTop:
                cr = QRect(QPoint((width() - cs.width()) / 2 + (pressed_ ? 1 : 0), gr.bottom() + 1 + spacing_), cs);
                break;
            case blGlyphBottom:
            default:
                cr = QRect(QPoint((width() - cs.width()) / 2 + (pressed_ ? 1 : 0), gr.top() - spacing_ - cs.height()), cs);
                break;
            }
        }
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (!isEnabled()) {
            p.setPen(BtnHighlight());
            // As with the embossed glyph, the light copy goes down first and the dark text over
            // it. caption_ keeps its ampersand here because TextShowMnemonic turns it into the
            // underline.
            p.drawText(cr.translated(1, 1), flags, caption_);
            p.setPen(BtnShadow());
            p.drawText(cr, flags, caption_);
        } else {
            p.setPen(hovered_ && hotTrack_ ? hotTrackColor_ : fontColor_);
            p.drawText(cr, flags, caption_);
        }
    }
}

// Reached from both enterEvent and the tracking during a drag; the hovered_ test makes a second
// call harmless, so OnMouseOver runs once per entry.
void TQMXCustomButton::DoMouseEnter() {
    if (!isEnabled() || hovered_) return;
    if (OnMouseOver) OnMouseOver(this);
    hovered_ = true;
    if (cursorHand_) setCursor(Qt::PointingHandCursor);
    if (playMusic_) QApplication::beep();
    mouseOutside_ = false;
    repaint();
}

// pressed_ is left set, so dragging out and back in before releasing still clicks. The auto-repeat
// does not resume on return, as DoMouseEnter starts no timer.
void TQMXCustomButton::DoMouseLeave() {
    if (!isEnabled() || !hovered_) return;
    if (OnMouseOut) OnMouseOut(this);
    unsetCursor();
    StopRepeat();
    hovered_ = false;
    mouseOutside_ = true;
    repaint();
}

void TQMXCustomButton::StopRepeat() {
    startTimer_.stop();
    repeatTimer_.stop();
}

void TQMXCustomButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    DoMouseEnter();
}

void TQMXCustomButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    DoMouseLeave();
}

void TQMXCustomButton::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held the toolkit holds back enter and leave; track them here.
    if (event->buttons() & Qt::LeftButton) {
        // Dragging to x = 80 on a button 75 wide counts as leaving and stops the repeat.
        const bool inside = rect().contains(event->position().toPoint());
        if (inside && !hovered_) DoMouseEnter();
        else if (!inside && hovered_) DoMouseLeave();
    }
    QWidget::mouseMoveEvent(event);
}

void TQMXCustomButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    // hovered_ can be false with the mouse already over the button, for example after it was
    // disabled and enabled again, since no new enter event comes then.
    if (!hovered_) DoMouseEnter();
    if (repeatAction_) startTimer_.start(repeatStart_);
    pressed_ = true;
    repaint();
    // Blocks until the menu closes and leaves pressed_ false, so a release arriving afterwards
    // does not count as a click.
    if (popup_) ShowPopup();
}

// Runs the menu in a nested event loop. inPopup_ stops a second menu from opening meanwhile, and
// the guard covers the button being destroyed while the menu was open.
void TQMXCustomButton::ShowPopup() {
    if (!popup_ || inPopup_) return;
    QPointer<TQMXCustomButton> guard(this);
    inPopup_ = true;
    pressed_ = true;
    repaint();
    QPoint at;
    const QSize ms = popup_->sizeHint();
    switch (positionPopup_) {
    // The menu's width is needed to set its right edge beside the button: a menu 120 wide starts
    // 121 pixels left of the button's left edge.
    case puLeft: at = mapToGlobal(QPoint(-1, 0)) - QPoint(ms.width(), 0); break;
    case puRight: at = mapToGlobal(QPoint(width() + 1, 0)); break;
    case puDown:
    default: at = mapToGlobal(QPoint(-1, height())); break;
    }
    popup_->exec(at);
    if (!guard) return;
    inPopup_ = false;
    pressed_ = false;
    StopRepeat();
    repaint();
}

// The old pressed_ is saved, then the button is drawn raised before Click, so it does not look
// stuck while a long handler runs. Releasing outside the button cancels the click.
void TQMXCustomButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasPressed = pressed_;
    if (isEnabled() && !mouseOutside_) StopRepeat();
    pressed_ = false;
    repaint();
    if (wasPressed && isEnabled() && rect().contains(event->position().toPoint())) Click();
}

// First stage of the auto-repeat: ends the initial delay and hands over to the second timer
// without clicking itself. With a start of 500 ms and an interval of 100 ms the first OnClick
// comes at about 600 ms.
void TQMXCustomButton::StartTimerTick() {
    if (!repeatAction_) return;
    startTimer_.stop();
    repeatTimer_.start(repeatInterval_);
}

// Calls OnClick directly rather than Click, so holding the button neither closes a dialog nor
// opens the menu again and again.
void TQMXCustomButton::RepeatTimerTick() {
    if (repeatAction_ && OnClick) OnClick(this);
}

void TQMXCustomButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad modifier is masked out so that the keypad's Enter counts as a plain key.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Auto-repeated presses are skipped, so a held key clicks once. Keys not taken here travel on
    // to the parents and may reach the window, where eventFilter sees them.
    if (plain && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || ((key == Qt::Key_Return || key == Qt::Key_Enter) && activeDefault_))) {
        Click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TQMXCustomButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focusedForDrawing_ = true;
    update();
}

void TQMXCustomButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focusedForDrawing_ = false;
    if (showFocused_) update();
}

void TQMXCustomButton::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::EnabledChange:
        // DoMouseLeave does nothing on a disabled button, so hover, press and cursor have to be
        // reset here or they would stay as they were.
        if (!isEnabled()) {
            StopRepeat();
            hovered_ = false;
            pressed_ = false;
            unsetCursor();
        }
        repaint();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Refreshes the palette colours held in members; custom margins and the colour of non-face
        // styles stay.
        ForceFaceColor();
        ApplyStyleMargins();
        update();
        break;
    case QEvent::ParentChange:
        WatchWindow();
        break;
    default: break;
    }
    QWidget::changeEvent(event);
}

bool TQMXCustomButton::event(QEvent* event) {
    // ParentChange reaches only the widget whose own parent changes. If an ancestor was moved to
    // another window, showing the button is the moment to notice it.
    if (event->type() == QEvent::Show) WatchWindow();
    return QWidget::event(event);
}

// Moves the key filter to the current window, leaving the old one first so that its keys no longer
// trigger this button. A button that is itself the window needs no filter: its keys arrive in
// keyPressEvent.
void TQMXCustomButton::WatchWindow() {
    QWidget* w = window();
    if (w == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    if (w != nullptr && w != this) w->installEventFilter(this);
}

// Enter and Esc that no control of the window took: the active default button and the cancel
// button answer them, as dialog keys.
bool TQMXCustomButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        const bool plain = (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // A hidden, disabled or unfocusable button leaves the key to others.
        const bool able = isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus;
        if (plain && able &&
            (((key == Qt::Key_Return || key == Qt::Key_Enter) && activeDefault_) ||
             (key == Qt::Key_Escape && cancel_))) {
            // Returning true keeps the key from the window's own handler; a QDialog would
            // otherwise act on Enter or Esc as well.
            Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace nemrix
