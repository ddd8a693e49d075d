/*
 * Draws a circuit component through a QPainter: pin stubs with labels, a filled body, a type tag,
 * inversion circles and, on request, live signal levels. Paint fixes the order, and later steps
 * cover earlier ones, so the body hides whatever part of a pin line reaches under it while circles
 * and arrows stay visible on its edges. Levels come from the pins' values and the file-wide
 * running flag, with 2.5 as the lowest high value. Colours held as integers carry red in the
 * lowest byte and go through ColorFromBGR before Qt uses them.
 */
#include "core/GrundBT.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "core/Codepage.h"
#include "core/PinValueText.h"

namespace nemrix {

// Paint hands this to FillGradientRect; when false, bodies are filled flat in BodyColor1 and
// BodyColor2 has no effect.
bool GradientsEnabled = true;

namespace {
bool g_running = false;
bool g_gradientLoaded = false;

const QColor kRed(255, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kLime(0, 255, 0);

// "ARIAL" at a height in board units.
QFont ArialFont(int height, bool italic) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(height);
    font.setItalic(italic);
    return font;
}

// Text with its top-left corner at (x, y), transparent.
void TextOut(QPainter* canvas, int x, int y, const QString& text) {
    // drawText puts the baseline at its y, so the ascent is added to make y the top edge.
    canvas->drawText(QPointF(x, y + QFontMetrics(canvas->font()).ascent()), text);
}

QPen SolidPen(const QColor& colour, int width) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// The macro pin component draws its inputs low whatever is connected.
bool IsMacroPin(const TPersistent& object) {
    // The whole ancestor chain is walked, so a class derived from TBTPin counts as well.
    for (const TClassInfo* c = &object.ClassType(); c; c = c->Parent())
        if (c->Name() == "TBTPin") return true;
    return false;
}

// A text pin keeps its value in Text, which is parsed again on each call.
long double SourceValue(const TBauteilPin& source) {
    return source.IsTextPin() ? TextToPinValue(source.Text) : source.Value;
}
}  // namespace

bool RunningFlag() { return g_running; }
void SetRunningFlag(bool running) { g_running = running; }

QColor ColorFromBGR(uint32_t colour) {
    // Red is the lowest byte: 0x000080 gives (128, 0, 0). Bits above the third byte are ignored.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

bool LoadGradientLibrary() {
    g_gradientLoaded = true;
    return true;
}

void FreeGradientLibrary() { g_gradientLoaded = false; }

bool FillGradientRect(QPainter* canvas, const TRect& rect, uint32_t colour1, uint32_t colour2, bool horizontal,
                      bool gradient) {
    if (!canvas) return true;
    if (!g_gradientLoaded) LoadGradientLibrary();  // loaded on first need, tried again when missing
    const QRect r(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (!gradient) {
        canvas->fillRect(r, ColorFromBGR(colour1));
        return true;
    }
    if (!g_gradientLoaded) {
        // A flat fill in colour1 with no outline.
        canvas->fillRect(r, ColorFromBGR(colour1));
        return true;
    }
    // Start and end differ in one coordinate only, so the colour changes strictly left to right or
    // top to bottom, beginning with colour1.
    QLinearGradient g(QPointF(rect.Left, rect.Top),
                      horizontal ? QPointF(rect.Right, rect.Top) : QPointF(rect.Left, rect.Bottom));
    g.setColorAt(0.0, ColorFromBGR(colour1));
    g.setColorAt(1.0, ColorFromBGR(colour2));
    canvas->fillRect(r, QBrush(g));
    return true;
}

// Scales the three colour bytes separately and drops the fourth. With factor 0.5, 0xE0 (224)
// becomes 112, or 0x70; with factor 1.1, 0xFA (250) gives 275 and is held at 255.
uint32_t ScaleColor(uint32_t colour, double factor) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v = std::nearbyint(static_cast<double>((colour >> shift) & 0xFF) * factor);
        // The negated test sends NaN to 0 along with negative values; casting either to uint32_t
        // would be undefined.
        const uint32_t byte = !(v > 0.0) ? 0u : v > 255.0 ? 255u : static_cast<uint32_t>(v);
        result |= byte << shift;
    }
    return result;
}

// ================================================================================ TGrundBT

TGrundBT::TGrundBT() {
    // Both are greys with three equal bytes, so the byte order does not matter here.
    BodyColor1 = 0xFAFAFA;
    BodyColor2 = 0xE0E0E0;
}

TGrundBT::~TGrundBT() = default;

void TGrundBT::Paint(QPainter* canvas) {
    if (!canvas) return;
    canvas->save();
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->setPen(SolidPen(Selected ? kRed : kBlack, 3));
    // DrawPin measures its labels with the canvas font, so the font has to be set before the pins
    // are drawn.
    canvas->setFont(ArialFont(26, true));
    for (auto& pin : Inputs) DrawPin(canvas, *pin, true);
    for (auto& pin : Outputs) DrawPin(canvas, *pin, false);

    canvas->setFont(ArialFont(26, false));
    if (ShowLevels) DrawPinLines(canvas);

    // The body.
    FillGradientRect(canvas, BodyRect, BodyColor1, BodyColor2, true, GradientsEnabled);
    canvas->setPen(SolidPen(Monochrome ? kBlack : Selected ? kRed : kGrey, 3));
    canvas->setBrush(Qt::NoBrush);
    // An outline reaches one unit beyond the given width and height; the - 1 keeps it on the last
    // row and column of the fill.
    canvas->drawRect(QRect(BodyRect.Left, BodyRect.Top, BodyRect.Width() - 1, BodyRect.Height() - 1));

    if (!TypeTag.empty()) {
        // The cut at 20 comes after the number is appended, so a very long tag loses digits of its
        // number first.
        const QString label = FromCp1252((TypeTag + std::to_string(Number)).substr(0, 20));
        canvas->setFont(ArialFont(26, true));
        canvas->setPen(Monochrome ? kBlack : kGrey);
        const int w = QFontMetrics(canvas->font()).horizontalAdvance(label);
        TextOut(canvas, BodyRect.Left + (BodyRect.Width() - w) / 2, BodyRect.Bottom - 30, label);
        canvas->setFont(ArialFont(26, false));
    }

    for (int i = 0; i < static_cast<int>(Inputs.size()); ++i) DrawInvertCircle(canvas, i, true);
    for (int i = 0; i < static_cast<int>(Outputs.size()); ++i) DrawInvertCircle(canvas, i, false);
    if (ShowStates) DrawLiveState(canvas);
    canvas->restore();
}

void TGrundBT::DrawPin(QPainter* canvas, TBauteilPin& pin, bool isInput) {
    QColor pen = Selected ? kRed : kBlack;
    // The order of these tests decides: Monochrome comes last and beats everything. The brush is
    // chosen before the pen turns silver, so a selected pin without a wire gets a silver stub, a
    // grey brush and a red label.
    QColor font = pin.WireAttached ? kMaroon : kSilver;
    if (Selected) font = kRed;
    QColor brush = pin.WireAttached ? pen : kGrey;
    if (!pin.WireAttached) pen = kSilver;
    if (Monochrome) pen = brush = font = kBlack;

    canvas->setPen(SolidPen(pen, 3));
    canvas->setBrush(brush);
    const bool left = PinOnLeft(isInput);
    // The stub runs towards the body: rightwards from a pin on the left side, leftwards from one
    // on the right.
    const int toward = left ? pin.StubLength : -pin.StubLength;
    canvas->drawLine(pin.StubX, pin.StubY, pin.StubX + toward, pin.StubY);

    // DrawPinLabel takes the text colour from this member, not from the pen, so it must be set
    // before the call.
    fontColor_ = font;
    const QString whole = FromCp1252(pin.PinLabel);
    // The width includes any leading marker character, which DrawPinLabel later allows for when it
    // shifts the text.
    const int x = left ? BodyRect.Left - QFontMetrics(canvas->font()).horizontalAdvance(whole) - 6 : BodyRect.Right + 6;
    DrawPinLabel(canvas, x, pin.StubY - 26, pin.PinLabel);
}

void TGrundBT::DrawPinLabel(QPainter* canvas, int x, int y, const std::string& label) {
    const QFontMetrics metrics(canvas->font());
    // The side is derived from x alone: DrawPin starts left-hand labels before the body's left
    // edge and right-hand ones beyond its right edge.
    const bool left = x < BodyRect.Left;
    const QPen savedPen = canvas->pen();
    const QBrush savedBrush = canvas->brush();
    QString rest = FromCp1252(label);
    const int slash = metrics.horizontalAdvance(QStringLiteral("/"));

    if (rest.startsWith(QLatin1Char('/'))) {
        // A leading "/" is not printed but becomes a line above the remaining text, at most 9
        // characters. On the left, x moves right by the width of the dropped slash, so the text
        // still ends 6 units before the body.
        rest = rest.mid(1, 9);
        if (left) x += slash;
        canvas->setPen(SolidPen(fontColor_, 2));
        canvas->drawLine(x + 3, y - 1, x + metrics.horizontalAdvance(rest) - 1, y - 1);
        canvas->setPen(savedPen);
    }
    if (rest.startsWith(QLatin1Char('|'))) {
        // A leading "|" becomes a downward arrow on the side of the text nearer the body. This
        // test runs after the one for "/", so a label starting with "/|" gets both marks.
        rest = rest.mid(1);
        int a;
        if (left) {
            // The arrow's shaft is at a + 3. On the left the text ends 8 units before the shaft;
            // on the right the shaft is at x + 7 and the text starts at x + 12, clear of the
            // arrowhead, which spans 4 units to either side.
            a = x + slash + metrics.horizontalAdvance(rest) - 7;
            x += slash - 12;
        } else {
            a = x + 4;
            x += 12;
        }
        const int h = metrics.height() - 16;
        canvas->setPen(SolidPen(fontColor_, 2));
        canvas->drawLine(a + 3, y + 7, a + 3, y + h + 7);
        canvas->setBrush(fontColor_);
        canvas->drawPolygon(QPolygon({QPoint(a - 1, y + h + 5), QPoint(a + 3, y + h + 9), QPoint(a + 7, y + h + 5)}));
        canvas->setPen(savedPen);
        canvas->setBrush(savedBrush);
    }
    const QPen pen = canvas->pen();
    canvas->setPen(fontColor_);
    TextOut(canvas, x, y, rest);
    canvas->setPen(pen);
}

void TGrundBT::DrawInvertCircle(QPainter* canvas, int index, bool isInput) {
    const TPinList& pins = isInput ? Inputs : Outputs;
    if (index < 0 || index >= static_cast<int>(pins.size())) return;
    const TBauteilPin& pin = *pins[static_cast<std::size_t>(index)];
    if (!pin.Inverted) return;
    canvas->setPen(SolidPen(kRed, 2));
    canvas->setBrush(kWhite);
    const int x = PinOnLeft(isInput) ? BodyRect.Left : BodyRect.Right;
    // The circle is centred on the body's edge with radius 10, so half of it lies over the body;
    // it must be drawn after the fill.
    canvas->drawEllipse(QPoint(x, pin.StubY), 10, 10);
}

QBrush TGrundBT::CreateBodyBrush() {
    // Entries 2 and 3 of the main window's four-colour palette.
    return QBrush(FrontElement ? QColor(220, 220, 250) : QColor(230, 230, 230));
}

void TGrundBT::DrawPinLine(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput) {
    canvas->setPen(SolidPen(high ? kRed : kBlack, 3));
    const int toward = PinOnLeft(isInput) ? 40 : -40;
    canvas->drawLine(pin.StubX, pin.StubY, pin.StubX + toward, pin.StubY);
}

bool TGrundBT::InputLevel(const TBauteilPin& pin) const {
    if (!RunningFlag()) return false;
    if (!pin.Source) return !IsMacroPin(*this);
    return SourceValue(*pin.Source) >= 2.5L;
}

void TGrundBT::DrawPinLines(QPainter* canvas) {
    for (auto& pin : Inputs) DrawPinLine(canvas, *pin, InputLevel(*pin), true);
    for (auto& pin : Outputs) DrawPinLine(canvas, *pin, pin->Value >= 2.5L, false);
}

void TGrundBT::DrawLiveState(QPainter* canvas) {
    for (auto& pin : Inputs) DrawStateArrow(canvas, *pin, InputLevel(*pin), true);
    for (auto& pin : Outputs) DrawStateArrow(canvas, *pin, RunningFlag() && pin->Value >= 2.5L, false);
}

void TGrundBT::DrawStateArrow(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput) {
    const bool lit = high && RunningFlag();
    canvas->setPen(SolidPen(lit ? kGrey : kBlack, 1));
    canvas->setBrush(lit ? kLime : kSilver);
    const int x = PinOnLeft(isInput) ? BodyRect.Left : BodyRect.Right;
    // The sign of d turns the triangle: its tip is at x + d, so it points right normally and left
    // when mirrored, for inputs and outputs alike.
    const int d = Mirrored ? -7 : 7;
    const int y = pin.StubY;
    canvas->drawPolygon(QPolygon({QPoint(x - d, y - d), QPoint(x + d, y), QPoint(x - d, y + d)}));
}

void TGrundBT::DrawClockMark(QPainter* canvas, int i) {
    // An index without an input draws nothing.
    if (i < 0 || i >= static_cast<int>(Inputs.size())) return;
    canvas->setPen(SolidPen(Selected ? kRed : kBlack, 3));
    const int y = Inputs[static_cast<std::size_t>(i)]->StubY;
    const int x = Mirrored ? BodyRect.Right : BodyRect.Left;
    // The open wedge starts on the edge at y - 10 and y + 10, and its tip lies 20 units inside the
    // body, whichever side the inputs are on.
    const int tip = Mirrored ? -20 : 20;
    canvas->drawPolyline(QPolygon({QPoint(x, y - 10), QPoint(x + tip, y), QPoint(x, y + 10)}));
}

}  // namespace nemrix
