/*
 * Turns operator input into up and down steps for a wheel painted as a gradient with knurl lines
 * on top. Drag, mouse wheel, keys, hotkeys and web clicks end in StepUp or StepDown, which append
 * to queue_ and roll the lines; taking entries out is left to the user of StepQueue. The child
 * TKnopf covers the inside of the frame, draws the lines and hands its mouse events to its owner,
 * which keeps the drag state. The orientation decides which axis and direction count as up.
 */
#include "frontpanel/elements/ui/FP_Raendel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "platform/Pointer.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr int kLineSpacing = 4;
constexpr int kLastPhase = 4;
constexpr double kHighlight = 1.8;

}  // namespace

// =============================================================================== knurl

TFPRaendel::TKnopf::TKnopf(TFPRaendel& owner) : QWidget(&owner), owner_(owner) {
    setCursor(Qt::PointingHandCursor);
}

void TFPRaendel::TKnopf::Draw(QPainter& p) const {
    p.save();
    p.setPen(QPen(ColorFromBGR(KnurlColor), 1));
    if (owner_.Waagerecht()) {
        // The end is inclusive so that the last partial gap gets its line: at width 14 and phase
        // 0, k runs to 3 and draws x = 0, 4, 8 and 12. With a larger phase the last line can fall
        // past the edge, where it is clipped.
        for (int k = 0; k <= width() / kLineSpacing; ++k) {
            const int x = kLineSpacing * k + Phase;
            p.drawLine(x, 0, x, height() - 1);
        }
    } else {
        for (int k = 0; k <= height() / kLineSpacing; ++k) {
            const int y = kLineSpacing * k + Phase;
            p.drawLine(0, y, width() - 1, y);
        }
    }
    p.restore();
}

void TFPRaendel::TKnopf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Draw(p);
}

void TFPRaendel::TKnopf::mousePressEvent(QMouseEvent* event) {
    owner_.KnurlDown(event->button(), event->position().toPoint());
}

void TFPRaendel::TKnopf::mouseMoveEvent(QMouseEvent* event) { owner_.KnurlMoveTo(event->position().toPoint()); }

void TFPRaendel::TKnopf::mouseReleaseEvent(QMouseEvent* event) { owner_.KnurlUp(event->button()); }

void TFPRaendel::TKnopf::mouseDoubleClickEvent(QMouseEvent* event) {
    // The element's double click, then the knurl's press (which the dialog, when it opened, swallows).
    owner_.DoubleClickAsPress(
        *this, *event, [this](QMouseEvent& e) { mousePressEvent(&e); }, [this](QMouseEvent& e) { mouseReleaseEvent(&e); });
}

// =============================================================================== construction

TFPRaendel::TFPRaendel() {
    SetBevelOuter(bvLowered);
    SetBevelInner(bvNone);
    SetBevelWidth(1);
    SetBorderWidth(1);
    ColorFollowsPanel = false;
    SetColor(0x000000);
    BackgroundFollowsPanel = false;
    HintergrundFarbe = 0x808080;
    Hint = ByLanguage("Einstellrad", "Thumbwheel", "Molette");
    setFocusPolicy(Qt::StrongFocus);
    // Created before the resize and AlignKnurl, because knurl_ has no default value and AlignKnurl
    // dereferences it.
    knurl_ = new TKnopf(*this);
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The position in this list is the Action number tested in HotkeyAction: 1 steps up, 2 steps
    // down, 0 does nothing.
    HotkeyActions = {" ---", "= INC", "= DEC"};
    resize(16, 32);
    AlignKnurl();
}

void TFPRaendel::AlignKnurl() {
    knurl_->setGeometry(InsideRect());
}

void TFPRaendel::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignKnurl();
}

void TFPRaendel::SetWaagerecht(bool on) {
    if (on != horizontal_) {
        horizontal_ = on;
        // The top left corner stays while the sides are exchanged: 16 x 32 becomes 32 x 16. An
        // unchanged orientation must not get here, or the sides would be swapped without a turn.
        setGeometry(x(), y(), height(), width());
        AlignKnurl();
    }
    update();
    knurl_->update();
}

