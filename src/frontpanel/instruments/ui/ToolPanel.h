#pragma once
// The tool panel the instrument windows share (the logic analyser, the oscilloscope): the
// program's 16 x 16 glyphs, flat tool buttons, lists black with aqua text, the recording lamp, and
// the small list and web helpers their elements use alike.
#include <QFrame>
#include <QIcon>
#include <cstdint>
#include <string>
#include <vector>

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

// The combo's index for a stored one: itself inside the list, -1 (no selection) outside.
int ListIndex(int index, int count);
// The list's item texts (Windows-1252).
std::vector<std::string> ItemsOf(const QComboBox* combo);
// The number after a web value's code letter: at most 1000 characters read as a whole number;
// 0 for no number, and a number beyond int keeps outside every list.
int WebNumber(const std::string& text);

}  // namespace nemrix
