/*
 * Turns clocked input levels into a stream of characters for the front-panel element and draws a
 * fixed symbol on the board. Each step looks at the clear input first and then for a change of the
 * clock level. Latch and LastClk carry the state from step to step.
 */
#include "frontpanel/elements/BT_ASCII_Display.h"

#include <QPainter>

#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {
constexpr int kClk = 8;
constexpr int kClr = 9;
}  // namespace

// A member that takes the size past the pool's place or off a multiple of 64 bytes stops the build
// here.
static_assert(sizeof(TBTASCII_Display) <= TBauteil::kPooledBytes && sizeof(TBTASCII_Display) % 64 == 0,
              "the component comes from a pool (TBauteil's aligned operator new)");

TBTASCII_Display::TBTASCII_Display() {
    SetInputCount(10);
    SetOutputCount(0);
}

void TBTASCII_Display::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this) - 14;
    const QColor red(0xFF, 0, 0);
    canvas->save();
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->setPen(QPen(SymbolColor(*this), 2));
    canvas->setBrush(Selected ? red : QColor(0x80, 0x80, 0x80));
    canvas->drawRect(QRect(QPoint(cx - 35, cy - 13), QPoint(cx + 35, cy + 19)));
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 32, true);
    canvas->setFont(font);
    canvas->setPen(QColor(0xC0, 0xC0, 0xC0));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawText(QPoint(cx - 25, cy - 13 + QFontMetrics(font).ascent()), QStringLiteral("TXT"));
    canvas->restore();
}

void TBTASCII_Display::SimStart() {
    if (TAsciiFace* face = face_.Get(*this)) face->ClearText();
    Latch = 0;
    // A clock already high in the first step therefore counts as a rising edge and latches.
    LastClk = false;
}

void TBTASCII_Display::Calculate() {
    static_assert(kClr == kClk + 1);
    const TInputTable<10>& inputs = step_.Inputs(*this);
    // Bit 0 is the clock and bit 1 the clear input, hence the assertion that they are neighbours:
    // 3 is clock high without clearing, 1 is clock high while clearing.
    const unsigned control = inputs.Bits(kClk, 2);
    const bool clk = (control & 1) != 0;
    if ((control & 2) == 0) {
        if (TAsciiFace* face = face_.Get(*this)) face->ClearText();
        Latch = 0;
        // Following the clock here keeps the end of a clear from looking like an edge; with Latch
        // 0, the next falling edge delivers nothing.
        LastClk = clk;
        return;
    }
    if (clk == LastClk) return;
    LastClk = clk;
    if (clk) {
        Latch = static_cast<uint8_t>(inputs.Bits(0, 8));
    } else if (Latch != 0) {
        if (TStepValue<TAsciiStepBytes>* stepBytes = step_.Value(*this)) {
            TAsciiStepBytes& bytes = stepBytes->EditOwn();
            // With Count 127 the byte goes into the last place and Count becomes 128; the next
            // byte takes the call below.
            if (bytes.Count < TAsciiStepBytes::kCapacity) {
                bytes.Bytes[bytes.Count++] = Latch;
                stepBytes->TouchOwn();
                return;
            }
        }
        if (TAsciiFace* face = face_.Get(*this)) face->PutChar(Latch);
    }
}

void TBTASCII_Display::NameInputPins() {
    static const char* const kNames[10] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "CLK", "/CLR"};
    for (std::size_t i = 0; i < Inputs.size() && i < 10; ++i) Inputs[i]->PinLabel = kNames[i];
}

std::string TBTASCII_Display::GetTypeName() const {
    return ByLanguage("ASCII-Display", "ASCII display", "Afficheur ASCII");
}

}  // namespace nemrix
