/*
 * Turns the place of a draggable knob on a track into a number between two limits, and back.
 * Mouse, keys, wheel, hotkeys and web clicks all end in a knob position, counted in pixels from
 * the left end or, when upright, from the bottom, and kept between pLo_ and pHi_. PositionToValue
 * and ValueToPosition convert between the two along a linear or logarithmic curve. Because the
 * value hangs on the knob's place and the size, code that changes size or direction must read the
 * value first, recompute the track and range, and then set the value again.
 */
#include "frontpanel/elements/ui/FP_Slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "uikit/ui/KitFill.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr char kValueKey[] = "Value";
constexpr int kKnobLength = 26;
constexpr int kKnobThickness = 10;

// The lowest byte is red: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor Bgr(uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

std::string Words(const char* a, const char* b) { return Translate(a) + " " + Translate(b); }

// A whole number clamped into the 16-bit fields; false for a text that is no whole number.
bool ParseWhole16(const std::string& text, int& value) {
    long long v = 0;
    const std::errc error = TFP_Element::TextToWhole(text, v);
    // A number too large even for long long is still accepted as a number; other errors return
    // false and leave value untouched. A text of 70000 comes out as 32767.
    if (error != std::errc() && error != std::errc::result_out_of_range) return false;
    value = static_cast<int>(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
    return true;
}

}  // namespace

TSlider::TSlider() {
    SetSolidUnlessTransparent(true);
    SetBevelOuter(bvNone);
    SetBevelWidth(1);
    SetBorderWidth(2);
    knob_ = new TKitFill(this);
    knob_->setCursor(Qt::PointingHandCursor);
    knob_->SetRaisedBevel(2);
    knob_->OnMouseDown = [this](TKitFill*, QMouseEvent* e) {
        if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
        KnobDown(e->button());
    };
    // The knob moves under the mouse, so a position relative to it would shift with every step of
    // the drag. Going through screen coordinates gives KnobMove a point relative to the slider.
    knob_->OnMouseMove = [this](TKitFill*, QMouseEvent* e) {
        KnobMove(mapFromGlobal(e->globalPosition().toPoint()));
    };
    knob_->OnMouseUp = [this](TKitFill*, QMouseEvent* e) {
        if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
        KnobUp(e->button());
    };
    resize(32, 160);
    BackgroundFollowsPanel = true;
    Hint = ByLanguage("Einsteller", "Adjustor", "Ajusteur");
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The order matches the case numbers in HotkeyAction: "= MIN" is 1 and "= DEC" is 6, while
    // entry 0 does nothing.
    HotkeyActions = {" ---", "= MIN", "= MAX", "= CTR", "= RST", "= INC", "= DEC"};
    setFocusPolicy(Qt::StrongFocus);
    // The order matters from here: positions refer to the knob's centre, so it needs its size
    // first, and SetStellung needs the range that UpdateScale computes.
    ShapeKnob();
    UpdateTrack();
    UpdateScale();
    SetStellung(pLo_);
    knob_->move(static_cast<int>(std::lround(width() / 2.0 - knob_->width() / 2.0)), knob_->y());
}

