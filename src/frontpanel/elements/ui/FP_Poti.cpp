/*
 * Implements a rotary knob whose setting is a whole-number position from 0 up to the resolution;
 * the value is computed from it along a linear or one of two logarithmic curves. Mouse, wheel,
 * keys, hotkeys and web clicks change the position and end in MoveMarker, which recomputes the
 * value and invalidates the old and new place of the pointer dot. SetValue works the other way
 * round and steps the position until the computed value fits. Paint copies a cached face and draws
 * the dot over it, so code that changes the look of the face must set faceDirty_. The free
 * functions for web maps and dialog rows take any panel element.
 */
#include "frontpanel/elements/ui/FP_Poti.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/text/PinValueText.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/KnobPictures.h"
#include "platform/Pointer.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
// Scale angles are radians with 0 pointing straight down, because DrawScale takes the sine for x
// and the cosine for y. The scale runs from pi + 2.4 at the lower left over pi at the top to pi -
// 2.4 at the lower right, so kTravel has to stay the difference between the two ends.
constexpr double kTravel = 4.8;
constexpr double kScaleFirst = 5.5415926535897932;
constexpr double kScaleLast = 0.7415926535897932;
constexpr char kValueKey[] = "Value";

std::string Words(const char* a, const char* b) { return Translate(a) + " " + Translate(b); }

}  // namespace

TPoti::TPoti() {
    SetSolidUnlessTransparent(true);
    SetBevelOuter(bvNone);
    SetBevelWidth(1);
    SetBorderWidth(2);
    resize(48, 48);
    setMinimumSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    // The knob needs the keyboard focus, by Tab or by click, for keyPressEvent to receive the
    // page, Home and End keys.
    setFocusPolicy(Qt::StrongFocus);
    BackgroundFollowsPanel = true;
    Hint = ByLanguage("Potentiometer", "Potentiometer", "Potentiom\xE8tre");
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The place in this list is the action number that HotkeyAction switches on: 0 does nothing, 1
    // is MIN and 6 is DEC. A new entry belongs at the end, together with a new case there.
    HotkeyActions = {" ---", "= MIN", "= MAX", "= CTR", "= RST", "= INC", "= DEC"};
    SetKnobStyle(0);
    UpdateValue();
}

// =============================================================================== value

void TPoti::UpdateValue() {
    // Both are taken as doubles so that p / n below is not an integer division.
    const double n = resolution_;
    const double p = position_;
    // Both curves run from 0 to n and meet the straight line at the two ends. With n = 100 and p =
    // 50, up_ is (3.162 - 1) * 100 / 9, about 24, and down_ is its mirror image, about 76.
    up_ = (std::exp(p / n * std::log(10.0)) - 1.0) * n / 9.0;
    down_ = n - (std::exp((n - p) / n * std::log(10.0)) - 1.0) * n / 9.0;
    switch (characteristic_) {
        case 0: value_ = min_ + (max_ - min_) / n * p; break;
        case 1: value_ = min_ + (max_ - min_) / n * up_; break;
        case 2: value_ = min_ + (max_ - min_) / n * down_; break;
        // An unknown characteristic keeps the previous value whatever the position is.
        default: break;
    }
}

// There is no inverse formula: the position moves step by step until the computed value reaches x,
// then back if it went past. The result is the highest step value that is not above x, from
// whichever side the knob comes. Linear, 0 to 255 with 10 steps and x = 100: up to step 4 (102),
// then back to step 3 (76.5). A NaN or a range of almost no width changes nothing.
void TPoti::SetValue(double x) {
    if (std::fabs(min_ - max_) < 1e-6) return;
    if (std::isnan(x)) return;
    if (min_ < max_) {
        x = std::clamp(x, min_, max_);
        while (value_ < x && position_ < resolution_) {
            ++position_;
            UpdateValue();
        }
        while (value_ > x && position_ > 0) {
            --position_;
            UpdateValue();
        }
    } else {
        // With the range reversed the value falls as the position rises, so the steps go the
        // opposite way, and the limits swap because std::clamp needs the lower one first.
        x = std::clamp(x, max_, min_);
        while (value_ < x && position_ > 0) {
            --position_;
            UpdateValue();
        }
        while (value_ > x && position_ < resolution_) {
            ++position_;
            UpdateValue();
        }
    }
    MoveMarker();
}

