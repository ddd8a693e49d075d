/*
 * Lets the user set an X/Y pair from -100 to 100 by moving a round knob over a cross of two lines.
 * SetValue converts the pair to pixels and PlaceKnob moves the knob; ReadValue goes the other way,
 * from the knob's place back to numbers. The knob's position thus holds the value, with the
 * resolution of the travel in pixels. Pixel Y is counted upwards from the bottom edge, so up is
 * positive, and is flipped where widgets are placed. Relayout must set the travel limits before a
 * value is placed.
 */
#include "frontpanel/elements/ui/FP_Joystick.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr int kKnobSize = 15;
constexpr int kSnapDistance = 5;   // an axis closer than this to the middle snaps with the detent
constexpr uint32_t kWebDeflectionMs = 251;
constexpr char kValueXKey[] = "ValueX";
constexpr char kValueYKey[] = "ValueY";

// In the default rounding mode halves go to the even neighbour: 47.5 gives 48 and 48.5 also gives
// 48. The middle must be computed through this function everywhere, or the comparison in ToValue
// would miss it.
int Round(double x) { return static_cast<int>(std::nearbyint(x)); }

// Maps -100 … 100 linearly onto lo … hi. With 18 … 78, the value 50 gives 0.75 × 60 + 18 = 63.
int ToPixel(int value, int lo, int hi) { return Round((value + 100) / 200.0 * (hi - lo) + lo); }

int ToValue(int pixel, int lo, int hi) {
    // The middle pixel is tested first because an odd travel has no exact middle. With 18 … 77 it
    // is 48, which the formula would turn into 2 instead of 0. The test for equal limits prevents
    // a division by zero.
    if (hi == lo || pixel == Round(lo + (hi - lo) * 0.5)) return 0;
    return Round(static_cast<double>(pixel - lo) / (hi - lo) * 200 - 100);
}

// The points of the direction hotkeys ("= N" … "= NE", actions 3 … 10).
constexpr QPoint kDirections[8] = {{0, 100},  {-100, 100}, {-100, 0}, {-100, -100},
                                   {0, -100}, {100, -100}, {100, 0},  {100, 100}};

}  // namespace

// =============================================================================== knob and lines

TFPJoystick::TKnopf::TKnopf(TFPJoystick& owner) : QWidget(&owner), owner_(owner) {
    resize(kKnobSize, kKnobSize);
    setCursor(Qt::PointingHandCursor);
}

void TFPJoystick::TKnopf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorFromBGR(KnobColor));
    p.drawEllipse(QRect(0, 0, width(), height()));
    p.setBrush(Qt::white);
    // A small highlight at the upper left; for a knob of 15 pixels it covers pixels 2 to 6 in both
    // directions.
    p.drawEllipse(QRect(QPoint(2, 2), QPoint(width() / 2 - 1, height() / 2 - 1)));
}

void TFPJoystick::TKnopf::mousePressEvent(QMouseEvent* event) { owner_.KnobDown(event->button()); }

void TFPJoystick::TKnopf::mouseMoveEvent(QMouseEvent* event) {
    // Qt gives the position relative to the knob, which itself moves during the drag, so it is
    // converted to the element's coordinates first.
    owner_.KnobMoveTo(mapTo(&owner_, event->position().toPoint()));
}

void TFPJoystick::TKnopf::mouseReleaseEvent(QMouseEvent* event) { owner_.KnobUp(event->button()); }

void TFPJoystick::TLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// =============================================================================== construction

TFPJoystick::TFPJoystick() {
    SetBevelOuter(bvRaised);
    SetBevelInner(bvLowered);
    SetBevelWidth(1);
    SetBorderWidth(6);
    BackgroundFollowsPanel = false;
    HintergrundFarbe = 0x000000;
    Hint = "Joystick";
    setFocusPolicy(Qt::StrongFocus);
    horizontal_ = new TLine(this);
    vertical_ = new TLine(this);
    // Lines and knob must exist before the first PlaceKnob, which moves all three.
    knob_ = new TKnopf(*this);
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyDown(sender); },
               [this](THotkey* sender) { HotkeyUp(sender); });
    HotkeyActions = {" ---", "= NUL", "= RST", "= N", "= NW", "= W", "= SW", "= S", "= SE", "= E", "= NE"};
    resize(96, 96);
    // Called directly because Qt delays the resize event of a widget that is not yet visible; the
    // limits and the knob's place would otherwise stay unset until then.
    Relayout();
    ResetToDefault();
}

