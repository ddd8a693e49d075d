/*
 * Draws the hexadecimal digit symbol and runs the selector component, which turns its element's
 * digit into output levels. Calculate reads the digit from the face and writes the outputs when it
 * differs from LastDigit, which SimStart resets. Paint and DrawLiveState share DrawHexSymbol and
 * use ShownChar to tell whether the drawn character is out of date.
 */
#include "frontpanel/elements/BT_HEX_Eingabe.h"

#include <QPainter>
#include <cstdio>

#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

// A value outside 0 to 15 yields the previous character, so the caller keeps what it had. For
// example, 11 gives 'A' + 1, which is 'B'.
char HexDigitChar(int value, char previous) {
    if (value >= 0 && value <= 9) return static_cast<char>('0' + value);
    if (value >= 10 && value <= 15) return static_cast<char>('A' + value - 10);
    return previous;
}

namespace {

void DrawText(QPainter* canvas, const QString& text, int pixelHeight, bool bold, const QColor& colour, int x, int y) {
    QFont font = platform::MakeFont(QStringLiteral("ARIAL"), pixelHeight, bold);
    canvas->setFont(font);
    canvas->setPen(colour);
    // drawText places the baseline, so the font's ascent is added to make y the top of the text.
    canvas->drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
}

}  // namespace

void DrawHexSymbol(QPainter* canvas, const TIOBauteil& c, THexFace* face, int top, int bottom, int labelY) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(c);
    const QColor red(0xFF, 0, 0);
    canvas->save();
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->setPen(QPen(c.Selected ? red : SymbolColor(c), 2));
    canvas->setBrush(c.Selected ? red : QColor(0x80, 0x80, 0x80));
    canvas->drawRect(QRect(QPoint(cx - 26, top), QPoint(cx + 26, bottom)));
    // The null test has to come first: the face is read below only when live is true, so a
    // component without an element still gets its symbol.
    const bool live = c.ShowStates && face != nullptr;
    const QString digit = live ? QString(QLatin1Char(face->LastDrawnChar())) : QStringLiteral("F");
    DrawText(canvas, digit, 64, true, live ? QColor(0, 0xFF, 0) : QColor(0xC0, 0xC0, 0xC0), cx - 15, top);
    DrawText(canvas, QStringLiteral("HEX"), 32, false, QColor(0x80, 0x80, 0x80), cx - 28, labelY);
    canvas->restore();
}

TBTHexInput::TBTHexInput() {
    SetInputCount(0);
    SetOutputCount(5);
}

void TBTHexInput::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    THexFace* face = face_.Get(*this);
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    DrawHexSymbol(canvas, *this, face, cy - 55, cy + 7, cy - 87);
    if (face != nullptr) ShownChar = face->LastDrawnChar();
    canvas->save();
    canvas->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    canvas->setBrush(QColor(0, 0, 0x80));
    canvas->drawRect(QRect(QPoint(cx - 26, cy + 10), QPoint(cx - 2, cy + 30)));
    canvas->setBrush(QColor(0x80, 0, 0));
    canvas->drawRect(QRect(QPoint(cx + 2, cy + 10), QPoint(cx + 26, cy + 30)));
    canvas->restore();
}

// No digit equals -1, so the first Calculate of the run writes the outputs even if the digit is
// the same as before.
void TBTHexInput::SimStart() { LastDigit = -1; }

void TBTHexInput::Calculate() {
    THexFace* face = face_.Get(*this);
    if (face == nullptr) return;
    const int a = face->GetStand();
    if (a == LastDigit) return;
    if (Outputs.size() > 4) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(a));
        SetOutputText(4, text);
    }
    for (int bit = 0; bit < 4; ++bit) {
        // The lowest bit goes to the highest of the four outputs. Digit 10 (binary 1010) therefore
        // sets outputs 0 and 2 high and outputs 1 and 3 low.
        if (3 - bit < static_cast<int>(Outputs.size())) SetOutputBool(3 - bit, ((a >> bit) & 1) != 0);
    }
    LastDigit = a;
}

void TBTHexInput::NameOutputPins() {
    static const char* const kNames[5] = {"D3", "D2", "D1", "D0", "$"};
    for (std::size_t i = 0; i < Outputs.size() && i < 5; ++i) Outputs[i]->PinLabel = kNames[i];
}

std::string TBTHexInput::GetTypeName() const {
    return ByLanguage("Einsteller\rhexadezimal", "HEX selector", "S\xE9lecteur HEX");
}

void TBTHexInput::DrawLiveState(QPainter* canvas) {
    if (THexFace* face = face_.Get(*this)) {
        if (face->LastDrawnChar() != ShownChar) {
            ShownChar = face->LastDrawnChar();
            // The offsets must match those in Paint, so that the new digit covers the old one
            // exactly.
            DrawHexSymbol(canvas, *this, face, BodyCenterY(*this) - 55, BodyCenterY(*this) + 7, BodyCenterY(*this) - 87);
        }
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
