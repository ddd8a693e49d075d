#pragma once
// The tool panel the instrument windows share (the logic analyser, the oscilloscope): the
// program's 16 x 16 glyphs, flat tool buttons, lists black with aqua text, the recording lamp, and
// the small list and web helpers their elements use alike.
#include <QFrame>
#include <QIcon>
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/ui/FP_Element.h"

class QComboBox;
class QToolButton;
class QWidget;

namespace nemrix {

// A 16 x 16 glyph drawn from the body of an SVG picture.
QIcon ToolPanelGlyph(const char* svgBody);
// Trigger polarity: 0 rising edge, 1 falling edge.
QIcon PolarityGlyph(int index);
// The tool button: 0 while the tools are hidden (show them), 1 while shown (hide them).
QIcon ToolGlyph(int index);
QIcon PrintGlyph();
QIcon StartGlyph();

// A flat 22 x 22 button with the glyph.
QToolButton* FlatButton(QWidget* parent, const char* name, const QIcon& icon);
// The widget's background ($00BBGGRR), filled.
void SetBackground(QWidget* widget, uint32_t colour);
// The widget's text colour ($00BBGGRR).
void SetTextColour(QWidget* widget, uint32_t colour);
// A list black with aqua text (grey while disabled), its drop-down alike.
void AquaOnBlack(QComboBox* combo);

// The recording lamp: a sunken square that paints its colour itself (the run switches it twice
// per recording, and it counts as a picture of its element).
class TRecordingLamp : public QFrame {
public:
    explicit TRecordingLamp(QWidget* parent);
    uint32_t Colour = 0x808000;  // $00BBGGRR

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The raised column at a window's right edge with the tools, print and start buttons.
struct TToolColumn {
    QFrame* Panel = nullptr;
    QToolButton* Tools = nullptr;
    QToolButton* Print = nullptr;
    QToolButton* Start = nullptr;
};
// The column and its buttons, named Panel2, ToolBtn, PrintBtn and SB_Start, with these hints
// (Windows-1252); the tools button's hint by language.
TToolColumn MakeToolColumn(QWidget* window, const std::string& printHint, const std::string& startHint);
// The column `width` wide (at most the window's width) at the window's right edge, its buttons at
// its right edge at 1, 23 and 45; the width left of it.
int PlaceToolColumn(const TToolColumn& column, QWidget* window, int width);

// The image map of an instrument's element: the start button (action 6) when it is offered, the
// polarity button (4) while the tools show, the tools button (16), each with its hint, and the
// whole element (1) with the element's hint.
struct TToolMapButtons {
    const QToolButton* Start;
    bool StartOffered;
    const QToolButton* Polarity;
    bool ToolsShown;
    const QToolButton* Tools;
};
void WriteToolImageMap(TFP_Element& element, TWebPage& page, const TToolMapButtons* buttons);

// The combo's index for a stored one: itself inside the list, -1 (no selection) outside.
int ListIndex(int index, int count);
// The list's item texts (Windows-1252).
std::vector<std::string> ItemsOf(const QComboBox* combo);
// The number after a web value's code letter: at most 1000 characters read as a whole number;
// 0 for no number, and a number beyond int keeps outside every list.
int WebNumber(const std::string& text);

}  // namespace nemrix