void TFPJoystick::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    // The old knob place means nothing within new limits, so a change of size puts the joystick
    // back to its default.
    Relayout();
    ResetToDefault();
}

// =============================================================================== geometry

void TFPJoystick::Relayout() {
    // The travel ends 10 pixels inside the frame, which leaves room for half of the 15-pixel knob
    // at each end.
    const int i = FrameInset();
    xLo_ = i + 10;
    xHi_ = width() - i - 10;
    yLo_ = i + 10;
    yHi_ = height() - i - 10;
}

QPoint TFPJoystick::ValueToPixel(QPoint value) const {
    return QPoint(ToPixel(value.x(), xLo_, xHi_), ToPixel(value.y(), yLo_, yHi_));
}

QPoint TFPJoystick::PixelToValue(QPoint pixel) const {
    return QPoint(ToValue(pixel.x(), xLo_, xHi_), ToValue(pixel.y(), yLo_, yHi_));
}

void TFPJoystick::PlaceKnob(QPoint pixel) {
    // Clamped so that a travel rectangle turned inside out by a tiny element still gives a place.
    const int y = std::max(yLo_, std::min(pixel.y(), yHi_));
    const int x = std::max(xLo_, std::min(pixel.x(), xHi_));
    // Moves the knob's centre to the point. With a height of 96 and y = 48 the knob's top is 96 -
    // 48 - 7 = 41.
    knob_->move(x - knob_->width() / 2, height() - y - knob_->height() / 2);
    horizontal_->setGeometry(xLo_, height() - y, std::max(0, xHi_ - xLo_), 1);
    // Needs no flip: the vertical travel has the same margin above and below, so yLo_ is also its
    // distance from the top.
    vertical_->setGeometry(x, yLo_, 1, std::max(0, yHi_ - yLo_));
    knob_->raise();
}

QPoint TFPJoystick::KnobPixel() const {
    // The exact reverse of the move in PlaceKnob; both use the same halved size, so reading and
    // placing again does not make the knob creep.
    return QPoint(knob_->x() + knob_->width() / 2, height() - knob_->y() - knob_->height() / 2);
}

void TFPJoystick::SetValue(QPoint value) { PlaceKnob(ValueToPixel(value)); }

QPoint TFPJoystick::ReadValue() {
    // Taken before the timed return below, so the read that finds the time over still delivers the
    // web deflection, and the next one gives the default. A short web click is thus seen by at
    // least one read, however late it comes.
    const QPoint value = PixelToValue(KnobPixel());
    if (webStampSet_) {
        // Unsigned difference: right across the wrap of the 32-bit tick.
        const uint32_t elapsed = platform::GetClock().TickCount() - webStamp_;
        if (elapsed >= kWebDeflectionMs) {
            if (AutoReturn) SetValue(Vorgabe);
            webStampSet_ = false;
        }
    }
    return value;
}

void TFPJoystick::SetKnobColor(uint32_t colour) {
    knob_->KnobColor = colour;
    knob_->update();
}

// =============================================================================== input

void TFPJoystick::TakeFocus() {
    if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
}

void TFPJoystick::KnobDown(Qt::MouseButton button) {
    if (button == Qt::LeftButton) dragging_ = true;
    TakeFocus();
    knobHeld_ = true;
}

void TFPJoystick::KnobMoveTo(QPoint client) {
    // Qt keeps sending moves to the knob while a button is held; just those with the left button
    // down drag it.
    if (!dragging_) return;
    int x = client.x();
    int y = height() - client.y();
    if (Detent) {
        const int middleY = Round(yLo_ + (yHi_ - yLo_) / 2.0);
        const int middleX = Round(xLo_ + (xHi_ - xLo_) / 2.0);
        // With the middle at 48, pixels 44 to 52 snap to it. Each axis snaps on its own.
        if (std::abs(y - middleY) < kSnapDistance) y = middleY;
        if (std::abs(x - middleX) < kSnapDistance) x = middleX;
    }
    // The trip through the value puts the knob on a pixel that belongs to a whole number, which
    // matters when the travel is longer than 200 pixels. PlaceKnob then limits points outside the
    // travel.
    PlaceKnob(ValueToPixel(PixelToValue(QPoint(x, y))));
}