// A minimum equal to the maximum is refused, but one above it is accepted and gives a knob that
// runs backwards.
void TPoti::SetMin(double x) {
    if (std::fabs(x - max_) <= 1e-16) return;
    min_ = x;
    UpdateValue();
    faceDirty_ = true;
    update();
}

void TPoti::SetMax(double x) {
    if (std::fabs(x - min_) <= 1e-16) return;
    max_ = x;
    UpdateValue();
    faceDirty_ = true;
    update();
}

// Sets both ends in one go, so a new range does not have to pass through a state where SetMin or
// SetMax would refuse an end equal to the old opposite one.
void TPoti::SetRange(double low, double high) {
    min_ = low;
    max_ = high;
    UpdateValue();
    faceDirty_ = true;
    update();
}

// Only the step count changes here; the value is recomputed by the next call that runs
// UpdateValue. The lower limit also keeps the divisions by the resolution away from zero.
void TPoti::SetResolution(int n) { resolution_ = std::clamp(n, 10, 1000); }

void TPoti::SetCharacteristic(int c) {
    characteristic_ = c;
    UpdateValue();
}

void TPoti::SetDigital(bool on) {
    digital_ = on;
    if (!on) return;
    // 255 steps over 0 to 255 make each step exactly 1 on the linear curve. Switching digital off
    // again leaves this range and resolution in place.
    SetRange(0, 255);
    SetResolution(255);
}

void TPoti::SetPosition(int p) {
    position_ = std::clamp(p, 0, resolution_);
    MoveMarker();
}

void TPoti::SetKnobStyle(int style) {
    knobStyle_ = std::clamp(style, 0, kKnobStyleCount - 1);
    knob_ = KnobPicture(knobStyle_);
    faceDirty_ = true;
    update();
}

void TPoti::MoveMarker() {
    // The value comes first, since the early return below only concerns the picture: on a small
    // knob with 1000 steps, neighbouring positions can share the same dot pixel while their values
    // differ.
    UpdateValue();
    const QPoint centre = DotCentre();
    const int r = DotRadius();
    if (dotDrawn_ && centre == lastDot_) return;
    // The old place is invalidated as well as the new one, otherwise the previous dot would stay
    // on the screen.
    if (dotDrawn_) InvalidateRect(DotRect(lastDot_, r));
    InvalidateRect(DotRect(centre, r));
    lastDot_ = centre;
    dotDrawn_ = true;
}

// =============================================================================== geometry

QPoint TPoti::DotCentre() const {
    const int i = FrameInset();
    const double half = resolution_ / 2.0;
    // The dot turns through 2.4 radians to each side of -1.6, which is almost straight up as y
    // grows downwards. Position 0 gives -4.0 (lower left), the middle -1.6 and the full resolution
    // 0.8 (lower right), in line with the ends of the scale.
    const double a = (position_ - half) / half * 2.4 - 1.6;
    return QPoint(static_cast<int>(std::lround(std::cos(a) * (width() - i) / 5.0 + width() / 2.0)),
                  static_cast<int>(std::lround(std::sin(a) * (height() - i) / 5.0 + height() / 2.0)));
}

int TPoti::DotRadius() const { return (width() - 2 * FrameInset()) / 30 + 2; }