void TFPRaendel::SetKnurlColor(uint32_t colour) {
    knurl_->KnurlColor = colour;
    knurl_->update();
}

// =============================================================================== steps

void TFPRaendel::Roll(bool forward) {
    int& phase = knurl_->Phase;
    if (forward) {
        phase = phase >= kLastPhase ? 0 : phase + 1;
    } else {
        phase = phase < 1 ? kLastPhase : phase - 1;
    }
    knurl_->update();
}

void TFPRaendel::StepUp() {
    queue_.push_back(TWheelEvent{1});
    // The phase is added to x or y, so an up step moves the lines right on a horizontal wheel and
    // up on an upright one, the same way as the drag that causes it.
    Roll(horizontal_);
}

void TFPRaendel::StepDown() {
    queue_.push_back(TWheelEvent{0});
    Roll(!horizontal_);
}

// =============================================================================== input

void TFPRaendel::TakeFocus() {
    if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
}

void TFPRaendel::KnurlDown(Qt::MouseButton button, QPoint point) {
    // Runs even for a press that is ignored below; KnurlUp restores the cursor on a left release
    // whether or not a drag was on.
    if (button == Qt::LeftButton) knurl_->setCursor(Qt::BlankCursor);
    // EditProperties sets the flag, so the press that follows the double click which opened the
    // dialog starts no drag. One press of any button uses it up.
    if (ignoreNextPress_) {
        ignoreNextPress_ = false;
        return;
    }
    TakeFocus();
    if (button != Qt::LeftButton) return;
    dragging_ = true;
    held_ = true;
    pressPoint_ = point;
    lastX_ = point.x();
    lastY_ = point.y();
}

void TFPRaendel::KnurlMoveTo(QPoint point) {
    if (!dragging_) return;
    // The distance is not used: a move from y = 20 to y = 12 on an upright wheel is one up step.
    // Movement along the other axis gives none.
    if (horizontal_) {
        if (point.x() > lastX_) StepUp();
        if (point.x() < lastX_) StepDown();
    } else {
        if (point.y() < lastY_) StepUp();
        if (point.y() > lastY_) StepDown();
    }
    lastX_ = point.x();
    lastY_ = point.y();
}

void TFPRaendel::KnurlUp(Qt::MouseButton button) {
    TakeFocus();
    if (button != Qt::LeftButton) return;
    const bool wasDragging = dragging_;
    // Cleared before the pointer is put back, so a move event caused by that jump finds no drag
    // and queues no step.
    dragging_ = false;
    held_ = false;
    if (wasDragging) {
        const int i = FrameInset();
        // pressPoint_ counts from the knurl's corner while mapToGlobal works from the element's,
        // so the inset is added: with an inset of 2, (5, 7) becomes (7, 9).
        platform::SetPointerPos(mapToGlobal(pressPoint_ + QPoint(i, i)));
    }
    knurl_->setCursor(Qt::PointingHandCursor);
}

void TFPRaendel::WheelStep(bool up) {
    if (up) {
        StepUp();
    } else {
        StepDown();
    }
}

void TFPRaendel::KeyDownCode(int key) {
    switch (key) {
        case vk::Prior:
        case vk::Home: StepUp(); break;
        case vk::Next:
        case vk::End: StepDown(); break;
        default: break;
    }
}

void TFPRaendel::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) StepUp();
    if (sender->Action == 2) StepDown();
}

void TFPRaendel::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = QtKeyToVirtualKey(event->key());
    if (key == vk::Prior || key == vk::Next || key == vk::End || key == vk::Home) {
        KeyDownCode(key);
        return;
    }
    TFP_Element::keyPressEvent(event);
}

void TFPRaendel::wheelEvent(QWheelEvent* event) {
    // Falls back to the horizontal delta when there is no vertical one. The size of the delta is
    // not used: 240 gives one step, just as 120 does.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta != 0) WheelStep(delta > 0);
    event->accept();
}

// =============================================================================== painting

