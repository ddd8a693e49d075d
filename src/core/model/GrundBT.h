#pragma once
// TGrundBT: the base of every drawn circuit component. Its Paint draws the pin stubs with their
// labels, the body as a gradient rectangle, the type tag and number, the inversion circles and,
// during a run, the live pin levels and state arrows; component classes call it first and add
// their symbol (DrawBodyText, DrawClockMark). All drawing is in board units on any QPainter.
//
// Colours are $00BBGGRR values. The unit also holds the gradient and colour operations that the
// instruments and the palette use.
#include <QBrush>
#include <QColor>
#include <cstdint>
#include <string>

#include "core/model/Iobt.h"

namespace nemrix {

// Program-wide: true except while the board prints black and white.
extern bool GradientsEnabled;

// A run is in progress (the main window's running flag): the live display draws pin levels and
// state arrows from the pin values only then.
bool RunningFlag();
void SetRunningFlag(bool running);

// $00BBGGRR as a Qt colour.
QColor ColorFromBGR(uint32_t colour);

// Fills the rectangle (board units, exclusive right and bottom) with colour1, or with a gradient
// from colour1 to colour2, left to right when horizontal, else top to bottom. Always true.
bool FillGradientRect(QPainter* canvas, const TRect& rect, uint32_t colour1, uint32_t colour2, bool horizontal,
                      bool gradient);
// Red, green and blue each multiplied by the factor, nearest integer (halves to even), at most
// 255 (and at least 0); the high byte of the result is 0.
uint32_t ScaleColor(uint32_t colour, double factor);
// Pen and font colour of a component's symbol: red while selected, otherwise black.
QColor SymbolColor(const TIOBauteil& component);
// Text of a symbol in font "ARIAL" of the given height (board units), its top left at (x, y),
// drawn in SymbolColor with a transparent background.
void DrawSymbolText(QPainter* canvas, const TIOBauteil& component, const char* text, int height, int x, int y);
// Integer centre of the body: L + (R - L) / 2, T + (B - T) / 2.
int BodyCenterX(const TIOBauteil& component);
int BodyCenterY(const TIOBauteil& component);
// The gradient painter is part of the toolkit here: loading always succeeds.
bool LoadGradientLibrary();
void FreeGradientLibrary();

class TGrundBT : public TIOBauteil {
    NEMRIX_CLASS(TGrundBT, TIOBauteil)

public:
    TGrundBT();
    ~TGrundBT() override;

    // The body's colours, $00BBGGRR: the gradient from the first to the second (default 0xFAFAFA,
    // 0xE0E0E0). Few pairs are in use, so a component holds the pair's place in a list of them.
    uint32_t BodyColor1() const;
    uint32_t BodyColor2() const;
    void SetBodyColors(uint32_t first, uint32_t second);

    void Paint(QPainter* canvas) override;

    // Virtual operations added here, in slot order.
    virtual void DrawPin(QPainter* canvas, TBauteilPin& pin, bool isInput);
    virtual void DrawInvertCircle(QPainter* canvas, int index, bool isInput);
    // Palette entry 2 of the main window's palette, or 3 when a front-panel element is linked.
    virtual QBrush CreateBodyBrush();
    virtual void DrawPinLine(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput);
    virtual void DrawLiveState(QPainter* canvas);
    virtual void DrawStateArrow(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput);

    void DrawPinLines(QPainter* canvas);
    // The clock mark (a ">" on the body edge) at input i.
    void DrawClockMark(QPainter* canvas, int i);
    // A pin label at (x, y) (top left of its text) in the label colour of the pin drawn last
    // (black before any): a leading '/' draws an overbar, a leading '|' a small downward edge
    // arrow beside the text.
    void DrawPinLabel(QPainter* canvas, int x, int y, const std::string& label);

    // A pin is on the left side: an input of a component that is not mirrored, or an output of a
    // mirrored one.
    bool PinOnLeft(bool isInput) const { return isInput != Mirrored; }
    // The level the live display shows for an input (see DrawPinLines).
    bool InputLevel(const TBauteilPin& pin) const;
};

}  // namespace nemrix
