/*
 * Keeps a ready-drawn picture of a panel's background, from which the panel paints itself and
 * serves parts to its children. The base class draws it from an image list, the derived one from a
 * fill with effects, and adds a caption painted over it. Changes arrive in FaceChanged, which
 * rebuilds the picture, repaints and, where others show the picture, has them refreshed. Without a
 * picture, requests go on to the inherited background. Nothing is built while loading; Loaded does
 * it at the end.
 */
#include "uikit/ui/KitCustomParentPanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitClass.h"
#include "uikit/KitFillObject.h"

namespace nemrix {

namespace {

// A bitmap larger than the client area in both directions (the client rectangle's bottom-right
// corner lies inside it).
bool CoversClient(const QImage& bitmap, const QWidget* control) {
    // Both comparisons are strict: a 200 x 100 bitmap covers a 150 x 80 control, but not one of
    // 150 x 100 or of its own size.
    return !bitmap.isNull() && control->width() < bitmap.width() && control->height() < bitmap.height();
}

}  // namespace

// ---- TKitCustomParentPanel

TKitCustomParentPanel::TKitCustomParentPanel(QWidget* parent) : TKitCustomBevelPanel(parent) {}

// HandleChange returns at once when this is set, so a late notification builds no picture.
TKitCustomParentPanel::~TKitCustomParentPanel() { destroying_ = true; }

void TKitCustomParentPanel::SetBackgroundBitmap(QImage bitmap) {
    // Only real pictures count as builds; a null one just clears the background.
    if (!bitmap.isNull()) ++backgroundBuilds_;
    background_ = std::move(bitmap);
    backgroundChanged_ = true;
}

void TKitCustomParentPanel::UpdateBackground(bool force) {
    if (ImageMissing() || GetFaceTransparent()) {
        SetBackgroundBitmap(QImage());
        return;
    }
    // A picture that still covers the shrunken panel is kept; force is for changes of its content.
    if (!force && CoversClient(background_, this)) return;
    // At least 1 x 1, because a QImage with a zero side is null, and a null picture here means
    // that the panel has none.
    QImage bitmap(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    bitmap.fill(KitColor(GetFaceColor()));
    // Without palettes on displays of 8 bits or less when the kit application asks so.
    TKitApplication* app = KitApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool lowColour = app != nullptr && (app->Options() & TKitApplication::kOptionNoPalette) &&
                           screen != nullptr && screen->depth() <= 8;
    {
        // The block ends the painter before the bitmap is moved into background_.
        QPainter p(&bitmap);
        ImageList()->DrawInRect(p, Rect(0, 0, bitmap.width(), bitmap.height()), ListIndex(), ImageIndex(),
                                lowColour ? unsigned(kpTile) : unsigned(kpTile | kpPalette));
    }
    SetBackgroundBitmap(std::move(bitmap));
}

// Naming the effects object as sender makes the change handler refresh the background users too.
void TKitCustomParentPanel::RefreshBackground() { FaceChanged(BackFX()); }

bool TKitCustomParentPanel::HasBackground() const {
    if (!GetFaceTransparent()) return !background_.isNull();
    return TKitCustomBevelPanel::HasBackground();
}

const QImage* TKitCustomParentPanel::GetBackgroundBitmap() const {
    return background_.isNull() ? TKitCustomBevelPanel::GetBackgroundBitmap() : &background_;
}

QPoint TKitCustomParentPanel::TranslateToBackground(QPoint point) const {
    return background_.isNull() ? TKitCustomBevelPanel::TranslateToBackground(point) : point;
}

bool TKitCustomParentPanel::PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) {
    if (Loading()) return false;
    if (background_.isNull()) return TKitCustomBevelPanel::PaintBackgroundPart(p, r, offset);
    // The part under r, moved by the offset (a child's place on the panel). Painting the whole
    // control, the painter's clip keeps the copy to what needs it.
    p.drawImage(QPoint(r.Left, r.Top), background_, QRect(r.Left + offset.x(), r.Top + offset.y(), r.Width(), r.Height()));
    return true;
}

// Also true for the panel's own picture, since PaintBackground tries PaintBackgroundPart only when
// this says yes.
bool TKitCustomParentPanel::UsesParentBackground() const { return !background_.isNull() || HasBackground(); }

void TKitCustomParentPanel::PaintBackground(QPainter& p) {
    if (UsesParentBackground() && PaintBackgroundPart(p, ClientRect(), QPoint())) return;
    TKitCustomBevelPanel::PaintBackground(p);
}

void TKitCustomParentPanel::HandleChange(QObject* sender) {
    if (Loading() || destroying_) return;
    UpdateBackground(true);
    if (sender == Bevel()) {
        // The bevel panel's handler is called by its class name; a virtual call would come back
        // here without end.
        TKitCustomBevelPanel::FaceChanged(sender);
        QEvent changed(CM_BEVELCHANGED);
        QCoreApplication::sendEvent(this, &changed);
        return;
    }
    update();
    if (sender != nullptr && sender == BackFX()) RefreshBackgroundUsers();
}

void TKitCustomParentPanel::FaceChanged(QObject* sender) {
    if (IsUpdating()) return;
    HandleChange(sender);
}

bool TKitCustomParentPanel::ShowDesignFrame() const { return TKitCustomBevelPanel::ShowDesignFrame() && ImageMissing(); }

void TKitCustomParentPanel::Loaded() {
    TKitCustomBevelPanel::Loaded();
    UpdateBackground(true);
}

void TKitCustomParentPanel::ImageListChanged(QObject*) {
    if (Loading()) return;
    UpdateBackground(true);
    RefreshBackgroundUsers();
}

void TKitCustomParentPanel::resizeEvent(QResizeEvent* e) {
    // Unforced, so shrinking in both directions reuses the picture.
    if (!Loading()) UpdateBackground(false);
    TKitCustomBevelPanel::resizeEvent(e);
}

// ---- TKitCustomPanelFill

TKitCustomPanelFill::TKitCustomPanelFill(QWidget* parent)
    : TKitCustomParentPanel(parent), fill_(new TKitFillObject(this)), caption_(new TKitFxCaption(this)) {
    // The sender is passed on because FaceChanged treats fill, caption and bevel differently.
    fill_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
    caption_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
}

TKitCustomPanelFill::~TKitCustomPanelFill() {
    // Both objects outlive this destructor body, so they are unhooked first; a later change would
    // call into a partly destroyed panel.
    fill_->OnChange = nullptr;
    caption_->OnChange = nullptr;
}

void TKitCustomPanelFill::SetCaption(const QString& value) {
    if (value == text_) return;
    text_ = value;
    // The null sender keeps this out of the caption branch, whereas alignment and colour need only
    // a repaint.
    FaceChanged(nullptr);
}

void TKitCustomPanelFill::SetCaptionAlignment(TKitAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    update();
}

void TKitCustomPanelFill::SetFontColor(TColor value) {
    if (value == fontColor_) return;
    fontColor_ = value;
    update();
}

void TKitCustomPanelFill::UpdateBackground(bool force) {
    if (Loading()) return;
    if (fill_->IsEmpty() || GetFaceTransparent()) {
        SetBackgroundBitmap(QImage());
        return;
    }
    // A gradient depends on the size: cut from a picture 200 wide, a panel 100 wide would show
    // only its first half. It is therefore rebuilt even when the old picture covers the panel.
    if (!force && fill_->Style() != TKitFillStyle::sfGradient && CoversClient(BackgroundBitmap(), this)) return;
    QImage bitmap(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    bitmap.fill(KitColor(GetFaceColor()));
    {
        QPainter p(&bitmap);
        fill_->FillArea(p, Rect(0, 0, bitmap.width(), bitmap.height()), QPoint(0, 0), GetFaceColor());
    }
    // Applied once to the finished fill, so the stored picture already contains the effects and
    // later paints just copy it.
    GetFaceBackFX()->ApplyEffects(bitmap);
    SetBackgroundBitmap(std::move(bitmap));
}

void TKitCustomPanelFill::SendToChildren(QEvent::Type type) {
    for (QObject* child : children()) {
        // children() can also hold objects that are not widgets; these get no event.
        if (qobject_cast<QWidget*>(child) == nullptr) continue;
        QEvent e(type);
        QCoreApplication::sendEvent(child, &e);
    }
}

void TKitCustomPanelFill::FaceChanged(QObject* sender) {
    if (IsUpdating()) return;
    // The caption is drawn over the picture at paint time, so its changes leave the picture as it
    // is.
    if (sender != nullptr && sender == caption_) {
        if (caption_->Angle() != 0 && !KitIsTrueTypeFont(font())) {
            QFont f = font();
            f.setFamily(QStringLiteral("Arial"));
            // setFont raises a FontChange, through which changeEvent enters this branch again
            // before this call goes on.
            setFont(f);
        }
        RefreshBackgroundUsers();
        return;
    }
    if (Loading() || Destroying()) return;
    UpdateBackground(true);
    if (sender == Bevel()) {
        TKitCustomBevelPanel::FaceChanged(sender);
        QEvent changed(CM_BEVELCHANGED);
        QCoreApplication::sendEvent(this, &changed);
        SendToChildren(CM_COLORCHANGED);
        return;
    }
    update();
    // Only the fill and the effects alter what others see of the picture, so other senders stop at
    // the repaint.
    if (sender != nullptr && (sender == fill_ || sender == BackFX())) RefreshBackgroundUsers();
}

bool TKitCustomPanelFill::ShowDesignFrame() const {
    return TKitCustomParentPanel::ShowDesignFrame() && text_.isEmpty() && fill_->IsEmpty();
}

void TKitCustomPanelFill::ImageListChanged(QObject*) {
    // A missing image clears the fill's bitmap, so the previous one is not kept.
    if (ImageMissing()) fill_->SetListBitmap(QImage());
    else fill_->SetListBitmap(ImageList()->GetBitmap(ListIndex(), ImageIndex()));
    // With fill_ as sender, the background users are refreshed after the rebuild.
    FaceChanged(fill_);
}

void TKitCustomPanelFill::resizeEvent(QResizeEvent* e) {
    TKitCustomParentPanel::resizeEvent(e);
    // A resized gradient gives children new colours behind them even where they have not moved.
    if (!Loading() && fill_->Style() == TKitFillStyle::sfGradient) SendToChildren(CM_COLORCHANGED);
}

void TKitCustomPanelFill::changeEvent(QEvent* e) {
    TKitCustomParentPanel::changeEvent(e);
    // Handled as a caption change, so that a new font is checked against the caption's angle.
    if (e->type() == QEvent::FontChange) FaceChanged(caption_);
    else if (e->type() == QEvent::EnabledChange) FaceChanged(nullptr);
}

void TKitCustomPanelFill::PaintCaption(QPainter& p, const TRect& r, TKitAlignment alignment) {
    if (text_.isEmpty()) return;
    const unsigned flags = DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | KitAlignmentTextFlags(alignment);
    TRect target = r;
    // Turned text gets a rectangle worked out from its angle; level text is aligned in r itself.
    if (caption_->Angle() != 0) target = KitCaptionRect(alignment, text_, caption_, flags, false, false, font(), r);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setFont(font());
    KitDrawCaption(p, text_, caption_, nullptr, isEnabled() ? unsigned(kcEnabled) : 0u, flags, target, fontColor_,
                   GetFaceColor());
    p.restore();
}

void TKitCustomPanelFill::Paint(QPainter& p) {
    PaintBackground(p);
    // ShowDesignFrame requires an empty text, so returning early leaves out no caption.
    if (ShowDesignFrame()) {
        if (Designing()) KitPaintDesignFrame(p, this);
        return;
    }
    TRect inner = ClientRect();
    // PaintBevel returns the area left inside the bevel, and the caption is aligned in that;
    // without a bevel it has the whole client area.
    if (!Flat() || TKitCustomPanel::GetFaceBevel() != nullptr) inner = GetFaceBevel()->PaintBevel(p, ClientRect(), bevelTransparent_);
    PaintCaption(p, inner, alignment_);
}

}  // namespace nemrix