void TFPRaendel::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    if (!GetBisteTransparent()) {
        const int i = FrameInset();
        const int w = width(), h = height();
        const uint32_t wheel = static_cast<uint32_t>(HintergrundFarbe);
        const uint32_t bright = ScaleColor(wheel, kHighlight);
        if (horizontal_) {
            // The two gradients meet in the middle in the second colour and return to the wheel
            // colour at both ends, which makes the wheel look round.
            const int mid = w / 2;
            FillGradientRect(&canvas, TRect{i, i, mid, h - i}, wheel, bright, true, true);
            FillGradientRect(&canvas, TRect{mid, i, w - i, h - i}, bright, wheel, true, true);
        } else {
            const int mid = h / 2;
            FillGradientRect(&canvas, TRect{i, i, w - i, mid}, wheel, bright, false, true);
            FillGradientRect(&canvas, TRect{i, mid, w - i, h - i}, bright, wheel, false, true);
        }
    }
    if (hasFocus()) DrawFocusMarker(canvas);
}

// The knurl is a child widget, so Paint alone would leave its lines out of the bitmap.
void TFPRaendel::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

// =============================================================================== web

void TFPRaendel::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void TFPRaendel::WriteWebDetails(TWebPage& page) { WriteWebDetailsWithMap(*this, page); }

void TFPRaendel::WriteWebImageMap(TWebPage& page) {
    WriteWebMapOpening(*this, page);
    const int w = width(), h = height();
    // Codes 4 and 5 are the ones WebAction tests. A QRect built from two points includes both, so
    // on an upright wheel of height 33 the upper area ends at row 15 and the lower one covers 16
    // to 32, without overlap.
    if (horizontal_) {
        page.push_back(ImageMapRect(4, QRect(QPoint(w / 2, 0), QPoint(w - 1, h - 1)), "UP"));
        page.push_back(ImageMapRect(5, QRect(QPoint(0, 0), QPoint(w / 2 - 1, h - 1)), "DOWN"));
    } else {
        page.push_back(ImageMapRect(4, QRect(QPoint(0, 0), QPoint(w - 1, h / 2 - 1)), "UP"));
        page.push_back(ImageMapRect(5, QRect(QPoint(0, h / 2), QPoint(w - 1, h - 1)), "DOWN"));
    }
    page.push_back("</map>");
}

void TFPRaendel::WebAction(int code) {
    if (code == 4) {
        StepUp();
    } else if (code == 5) {
        StepDown();
    }
}

// =============================================================================== record

void TFPRaendel::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, height());
    WriteRawInt16(writer, width());
    writer.WriteInteger(static_cast<int32_t>(knurl_->KnurlColor));
    writer.WriteBoolean(horizontal_);
}

void TFPRaendel::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int h = ReadRawInt16(reader);
    const int w = ReadRawInt16(reader);
    SetKnurlColor(static_cast<uint32_t>(reader.ReadInteger()));
    // Set directly instead of through SetWaagerecht, because the stored width and height already
    // belong to this orientation.
    horizontal_ = reader.ReadBoolean();
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    AlignKnurl();
    update();
}

// =============================================================================== dialog

int TFPRaendel::EditProperties() {
    ignoreNextPress_ = true;
    TPropDialog& dialog = BeginPropertyDialog(18135);
    TPropScrollbox& page = dialog.Page();
    // The rows work on copies, which are taken over when the dialog ends with 1. If the wheel's
    // row is left out, its copy still holds the current colour.
    uint32_t knurl = knurl_->KnurlColor;
    int32_t wheel = HintergrundFarbe;
    bool horizontal = horizontal_;
    page.AddColorRow(Translate("R\xE4ndelung"), knurl);
    if (!BackgroundFollowsPanel && !GetBisteTransparent()) page.AddColorRow(Translate("Rad"), wheel);
    page.AddCheckRow(Translate("Waagerecht"), horizontal);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        SetKnurlColor(knurl);
        SetHintergrundFarbe(wheel);
        SetWaagerecht(horizontal);
    }
    update();
    return result;
}

}  // namespace nemrix