std::vector<TPoti::TScaleLine> TPoti::ScaleLines() const {
    std::vector<TScaleLine> lines;
    if (ScaleCharacteristic == 0) return lines;
    const int d = std::max(1, Teilungen);
    // The lower left end gets its line in every mode, including mode 3, where the loop starts at
    // the other end.
    lines.push_back({kScaleFirst, ScaleStart == 1});
    int j = 0;
    for (int k = 0; k <= d; ++k) {
        double b = 0;
        switch (ScaleCharacteristic) {
            case 2: b = kScaleFirst - std::log10(9.0 * k / d + 1.0) * kTravel; break;
            case 3: b = kScaleLast + std::log10(9.0 * k / d + 1.0) * kTravel; break;
            default: b = kScaleFirst - k * kTravel / d; break;
        }
        ++j;
        // The first long line is number ScaleStart, counted from 1, and then every ScaleSpacing-th
        // one follows; j counts the lines since the last long one. Start 1, spacing 5 and 10
        // divisions give long lines at k = 0, 5 and 10. A start of 0 gives none.
        const bool isLong = (k + 1 == ScaleStart || (j == ScaleSpacing && k + 1 > ScaleStart)) && ScaleStart > 0;
        if (isLong) j = 0;
        lines.push_back({b, isLong});
    }
    return lines;
}

// =============================================================================== painting

void TPoti::DrawScale(QPainter& p, int t) const {
    const int i = FrameInset();
    const int cx = width() / 2, cy = height() / 2;
    const int r = static_cast<int>(std::lround((height() - 2 * i) / 2.0 - t));
    p.setPen(QPen(ColorFromBGR(ScaleColor), 1));
    for (const TScaleLine& line : ScaleLines()) {
        // Each line starts at the centre, and RenderFace draws the knob over its inner part
        // afterwards, so the scale has to be drawn before the knob. Both lengths derive from the
        // height alone.
        const int length = line.longLine ? r + t : r + t / 2;
        p.drawLine(cx, cy, cx + static_cast<int>(std::lround(length * std::sin(line.angle))),
                   cy + static_cast<int>(std::lround(length * std::cos(line.angle))));
    }
}

void TPoti::RenderFace() {
    // At least one pixel each way, since QPainter cannot paint on an empty QImage.
    face_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    face_.fill(Qt::transparent);
    QPainter p(&face_);
    // What the base class paints goes into the cached face too, so a change to it shows only after
    // the face is rendered again.
    TFP_Element::Paint(p);
    const int i = FrameInset();
    const int t = (height() - 2 * i) / 8;
    const QRect client(0, 0, width(), height());
    const QRect knob = client.adjusted(i + t + 2, i + t + 2, -(i + t + 1), -(i + t + 1));
    DrawScale(p, t);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!knob_.isNull()) p.drawImage(knob, knob_);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring is thicker with the focus, which is why both focus events mark the face as dirty.
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(knob.adjusted(0, 0, -1, -1));
    p.end();
    faceDirty_ = false;
}

void TPoti::DrawDot(QPainter& p, QPoint c, int r) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorFromBGR(PointerColor));
    const QRect box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.drawEllipse(box);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The dark
    // half at the upper left and the light half at the lower right make the dot look sunken.
    p.drawArc(box, 45 * 16, 180 * 16);  // lower left to upper right through the upper left
    p.setPen(QPen(QColor(0xE3, 0xE3, 0xE3), 1));
    p.drawArc(box, 225 * 16, 180 * 16);
    p.restore();
}

void TPoti::Paint(QPainter& canvas) {
    if (faceDirty_ || face_.size() != size()) RenderFace();
    canvas.drawImage(0, 0, face_);
    if (hasFocus()) DrawFocusMarker(canvas);
    const QPoint centre = DotCentre();
    DrawDot(canvas, centre, DotRadius());
    // Records where the dot really was painted, so that the next MoveMarker invalidates the right
    // place.
    lastDot_ = centre;
    dotDrawn_ = true;
}

void TPoti::focusInEvent(QFocusEvent* event) {
    faceDirty_ = true;
    TFP_Element::focusInEvent(event);
}

void TPoti::resizeEvent(QResizeEvent* event) {
    faceDirty_ = true;
    TFP_Element::resizeEvent(event);
}