// The knob's long side lies across the track. Only size and fill change here; callers must centre
// the knob again after a change of direction.
void TSlider::ShapeKnob() {
    if (senkrecht_) {
        knob_->resize(kKnobLength, kKnobThickness);
    } else {
        knob_->resize(kKnobThickness, kKnobLength);
    }
    knob_->SetGradientFill(0xFFFFFF, 0x808080, senkrecht_);
    // The knob paints every pixel, but the toolkit is not told: it is painted with the slider's
    // repaints of its old and new place. A child the toolkit takes as opaque would make every
    // move look for everything on the page that overlaps both places (to copy its pixels
    // along), at a cost that grows with the elements on the page.
    knob_->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// =============================================================================== geometry

void TSlider::UpdateTrack() {
    // QRect takes both corners as inside, so the track is 4 pixels thick (14 to 17 at a width of
    // 32) and leaves 3 pixels free to the frame at either end.
    const int i = FrameInset();
    if (senkrecht_) {
        track_ = QRect(QPoint(width() / 2 - 2, i + 3), QPoint(width() / 2 + 1, height() - i - 4));
    } else {
        track_ = QRect(QPoint(i + 3, height() / 2 - 2), QPoint(width() - i - 4, height() / 2 + 1));
    }
}

void TSlider::UpdateScale() {
    const int i = FrameInset();
    // The ends are limits for the knob's centre. Half its thickness is 5, so 9 pixels keep the
    // whole knob inside the frame. A length of 160 with an inset of 2 gives 11 to 149, a run of
    // 138 pixels.
    pLo_ = i + 9;
    pHi_ = (senkrecht_ ? height() : width()) - i - 9;
}

double TSlider::PositionToValue(int s) const {
    const double r = max_ - min_;
    if (r == 0 || pHi_ <= pLo_) return min_;  // no range or no track: the low end
    const double d = min_ + r * (s - pLo_) / (pHi_ - pLo_);
    double v = d;
    // Both curves meet the straight line at the two ends. For 0 to 100, the middle of the track
    // gives about 24 with characteristic 1 and about 76 with characteristic 2.
    if (ValueCharacteristic == 1) v = r * (std::pow(10.0, (d - min_) / r) - 1.0) / 9.0 + min_;
    if (ValueCharacteristic == 2) v = max_ - r * (std::pow(10.0, 1.0 - (d - min_) / r) - 1.0) / 9.0;
    if (GanzWert) v = std::nearbyint(v);
    return v;
}

// Inverse of PositionToValue. The result may lie beyond the track for a value outside the limits;
// SetStellung pulls it back to the nearer end.
int TSlider::ValueToPosition(double x) const {
    const double r = max_ - min_;
    if (r == 0 || pHi_ <= pLo_ || std::isnan(x)) return pLo_;
    if (GanzWert) x = std::nearbyint(x);
    if (ValueCharacteristic == 1) {
        const double a = 9.0 * (x - min_) / r + 1.0;
        // The logarithm has no result for a value too far below the low end, so such a value is
        // placed one full range below it. The other curve does the same above the high end.
        x = a > 0 ? min_ + r * std::log10(a) : min_ - r;
    } else if (ValueCharacteristic == 2) {
        const double a = 1.0 - 9.0 * (x - max_) / r;
        x = a > 0 ? min_ + r * (1.0 - std::log10(a)) : max_ + r;
    }
    const double p = std::nearbyint((x - min_) / r * (pHi_ - pLo_) + pLo_);
    // Limited before the cast, because converting a double that does not fit an int is undefined.
    return static_cast<int>(std::clamp(p, -1e6, 1e6));
}

int TSlider::Stellung() const {
    // Widget rows count downwards, so the upright position is measured from the bottom edge to
    // make up mean more.
    if (senkrecht_) return height() - knob_->y() - knob_->height() / 2;
    return knob_->x() + knob_->width() / 2;
}

void TSlider::SetStellung(int position) {
    // std::clamp needs its limits in order, but a very short slider gives pHi_ below pLo_; the
    // knob then stays at pLo_. With a height of 160, position 149 puts the top of the 10 pixel
    // knob at row 6.
    position = std::clamp(position, pLo_, std::max(pLo_, pHi_));
    if (senkrecht_) {
        MoveKnob(QPoint(knob_->x(), height() - position - knob_->height() / 2));
    } else {
        MoveKnob(QPoint(position - knob_->width() / 2, knob_->y()));
    }
}

void TSlider::MoveKnob(QPoint to) {
    if (to == knob_->pos()) return;
    const QRect old = knob_->geometry();
    // The toolkit would ask for the repaint of both places at once, a rectangle each; the knob's
    // new place is taken with the toolkit's updates held, and the refresh repaints both places
    // with the element's other changes.
    const bool held = testAttribute(Qt::WA_UpdatesDisabled);
    const bool knobHeld = knob_->testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    knob_->setAttribute(Qt::WA_UpdatesDisabled, true);
    knob_->move(to);
    // The earlier flags are put back instead of being cleared, so a caller that already held
    // updates keeps them held.
    knob_->setAttribute(Qt::WA_UpdatesDisabled, knobHeld);
    setAttribute(Qt::WA_UpdatesDisabled, held);
    MarkChanged(old | knob_->geometry());
}

void TSlider::Relayout() {
    if (relayouting_) return;
    relayouting_ = true;
    // The value across the size change, held as a 32-bit float.
    ApplyLayout(static_cast<float>(Wert()));
    relayouting_ = false;
    update();
}

void TSlider::ApplyLayout(float value) {
    // SetWert must see the new range, so track and range come first. Afterwards the knob is
    // centred across the track only, leaving its place along the track as the value set it.
    UpdateTrack();
    UpdateScale();
    SetWert(value);
    if (senkrecht_) {
        knob_->move(static_cast<int>(std::lround(width() / 2.0 - knob_->width() / 2.0)), knob_->y());
    } else {
        knob_->move(knob_->x(), static_cast<int>(std::lround(height() / 2.0 - knob_->height() / 2.0)));
    }
}

void TSlider::resizeEvent(QResizeEvent* event) {
    // The knob still stands where the old size put it: read the value against the old track.
    const QSize old = event->oldSize();
    // Skipped without a valid old size, as there is no earlier track to read from, and during a
    // resize started by Relayout or SetSenkrecht, which carry the value over themselves.
    if (old.isValid() && !relayouting_) {
        relayouting_ = true;
        const int i = FrameInset();
        const int oldLength = senkrecht_ ? old.height() : old.width();
        // Stellung against the old size.
        const int s = senkrecht_ ? old.height() - knob_->y() - knob_->height() / 2 : knob_->x() + knob_->width() / 2;
        const int lo = i + 9, hi = oldLength - i - 9;
        const int savedLo = pLo_, savedHi = pHi_;
        // PositionToValue works on the member range, so the old one is put in for this one call.
        // Growing an upright linear slider from 160 to 260 with an inset of 2, position 80 is the
        // middle of 11 to 149, and the knob goes to 130, the middle of 11 to 249.
        pLo_ = lo;
        pHi_ = hi;
        const float value = static_cast<float>(PositionToValue(s));
        pLo_ = savedLo;
        pHi_ = savedHi;
        ApplyLayout(value);
        relayouting_ = false;
    }
    TFP_Element::resizeEvent(event);
}

// The knob stays where it is, so the same place now stands for another value; loading follows up
// with ResetToDefault. The field holds 16 bits, so v must already lie in that range, as
// ParseWhole16 ensures for the dialog.
void TSlider::SetMinWert(int v) {
    min_ = static_cast<int16_t>(v);
    update();
}

void TSlider::SetMaxWert(int v) {
    max_ = static_cast<int16_t>(v);
    update();
}

// Switching on forces whole values from 0 to 255; switching off leaves that range and the
// whole-number setting in place.
void TSlider::SetBisteDigital(bool on) {
    digital_ = on;
    if (!on) return;
    max_ = 255;
    min_ = 0;
    GanzWert = true;
}

void TSlider::SetSenkrecht(bool on) {
    if (on == senkrecht_) return;
    // Read before anything changes, since both size and direction enter into the position.
    const float value = static_cast<float>(Wert());
    // Keeps resizeEvent from laying out a slider whose sides are already swapped while senkrecht_
    // still has the old direction.
    relayouting_ = true;
    resize(height(), width());
    senkrecht_ = on;
    ShapeKnob();
    relayouting_ = false;
    UpdateTrack();
    UpdateScale();
    if (senkrecht_) {
        knob_->move(static_cast<int>(std::lround(width() / 2.0 - knob_->width() / 2.0)), knob_->y());
    } else {
        knob_->move(knob_->x(), static_cast<int>(std::lround(height() / 2.0 - knob_->height() / 2.0)));
    }
    SetWert(value);
    update();
}

// =============================================================================== input

void TSlider::KnobDown(Qt::MouseButton button) {
    if (button == Qt::LeftButton) dragging_ = true;
    hold_ = 0;
}

void TSlider::KnobUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton) dragging_ = false;
}