void TFPJoystick::KnobUp(Qt::MouseButton button) {
    TakeFocus();
    if (button == Qt::LeftButton) dragging_ = false;
    if (AutoReturn) SetValue(Vorgabe);
    knobHeld_ = false;
}

void TFPJoystick::WheelStep(bool up, bool shift) {
    QPoint pixel = KnobPixel();
    // A step is one pixel, not one unit: on a travel of 60 pixels it changes the value by about 3.
    // Stepping in units could round back to the same pixel and get stuck.
    const int d = up ? 1 : -1;
    if (shift) {
        pixel.rx() += d;
    } else {
        pixel.ry() += d;
    }
    PlaceKnob(pixel);
}

void TFPJoystick::KeyDownCode(int key, bool shift) {
    QPoint pixel = KnobPixel();
    // A reference into the point, so that the cases below serve both axes: Y normally, X with
    // Shift.
    int& axis = shift ? pixel.rx() : pixel.ry();
    switch (key) {
        case vk::Prior: axis += 1; break;
        case vk::Next: axis -= 1; break;
        case vk::End: axis = shift ? xHi_ : yHi_; break;
        case vk::Home: axis = shift ? xLo_ : yLo_; break;
        default: break;
    }
    PlaceKnob(pixel);
}

void TFPJoystick::HotkeyDown(THotkey* sender) {
    const int action = sender->Action;
    if (action == 1) {
        SetValue(QPoint(0, 0));
    } else if (action == 2) {
        SetValue(Vorgabe);
    } else if (action >= 3 && action <= 10) {
        // Actions 3 to 10 follow the order of the table: 3 is up, 5 is left, 10 is up and right.
        SetValue(kDirections[action - 3]);
    }
}

void TFPJoystick::HotkeyUp(THotkey* sender) {
    const int action = sender->Action;
    // Releasing the key acts like releasing the knob. Action 2 is left out because it has already
    // gone to the default.
    if ((action == 1 || (action >= 3 && action <= 10)) && AutoReturn) SetValue(Vorgabe);
}

void TFPJoystick::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = QtKeyToVirtualKey(event->key());
    if (key == vk::Prior || key == vk::Next || key == vk::End || key == vk::Home) {
        KeyDownCode(key, (event->modifiers() & Qt::ShiftModifier) != 0);
        return;
    }
    TFP_Element::keyPressEvent(event);
}

void TFPJoystick::wheelEvent(QWheelEvent* event) {
    // Falls back to the horizontal delta, since a wheel turn with a modifier key can arrive on
    // that axis.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta != 0) WheelStep(delta > 0, (event->modifiers() & Qt::ShiftModifier) != 0);
    event->accept();
}

// =============================================================================== painting

void TFPJoystick::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    if (hasFocus()) DrawFocusMarker(canvas);
}

void TFPJoystick::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

// =============================================================================== settings and web

void TFPJoystick::ResetToDefault() { SetValue(Vorgabe); }

void TFPJoystick::SaveSettings(TIniFile& ini, const std::string& prefix) {
    const std::string section = prefix + "." + ElementName;
    // Goes through ReadValue, so saving can also trigger the return that ends a web deflection.
    const QPoint value = ReadValue();
    ini.WriteInteger(section, kValueXKey, value.x());
    ini.WriteInteger(section, kValueYKey, value.y());
}

bool TFPJoystick::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // Both axes must be stored for the position to count as present; an actual load replaces a
    // missing axis with its default.
    if (checkOnly) return ini.ValueExists(section, kValueXKey) && ini.ValueExists(section, kValueYKey);
    SetValue(QPoint(ini.ReadInteger(section, kValueXKey, Vorgabe.x()), ini.ReadInteger(section, kValueYKey, Vorgabe.y())));
    return true;
}