void TPoti::focusOutEvent(QFocusEvent* event) {
    faceDirty_ = true;
    TFP_Element::focusOutEvent(event);
}

// =============================================================================== input

void TPoti::MouseDownAt(Qt::MouseButton button, QPoint point) {
    // Tested before the button, so a press of any button uses up the flag that EditProperties
    // sets.
    if (ignoreNextPress_) {
        ignoreNextPress_ = false;
        return;
    }
    if (button != Qt::LeftButton) return;
    lastX_ = point.x();
    lastY_ = point.y();
    savedShowHint_ = ShowHint;
    ShowHint = false;
    dragging_ = true;
    // The pointer's place is kept for MouseUpAt, which puts it back there after the drag.
    savedPointer_ = platform::PointerPos();
    hold_ = 0;
    if (dotDrawn_) InvalidateRect(DotRect(lastDot_, DotRadius()).adjusted(-2, -2, 2, 2));
}

void TPoti::MouseMoveAt(QPoint point) {
    if (!dragging_) return;
    // While the detent holds, moves are dropped but the last point still follows the mouse, so the
    // knob does not jump when it is released.
    if (hold_ > 0) {
        --hold_;
        lastX_ = point.x();
        lastY_ = point.y();
        return;
    }
    // One pixel is one step, and up and right both increase: 3 pixels up and 2 to the right add 5.
    int next = position_ + (lastY_ - point.y()) + (point.x() - lastX_);
    next = std::clamp(next, 0, resolution_);
    if (Detent) {
        const int half = resolution_ / 2;
        // Catches a move that reaches or crosses the middle from either side, so a fast drag from
        // 46 to 53 out of 100 still stops at 50. From the middle itself neither test holds and the
        // knob leaves freely. The hold of 15 counts move events, not pixels.
        if ((next >= half && half > position_) || (next <= half && half < position_)) {
            next = half;
            hold_ = 15;
        }
    }
    position_ = next;
    lastX_ = point.x();
    lastY_ = point.y();
    MoveMarker();
}

void TPoti::MouseUpAt(Qt::MouseButton button) {
    if (button != Qt::LeftButton || !dragging_) return;
    ShowHint = savedShowHint_;
    // The drag has to end before the pointer is set back, or the resulting mouse move would turn
    // the knob.
    dragging_ = false;
    platform::SetPointerPos(savedPointer_);
    lastX_ = lastY_ = 0;
}

void TPoti::WheelStep(bool up) {
    if (up && position_ < resolution_) ++position_;
    if (!up && position_ > 0) --position_;
    MoveMarker();
}

void TPoti::KeyDownCode(int key) {
    switch (key) {
        case vk::Prior:
            if (position_ < resolution_) ++position_;
            break;
        case vk::Next:
            if (position_ > 0) --position_;
            break;
        case vk::End: position_ = resolution_; break;
        case vk::Home: position_ = 0; break;
        default: return;
    }
    MoveMarker();
}

void TPoti::HotkeyAction(THotkey* sender) {
    switch (sender->Action) {
        case 1: position_ = 0; break;
        case 2: position_ = resolution_; break;
        case 3: position_ = resolution_ / 2; break;
        // SetValue picks the step from the value, so the default follows the present range and
        // curve, unlike the other actions, which work on the position directly.
        case 4: SetValue(DefaultValue); break;
        case 5:
            if (position_ < resolution_) ++position_;
            break;
        case 6:
            if (position_ > 0) --position_;
            break;
        default: break;
    }
    MoveMarker();
}

void TPoti::mousePressEvent(QMouseEvent* event) {
    TFP_Element::mousePressEvent(event);
    MouseDownAt(event->button(), event->position().toPoint());
}

void TPoti::mouseMoveEvent(QMouseEvent* event) { MouseMoveAt(event->position().toPoint()); }

void TPoti::mouseReleaseEvent(QMouseEvent* event) { MouseUpAt(event->button()); }

