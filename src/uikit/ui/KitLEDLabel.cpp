#include "uikit/ui/KitLEDLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "uikit/KitBevel.h"
#include "uikit/KitLED.h"

namespace nemrix {

namespace {

// Pixels of the key colour become see-through.
void MakeKeyTransparent(QImage& image, TColor key) {
    const QRgb k = KitColor(key).rgb() & 0xFFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == k) row[x] = 0;
    }
}

}  // namespace

TKitLEDCustomLabel::TKitLEDCustomLabel(QWidget* owner) : TKitGraphicControl(owner), led_(new TKitLED(this)) {
    led_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
    MakeOpaque();
    SetColor(clBlack);
}

TKitLEDCustomLabel::~TKitLEDCustomLabel() { led_->OnChange = nullptr; }

void TKitLEDCustomLabel::SetBevelBorderInnerWidth(int width) { Bevel()->SetBorderInnerWidth(width); }

void TKitLEDCustomLabel::SetBevelBorderColor(TColor colour) { Bevel()->SetColorProp(0, colour); }

void TKitLEDCustomLabel::SetLED(const TKitLED& value) { led_->Assign(&value); }

void TKitLEDCustomLabel::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    FaceChanged(this);
}

void TKitLEDCustomLabel::SetAutoSize(bool value) {
    if (value == autoSize_) return;
    autoSize_ = value;
    FaceChanged(this);
}

void TKitLEDCustomLabel::SetDigits(int value) {
    value = std::min(value, 255);
    if (value <= 0 || value == digits_) return;
    digits_ = value;
    FaceChanged(this);
}

void TKitLEDCustomLabel::SetStyle(TKitLEDStyle value) {
    if (value == style_) return;
    style_ = value;
    FaceChanged(this);
}

void TKitLEDCustomLabel::SetValue(int value) {
    if (value == value_) return;
    value_ = value;
    if (style_ == TKitLEDStyle::lsInteger && isVisible()) repaint();
}

std::string TKitLEDCustomLabel::LEDText() const {
    if (style_ == TKitLEDStyle::lsString) return caption_;
    const std::string number = std::to_string(value_);
    const auto digits = static_cast<std::size_t>(digits_);
    if (number.size() > digits) return std::string(digits, '-');
    // The zeros go in front of a minus sign.
    return std::string(digits - number.size(), '0') + number;
}

void TKitLEDCustomLabel::AdjustToText() {
    const TRect extent = led_->LEDTextExtent(LEDText(), Bevel()->Extent());
    resize(extent.Right, extent.Bottom);
}

void TKitLEDCustomLabel::FaceChanged(QObject* sender) {
    if (Loading()) return;
    if (autoSize_) AdjustToText();
    if (PaintingNow()) return;  // the picture being painted already shows it
    TKitGraphicControl::FaceChanged(sender);
}

void TKitLEDCustomLabel::Loaded() {
    TKitGraphicControl::Loaded();
    if (autoSize_) AdjustToText();
}

bool TKitLEDCustomLabel::event(QEvent* e) {
    if (e->type() == CM_COLORCHANGED) {
        const bool result = TKitGraphicControl::event(e);
        led_->SetColorProp(2, Color());
        return result;
    }
    return TKitGraphicControl::event(e);
}

void TKitLEDCustomLabel::paintEvent(QPaintEvent* e) {
    ++paintCount_;
    SetPaintingNow(true);
    TKitGraphicControl::paintEvent(e);
    SetPaintingNow(false);
}

void TKitLEDCustomLabel::PaintOnto(QPainter& p) {
    if (Loading()) return;
    ++paintCount_;
    SetPaintingNow(true);
    if (Designing()) PaintDesignFrame(p);
    Paint(p);
    SetPaintingNow(false);
}

void TKitLEDCustomLabel::Paint(QPainter& p) {
    const std::string text = LEDText();
    const TRect inner = Bevel()->PaintBevel(p, ClientRect(), Transparent());
    if (inner.IsEmpty()) return;
    led_->SetColorProp(2, Color());
    if (led_->CellsArePictures()) {
        // Each cell is a kept picture: drawn straight onto the canvas, cut at the inside of the
        // bevel, over the label's colour or, see-through, with that colour left out of the cells.
        p.save();
        p.setClipRect(inner.ToQRect(), Qt::IntersectClip);
        if (!Transparent()) p.fillRect(inner.ToQRect(), KitColor(Color()));
        led_->DrawLEDText(&p, inner, true, isEnabled(), text, Transparent());
        p.restore();
        return;
    }
    // Segments beyond their cells: the cells are drawn off screen on the label's colour;
    // see-through, that colour is left out. Opaque, the cells need no alpha channel (and are
    // copied, not blended, onto the canvas).
    QImage cells(inner.Width(), inner.Height(), Transparent() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    cells.fill(KitColor(Color()));
    {
        QPainter cp(&cells);
        led_->DrawLEDText(&cp, Rect(0, 0, inner.Width(), inner.Height()), true, isEnabled(), text);
    }
    if (Transparent()) MakeKeyTransparent(cells, Color());
    p.drawImage(inner.Left, inner.Top, cells);
}

void TKitLEDCustomLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick) OnDblClick();
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace nemrix