void TFPJoystick::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void TFPJoystick::WriteWebDetails(TWebPage& page) { WriteWebDetailsWithMap(*this, page); }

void TFPJoystick::WriteWebImageMap(TWebPage& page) {
    WriteWebMapOpening(*this, page);
    const int w = width(), h = height();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            // Cuts the picture into 5×5 cells. Each edge is rounded from the full size, so
            // neighbours share it without gaps: a width of 96 gives 0, 19, 38, 58, 77 and 96.
            const QPoint from(Round(c * w / 5.0), Round(r * h / 5.0));
            const QPoint to(Round((c + 1) * w / 5.0), Round((r + 1) * h / 5.0));
            page.push_back("<area shape=\"rect\" coords=\"" + std::to_string(from.x()) + "," + std::to_string(from.y()) +
                           "," + std::to_string(to.x()) + "," + std::to_string(to.y()) + "\" " +
                           DetailsHref(100 + 5 * r + c) + ">");
        }
    }
    page.push_back("</map>");
}

void TFPJoystick::WebAction(int code) {
    if (code < 100 || code > 124) {
        TFP_Element::WebAction(code);
        return;
    }
    // Starts the time that ReadValue checks; a further click starts it anew.
    webStamp_ = platform::GetClock().TickCount();
    webStampSet_ = true;
    const int n = code - 100;
    // Column and row become steps of 50 around the middle cell, with the row negated because it
    // counts downwards. Code 107 is row 1, column 2 and gives (0, 50); code 100 gives (-100, 100).
    SetValue(QPoint((n % 5 - 2) * 50, -(n / 5 - 2) * 50));
}

// =============================================================================== record

void TFPJoystick::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // Height comes before width, and ReadFromStream relies on that order.
    WriteRawInt16(writer, height());
    WriteRawInt16(writer, width());
    writer.WriteInteger(int32_t{Vorgabe.x()});
    writer.WriteInteger(int32_t{Vorgabe.y()});
    writer.WriteBoolean(Detent);
    writer.WriteBoolean(AutoReturn);
    writer.WriteInteger(static_cast<int32_t>(knob_->KnobColor));
}

void TFPJoystick::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int h = ReadRawInt16(reader);
    const int w = ReadRawInt16(reader);
    const int x = reader.ReadInteger();
    const int y = reader.ReadInteger();
    // Limits defaults from the record to the range that the conversions expect.
    Vorgabe = QPoint(std::clamp(x, -100, 100), std::clamp(y, -100, 100));
    Detent = reader.ReadBoolean();
    AutoReturn = reader.ReadBoolean();
    SetKnobColor(static_cast<uint32_t>(reader.ReadInteger()));
    setGeometry(this->x(), this->y(), std::max(0, w), std::max(0, h));
    // The new size must be in the travel limits before the default is placed. An invisible element
    // gets its resize event later, so both calls are made here.
    Relayout();
    ResetToDefault();
}

// =============================================================================== dialog

int TFPJoystick::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18175);
    TPropScrollbox& page = dialog.Page();
    uint32_t colour = knob_->KnobColor;
    int32_t background = HintergrundFarbe;
    int x = Vorgabe.x(), y = Vorgabe.y();
    bool detent = Detent, autoReturn = AutoReturn;
    page.AddColorRow(Translate("Farbe"), colour);
    if (!BackgroundFollowsPanel) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddSpinRow(Translate("Vorgabe") + " [X]", x, -100, 100, 64);
    page.AddSpinRow(Translate("Vorgabe") + " [Y]", y, -100, 100, 64);
    page.AddCheckRow(Translate("Mittelstellung einrastend"), detent);
    page.AddCheckRow(Translate("Automatische R\xFC" "ckstellung"), autoReturn);
    const int result = FinishPropertyDialog(dialog);
    // The rows edit local copies, which become members on result 1. A new default does not move
    // the knob at once; it applies at the next reset or return.
    if (result == 1) {
        SetKnobColor(colour);
        SetHintergrundFarbe(background);
        Vorgabe = QPoint(std::clamp(x, -100, 100), std::clamp(y, -100, 100));
        Detent = detent;
        AutoReturn = autoReturn;
    }
    update();
    return result;
}

}  // namespace nemrix