void TSlider::KnobMove(QPoint point) {
    // After a snap to the middle the next 10 mouse moves are swallowed, which makes the knob seem
    // to catch there.
    if (hold_ > 0) {
        --hold_;
        return;
    }
    if (!dragging_) return;
    const int old = Stellung();
    int c = senkrecht_ ? height() - point.y() : point.x();
    if (Detent) {
        const int m = (pLo_ + pHi_) / 2;
        // Snaps when the mouse reaches or crosses the middle from either side: with the middle at
        // 80, a move from 75 to 83 stops at 80. A knob already on the middle meets neither test,
        // so it can leave once the hold has run out.
        if ((c >= m && m > old) || (c <= m && m < old)) {
            c = m;
            hold_ = 10;
        }
    }
    // The detour through the value makes the knob jump between whole values when GanzWert is set.
    // For 0 to 10 on positions 11 to 149, position 20 gives 0.65, rounds to 1 and lands on 25.
    SetStellung(ValueToPosition(PositionToValue(c)));
}

void TSlider::Step(bool up) {
    // With more pixels than whole values, a move of one pixel could round back to the same value,
    // so the step is one value: 0 to 10 over 138 pixels. For 0 to 255 over the same run the step
    // is one pixel, nearly two values.
    if (GanzWert && std::abs(pHi_ - pLo_) > std::abs(max_ - min_)) {
        SetWert(Wert() + (up ? 1 : -1));
    } else {
        SetStellung(Stellung() + (up ? 1 : -1));
    }
}