void TPoti::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = QtKeyToVirtualKey(event->key());
    if (key == vk::Prior || key == vk::Next || key == vk::End || key == vk::Home) {
        KeyDownCode(key);
        return;
    }
    TFP_Element::keyPressEvent(event);
}

void TPoti::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // One event is one step, however large its delta is.
    if (delta != 0) WheelStep(delta > 0);
    // Accepted even without vertical movement, so the wheel does not also act on the parent
    // widget.
    event->accept();
}

// =============================================================================== settings and web

void TPoti::ResetToDefault() { SetValue(DefaultValue); }

void TPoti::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // The value is stored, not the position, so a saved setting can still be applied after the
    // resolution has changed.
    ini.WriteFloat(prefix + "." + ElementName, kValueKey, value_);
}

bool TPoti::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // With checkOnly set, the knob stays untouched and the result only tells whether a value is
    // stored.
    if (checkOnly) return ini.ValueExists(section, kValueKey);
    SetValue(ini.ReadFloat(section, kValueKey, DefaultValue));
    return true;
}

// Writes the picture and opens its map; the caller adds the areas and must write the closing map
// tag. The returned name has its colons replaced but is not HTML-escaped.
std::string WriteWebMapOpening(TFP_Element& element, TWebPage& page) {
    element.SaveSnapshot();
    std::string name = element.GetWebName();
    // The changed name goes into both usemap and the map's own name, since the browser links the
    // two by equal text.
    std::replace(name.begin(), name.end(), ':', ' ');
    page.push_back("<img src=\"" + HtmlEscape(element.WebPictureLink()) + "\" border=\"0\" alt=\"" +
                   HtmlEscape(element.Hint) + "\" usemap=\"#" + HtmlEscape(name) + "\">");
    page.push_back("<map name=\"" + HtmlEscape(name) + "\">");
    return name;
}

void WriteWebDetailsWithMap(TFP_Element& element, TWebPage& page) {
    element.WriteWebTitle(page);
    page.insert(page.end(), element.HtmlHead.begin(), element.HtmlHead.end());
    // The browser reloads the page every three seconds, so it keeps up with the knob.
    page.emplace_back("<meta http-equiv=\"refresh\" content=\"3\">");
    element.WriteWebImageMap(page);
    page.insert(page.end(), element.HtmlFoot.begin(), element.HtmlFoot.end());
}

void AddScaleAndHotkeyRows(TFP_Element& element, TPropScrollbox& page, TScaleRowValues&& scale,
                           int32_t& background) {
    page.AddCaptionRow(Translate("Skale"));
    page.AddColorRow(Translate("Farbe"), scale.colour);
    page.AddSpinRow(Translate("Teilungen"), scale.divisions, 1, 100, 64);
    page.AddSpinRow(Translate("Abstand"), scale.spacing, 1, 100, 64);
    page.AddSpinRow(Translate("Start"), scale.start, 1, 100, 64);
    // The list index is the stored number that ScaleLines switches on, so the order here must
    // match its cases.
    page.AddComboRow(Translate("Charakteristik"), scale.characteristic,
                     {Translate("Keine"), Translate("Linear"), Words("Logarithmisch", "Auf"),
                      Words("Logarithmisch", "Ab")},
                     120);
    page.AddCaptionRow(Translate("Hotkeys"));
    for (std::size_t k = 0; k < element.Hotkeys.size(); ++k) {
        // The hotkeys, like the hint and the run-time flag further down, are handed over as the
        // element's own members, while the scale and background values come from the caller.
        page.AddHotkeyRow(Translate("Hotkey") + " " + std::to_string(k + 1), *element.Hotkeys[k],
                          &element.HotkeyActions);
    }
    page.AddCaptionRow(Translate("Optionen"));
    // A background colour is offered only where the element has one of its own, neither taken from
    // the panel nor transparent.
    if (!element.BackgroundFollowsPanel && !element.GetBisteTransparent()) {
        page.AddColorRow(Translate("Hintergrund"), background);
    }
    page.AddEditRow(Translate("Hinweistext"), element.Hint, 0, 190);
    if (element.userEdit) page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), element.RuntimeEditable);
}