void TSlider::KeyDownCode(int key) {
    switch (key) {
        case vk::Prior: Step(true); break;
        case vk::Next: Step(false); break;
        case vk::End: SetStellung(pHi_); break;
        case vk::Home: SetStellung(pLo_); break;
        default: break;
    }
}

void TSlider::HotkeyAction(THotkey* sender) {
    switch (sender->Action) {
        case 1: SetStellung(pLo_); break;
        case 2: SetStellung(pHi_); break;
        // The middle of the track, not of the values: with a logarithmic characteristic these
        // differ.
        case 3: SetStellung(pLo_ + (pHi_ - pLo_) / 2); break;
        case 4: SetWert(DefaultValue); break;
        case 5: Step(true); break;
        case 6: Step(false); break;
        default: break;
    }
}

void TSlider::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = QtKeyToVirtualKey(event->key());
    // Only these four keys are used up here; the arrow keys and the rest go on to the base class.
    if (key == vk::Prior || key == vk::Next || key == vk::End || key == vk::Home) {
        KeyDownCode(key);
        return;
    }
    TFP_Element::keyPressEvent(event);
}

void TSlider::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // One step per event, however large the turn; a purely sideways scroll changes nothing. The
    // event is accepted either way, so it does not go on to scroll a parent.
    if (delta != 0) Step(delta > 0);
    event->accept();
}

// =============================================================================== painting

std::vector<TSlider::TScaleLine> TSlider::ScaleLines() const {
    std::vector<TScaleLine> lines;
    if (ScaleCharacteristic == 0) return lines;
    const int d = std::max(1, Teilungen);
    // Negative, so adding parts of it to pHi_ walks towards pLo_. Both ends keep the same distance
    // from their edge, which lets pLo_ and pHi_ serve as rows as well: on an upright slider row
    // pHi_ is the low end.
    const double l = pLo_ - pHi_;
    int j = 0;
    for (int k = 0; k <= d; ++k) {
        // Runs from 0 at the first line to 1 at the last. Scale 2 starts at the low end and so
        // marks equal value steps for value characteristic 1; scale 3 starts at the high end and
        // fits characteristic 2.
        const double lg = std::log10(9.0 * k / d + 1.0);
        double at = 0;
        switch (ScaleCharacteristic) {
            case 2: at = senkrecht_ ? pHi_ + lg * l : pLo_ - lg * l; break;
            case 3: at = senkrecht_ ? pLo_ - lg * l : pHi_ + lg * l; break;
            default: at = k * l / d + pHi_; break;
        }
        ++j;
        const bool isLong = (k + 1 == ScaleStart || (j == ScaleSpacing && k + 1 > ScaleStart)) && ScaleStart > 0;
        if (isLong) j = 0;
        lines.push_back({static_cast<int>(std::lround(at)), isLong});
    }
    return lines;
}

bool TSlider::PictureState(TPictureKey& key) const {
    // Covers every field that ScaleLines reads, plus the line colour and the track rectangle.
    key.Add(SkalenFarbe).Add(senkrecht_).Add(pLo_).Add(pHi_).Add(Teilungen).Add(ScaleCharacteristic);
    key.Add(ScaleStart).Add(ScaleSpacing).Add(track_.x()).Add(track_.y()).Add(track_.width()).Add(track_.height());
    return true;
}

void TSlider::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int i = FrameInset();
    canvas.setPen(Bgr(SkalenFarbe));
    const int e = (senkrecht_ ? width() : height()) - i - 1;
    for (const TScaleLine& line : ScaleLines()) {
        // Short lines lose a sixth at both ends: at a width of 32 and an inset of 2 a long line
        // runs from 3 to 29, a short one from 7 to 25.
        const int from = line.longLine ? i + 1 : i + 1 + e / 6;
        const int to = line.longLine ? e : e - e / 6;
        if (senkrecht_) {
            canvas.drawLine(from, line.at, to, line.at);
        } else {
            canvas.drawLine(line.at, from, line.at, to);
        }
    }
    // Painted after the scale lines, so the track covers their middle part. Dark upper and left
    // edges with light lower and right ones make it look sunken.
    canvas.fillRect(track_, hasFocus() ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0));
    canvas.setPen(Qt::black);
    canvas.drawLine(track_.topLeft(), track_.topRight());
    canvas.drawLine(track_.topLeft(), track_.bottomLeft());
    canvas.setPen(Qt::white);
    canvas.drawLine(track_.bottomLeft(), track_.bottomRight());
    canvas.drawLine(track_.topRight(), track_.bottomRight());
    if (hasFocus()) DrawFocusMarker(canvas);
}

// =============================================================================== settings and web

void TSlider::ResetToDefault() { SetWert(DefaultValue); }

void TSlider::SaveSettings(TIniFile& ini, const std::string& prefix) {
    ini.WriteFloat(prefix + "." + ElementName, kValueKey, Wert());
}

bool TSlider::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    // The check reports only whether a value is stored and leaves the knob alone.
    if (checkOnly) return ini.ValueExists(section, kValueKey);
    // A missing entry falls back to the default value, and the load still counts as done.
    SetWert(ini.ReadFloat(section, kValueKey, DefaultValue));
    return true;
}

void TSlider::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void TSlider::WriteWebDetails(TWebPage& page) { WriteWebDetailsWithMap(*this, page); }

void TSlider::WriteWebImageMap(TWebPage& page) {
    WriteWebMapOpening(*this, page);
    const double l = pHi_ - pLo_;
    // Cuts the track into 21 click areas with codes 100 to 120, which WebAction reads back. Each
    // area's end is the next one's start before the corner is drawn in by one pixel, so there are
    // neither gaps nor overlaps.
    for (int k = 0; k <= 20; ++k) {
        const int a = static_cast<int>(std::lround(k * l / 21.0));
        const int b = static_cast<int>(std::lround((k + 1) * l / 21.0));
        QRect area;
        if (senkrecht_) {
            area = QRect(QPoint(0, pHi_ - b), QPoint(width() - 1, pHi_ - a - 1));
        } else {
            area = QRect(QPoint(pLo_ + a, 0), QPoint(pLo_ + b - 1, height() - 1));
        }
        page.push_back(ImageMapRect(100 + k, area, std::to_string(std::lround(k / 20.0 * 100)) + "%"));
    }
    page.push_back("</map>");
}

void TSlider::WebAction(int code) {
    if (code < 100 || code > 120) {
        TFP_Element::WebAction(code);
        return;
    }
    // Code 100 is the low end, 120 the high end and 110 the middle, 80 on a range of 11 to 149.
    // The percentages are shares of the track, not of the value.
    SetStellung(static_cast<int>(std::lround((pHi_ - pLo_) / 20.0 * (code - 100) + pLo_)));
}

// =============================================================================== record

void TSlider::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // Order and widths are the file format shared with ReadFromStream: the maximum comes before
    // the minimum and the height before the width. The current value is not written.
    WriteRawInt32(writer, static_cast<int32_t>(SkalenFarbe));
    WriteRawInt32(writer, HintergrundFarbe);
    WriteRawByte(writer, static_cast<uint8_t>(GanzWert ? 1 : 0));
    WriteRawInt16(writer, max_);
    WriteRawInt16(writer, min_);
    WriteRawByte(writer, static_cast<uint8_t>(senkrecht_ ? 1 : 0));
    WriteRawInt16(writer, height());
    WriteRawInt16(writer, width());
    writer.WriteInteger(int32_t{DefaultValue});
    writer.WriteInteger(int32_t{ValueCharacteristic});
    writer.WriteInteger(int32_t{ScaleCharacteristic});
    writer.WriteInteger(int32_t{Teilungen});
    writer.WriteInteger(int32_t{ScaleStart});
    writer.WriteInteger(int32_t{ScaleSpacing});
    writer.WriteBoolean(Detent);
}