void TPoti::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void TPoti::WriteWebDetails(TWebPage& page) { WriteWebDetailsWithMap(*this, page); }

void TPoti::WriteWebImageMap(TWebPage& page) {
    // Percentages of width and height: first the centre, then twelve points clockwise along the
    // edge from the lower left to the lower right.
    static constexpr int kPercent[13][2] = {{50, 50}, {20, 100}, {0, 70},  {0, 50},   {0, 30},   {10, 0},  {40, 0},
                                            {60, 0},  {90, 0},   {100, 30}, {100, 50}, {100, 70}, {80, 100}};
    QPoint points[13];
    for (int k = 0; k < 13; ++k) {
        points[k] = QPoint(static_cast<int>(std::lround(kPercent[k][0] * width() / 100.0)),
                           static_cast<int>(std::lround(kPercent[k][1] * height() / 100.0)));
    }
    WriteWebMapOpening(*this, page);
    // Eleven triangles from the centre to two neighbouring edge points, with codes 100 to 110 for
    // 0 to 100 percent; WebAction decodes the same numbers.
    for (int k = 0; k <= 10; ++k) {
        const QPoint wedge[3] = {points[0], points[k + 1], points[k + 2]};
        page.push_back(ImageMapPoly(100 + k, wedge, std::to_string(k * 10) + "%"));
    }
    page.push_back("</map>");
}

void TPoti::WebAction(int code) {
    if (code < 100 || code > 110) {
        TFP_Element::WebAction(code);
        return;
    }
    // The percentage applies to the position, not the value. Code 105 at a resolution of 255 gives
    // 127.5, which rounds to 128.
    position_ = static_cast<int>(std::lround((code - 100) * 10.0 * resolution_ / 100.0));
    MoveMarker();
}

// =============================================================================== record

void TPoti::WriteToStream(QIODevice* stream, TWriter& writer) {
    // Order and field widths must match ReadFromStream exactly. The current position is not part
    // of the record; a loaded knob starts at its default value.
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt32(writer, static_cast<int32_t>(PointerColor));
    WriteRawDouble(writer, min_);
    WriteRawDouble(writer, max_);
    WriteRawInt16(writer, resolution_);
    WriteRawByte(writer, static_cast<uint8_t>(characteristic_));
    WriteRawDouble(writer, DefaultValue);
    writer.WriteInteger(int32_t{knobStyle_});
    WriteRawInt32(writer, static_cast<int32_t>(ScaleColor));
    writer.WriteInteger(int32_t{ScaleCharacteristic});
    writer.WriteInteger(int32_t{Teilungen});
    writer.WriteInteger(int32_t{ScaleStart});
    writer.WriteInteger(int32_t{ScaleSpacing});
    writer.WriteInteger(int32_t{width()});
    writer.WriteInteger(int32_t{height()});
    writer.WriteBoolean(Detent);
}

void TPoti::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    PointerColor = static_cast<uint32_t>(ReadRawInt32(reader));
    const double low = ReadRawDouble(reader);
    const double high = ReadRawDouble(reader);
    const int resolution = ReadRawInt16(reader);
    const int characteristic = ReadRawByte(reader);
    DefaultValue = ReadRawDouble(reader);
    SetRange(low, high);
    SetResolution(resolution);
    // Comes after the range and the resolution because it recomputes the value from both, which
    // SetResolution alone does not do.
    SetCharacteristic(characteristic);
    // Records below version 3 end here for this class: they get a fixed size, and the scale and
    // knob fields keep what they had.
    if (version < 3) {
        resize(40, 40);
    } else {
        SetKnobStyle(reader.ReadInteger());
        ScaleColor = static_cast<uint32_t>(ReadRawInt32(reader));
        ScaleCharacteristic = reader.ReadInteger();
        Teilungen = reader.ReadInteger();
        ScaleStart = reader.ReadInteger();
        ScaleSpacing = reader.ReadInteger();
        const int w = reader.ReadInteger();
        const int h = reader.ReadInteger();
        // Negative sizes become 0, and Qt then raises the size to the minimum set in the
        // constructor.
        setGeometry(x(), y(), std::max(0, w), std::max(0, h));
        Detent = reader.ReadBoolean();
    }
    faceDirty_ = true;
    // Must come last, as the search for the default step needs the final range, resolution and
    // characteristic.
    ResetToDefault();
}