void TSlider::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const uint32_t scale = static_cast<uint32_t>(ReadRawInt32(reader));
    const auto background = ReadRawInt32(reader);
    GanzWert = ReadRawByte(reader) != 0;
    const int high = ReadRawInt16(reader);
    const int low = ReadRawInt16(reader);
    const bool vertical = ReadRawByte(reader) != 0;
    const int h = ReadRawInt16(reader);
    const int w = ReadRawInt16(reader);
    DefaultValue = reader.ReadInteger();
    // Older records stop after the default value, so these settings keep what they had.
    if (version >= 3) {
        ValueCharacteristic = reader.ReadInteger();
        ScaleCharacteristic = reader.ReadInteger();
        Teilungen = reader.ReadInteger();
        ScaleStart = reader.ReadInteger();
        ScaleSpacing = reader.ReadInteger();
        Detent = reader.ReadBoolean();
    }
    SkalenFarbe = scale;
    SetHintergrundFarbe(background);
    SetMaxWert(high);
    SetMinWert(low);
    // Must come before setGeometry: a change of direction swaps width and height, which would turn
    // the stored size around.
    SetSenkrecht(vertical);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    // A hidden widget gets its resize event only when it is shown, so track and range are brought
    // up to date here, before the default value is placed on them.
    UpdateTrack();
    UpdateScale();
    ResetToDefault();
}

// =============================================================================== dialog

int TSlider::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(digital_ ? 18115 : 18155);
    TPropScrollbox& page = dialog.Page();
    std::string low = FloatToText(min_), high = FloatToText(max_), preset = std::to_string(DefaultValue);
    bool whole = GanzWert, vertical = senkrecht_, detent = Detent;
    int characteristic = ValueCharacteristic, scaleCharacteristic = ScaleCharacteristic;
    int divisions = Teilungen, spacing = ScaleSpacing, start = ScaleStart;
    uint32_t scaleColour = SkalenFarbe;
    int32_t background = HintergrundFarbe;
    // A digital slider has a fixed range, so the row is left out and the range is not taken over
    // below.
    if (!digital_) page.AddRangeRow(Translate("Bereich"), low, high);
    page.AddCheckRow(Translate("Ganze Werte"), whole);
    page.AddEditRow(Translate("Vorgabe"), preset, 0, 64);
    page.AddComboRow(Translate("Charakteristik"), characteristic,
                     {Translate("Linear"), Words("Logarithmisch", "Auf"), Words("Logarithmisch", "Ab")}, 120);
    page.AddCheckRow(Translate("Senkrecht"), vertical);
    page.AddCaptionRow(Translate("Knopf"));
    page.AddCheckRow(Translate("Mittelstellung einrastend"), detent);
    AddScaleAndHotkeyRows(*this, page, TScaleRowValues{scaleColour, divisions, spacing, start, scaleCharacteristic},
                          background);
    const int result = dialog.ShowModal();
    if (result != 1) return result;
    GanzWert = whole;
    Detent = detent;
    SkalenFarbe = scaleColour;
    SetHintergrundFarbe(background);
    ValueCharacteristic = characteristic;
    ScaleCharacteristic = scaleCharacteristic;
    // Whole numbers: a row whose text is none keeps its old value and is reported; the other rows
    // are taken over. The range is taken as a pair.
    std::vector<TRefusedRow> refused;
    int value = 0;
    if (!digital_) {
        int lowValue = 0, highValue = 0;
        // The first text that is no number is reported, and neither limit changes then, so a new
        // limit is never paired with an old one.
        if (!ParseWhole16(low, lowValue)) {
            refused.push_back({Translate("Bereich"), low, {}});
        } else if (!ParseWhole16(high, highValue)) {
            refused.push_back({Translate("Bereich"), high, {}});
        } else {
            SetMinWert(lowValue);
            SetMaxWert(highValue);
        }
    }
    if (ParseWhole16(preset, value)) {
        // Limited to the range just taken over: with 0 to 100, a default of 150 becomes 100.
        if (value < min_) value = min_;
        if (value > max_) value = max_;
        DefaultValue = value;
    } else {
        refused.push_back({Translate("Vorgabe"), preset, {}});
    }
    if (userEdit) ResetToDefault();
    Teilungen = divisions;
    ScaleSpacing = spacing;
    ScaleStart = start;
    // Follows the new range, so the value carried through the turn is read and set against the
    // same limits.
    SetSenkrecht(vertical);
    Relayout();
    UpdateScale();
    update();
    // Comes last, when the accepted rows are already in effect.
    ReportRefusedRows(refused);
    return result;
}

}  // namespace nemrix