// =============================================================================== dialog

int TPoti::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(digital_ ? 18110 : 18150);
    TPropScrollbox& page = dialog.Page();
    // The dialog works on copies of these settings, which are taken over only when it returns 1.
    TValueText low(min_, FloatToText(min_)), high(max_, FloatToText(max_));
    TValueText preset(DefaultValue, FloatToText(DefaultValue));
    int resolution = resolution_, characteristic = characteristic_, style = knobStyle_;
    uint32_t pointer = PointerColor, scaleColour = ScaleColor;
    bool detent = Detent;
    int divisions = Teilungen, spacing = ScaleSpacing, start = ScaleStart, scaleCharacteristic = ScaleCharacteristic;
    int32_t background = HintergrundFarbe;
    // A digital knob shows neither range nor resolution, because SetDigital has fixed both.
    if (!digital_) page.AddRangeRow(Translate("Bereich"), low.Text, high.Text);
    page.AddEditRow(Translate("Vorgabe"), preset.Text, 0, 64);
    if (!digital_) page.AddSpinRow(Translate("Aufl\xF6sung"), resolution, 10, 1000, 64);
    page.AddComboRow(Translate("Charakteristik"), characteristic,
                     {Translate("Linear"), Words("Logarithmisch", "Rechts"), Words("Logarithmisch", "Links")}, 120);
    page.AddCaptionRow(Translate("Knopf"));
    page.AddComboRow(Translate("Knopf"), style,
                     {Words("Metallisch", "Silber"), Words("Plastik", "Grau"), Words("Plastik", "Blau"),
                      Words("Plastik", "Gr\xFCn"), Words("Plastik", "Rot"), Words("Plastik", "Gelb"),
                      Words("Metallisch", "Blau"), Words("Metallisch", "Gr\xFCn"), Words("Metallisch", "Rot"),
                      Words("Metallisch", "Gelb")},
                     120);
    page.AddColorRow(Translate("Zeiger"), pointer);
    page.AddCheckRow(Translate("Mittelstellung einrastend"), detent);
    AddScaleAndHotkeyRows(*this, page, TScaleRowValues{scaleColour, divisions, spacing, start, scaleCharacteristic},
                          background);
    const int result = dialog.ShowModal();
    if (result == 1) {
        if (!digital_) {
            min_ = static_cast<double>(low.Value(TextToFloat));
            max_ = static_cast<double>(high.Value(TextToFloat));
            SetResolution(resolution);
        }
        DefaultValue = static_cast<double>(preset.Value(TextToFloat));
        PointerColor = pointer;
        ScaleColor = scaleColour;
        Detent = detent;
        Teilungen = divisions;
        ScaleSpacing = spacing;
        ScaleStart = start;
        ScaleCharacteristic = scaleCharacteristic;
        SetHintergrundFarbe(background);
        // Set after the limits and the resolution, which were assigned without recomputing the
        // value; this call does it.
        SetCharacteristic(characteristic);
        SetKnobStyle(style);
        if (userEdit) ResetToDefault();
    }
    // Forgets the drawn dot, so that MoveMarker below cannot take its early return. This and the
    // following steps run after a cancelled dialog too.
    lastDot_ = QPoint(-1, -1);
    dotDrawn_ = false;
    faceDirty_ = true;
    update();
    dragging_ = false;
    // The next mouse press is swallowed, and any drag still open has been ended above, so leaving
    // the dialog does not turn the knob by accident.
    ignoreNextPress_ = true;
    MoveMarker();
    return result;
}

}  // namespace nemrix
