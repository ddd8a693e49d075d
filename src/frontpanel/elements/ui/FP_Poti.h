#pragma once
// TPoti: the rotary knob. A round knob picture with a pointer dot and an optional scale, turned
// by a relative mouse drag (one step per pixel up or right), the wheel, Page Up/Down, Home/End,
// hotkeys or a click on a wedge of its web image. It holds a stepped position (0 … resolution)
// and derives its value through a linear or one of two logarithmic characteristics. TDPoti is
// the same knob in digital mode (0 … 255 in 255 steps).
//
// A position change repaints only the pointer dot: the knob's face (background, scale, picture)
// is kept as an image and only the squares of the old and the new dot are repainted from it.
//
// Record tail: raw 4-byte pointer colour, raw doubles MinWert and MaxWert, raw int16 resolution,
// raw byte characteristic, raw double default value; from version 3 Integers knob style, raw
// 4-byte scale colour, Integers scale characteristic, divisions, start, spacing, width, height,
// Boolean detent.
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/elements/PotiFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TPropScrollbox;

// Web output of the knob and its siblings: the snapshot, the image line with its map and the map
// opening; the web name used (":" as blanks) is returned for the areas that follow.
std::string WriteWebMapOpening(TFP_Element& element, TWebPage& page);
// The details page: title table, head lines, a 3-second refresh, the image with its map, foot lines.
void WriteWebDetailsWithMap(TFP_Element& element, TWebPage& page);

// The end of the knob's and the slider's dialogs: the "Skale" section bound to the variables,
// "Hotkeys" with the element's hotkeys, "Optionen" with "Hintergrund" (when the background does not
// follow the panel and the element is not transparent), "Hinweistext" and, while editing, "Zur
// Laufzeit einstellbar".
struct TScaleRowValues {
    uint32_t& colour;
    int& divisions;
    int& spacing;
    int& start;
    int& characteristic;
};
void AddScaleAndHotkeyRows(TFP_Element& element, TPropScrollbox& page, TScaleRowValues&& scale,
                           int32_t& background);

class TPoti : public TFP_Element, public TValueFace {
    NEMRIX_CLASS(TPoti, TFP_Element)

public:
    TPoti();

    double GetValue() const override { return value_; }
    void SetValue(double x);
    double MinWert() const { return min_; }
    double MaxWert() const { return max_; }
    // One end against the other: refused when it lies within 1e-16 of the other end.
    void SetMin(double x);
    void SetMax(double x);
    // Both ends together, as stored or entered (a falling or an empty range included).
    void SetRange(double low, double high);
    int Resolution() const { return resolution_; }
    void SetResolution(int n);
    int Characteristic() const { return characteristic_; }
    void SetCharacteristic(int c);
    bool Digital() const { return digital_; }
    void SetDigital(bool on) override;
    int Position() const { return position_; }
    void SetPosition(int p);  // clamped, then the dot moves
    double Up() const { return up_; }
    double Down() const { return down_; }
    void UpdateValue();
    void MoveMarker();

    uint32_t PointerColor = 0xC0C0C0;
    double DefaultValue = 0;
    int Teilungen = 10;
    int ScaleStart = 1;
    int ScaleSpacing = 1;
    int ScaleCharacteristic = 1;
    uint32_t ScaleColor = 0x808080;
    int KnobStyle() const { return knobStyle_; }
    void SetKnobStyle(int style);
    bool Detent = false;

    // One line of the scale: its angle and whether it is a long one.
    struct TScaleLine {
        double angle;
        bool longLine;
    };
    std::vector<TScaleLine> ScaleLines() const;
    // The pointer dot's centre and radius for the current position.
    QPoint DotCentre() const;
    int DotRadius() const;

    // Operator input (the toolkit's events call them; tests call them directly).
    void MouseDownAt(Qt::MouseButton button, QPoint point);
    void MouseMoveAt(QPoint point);
    void MouseUpAt(Qt::MouseButton button);
    void WheelStep(bool up);
    void KeyDownCode(int key);
    void HotkeyAction(THotkey* sender);
    bool Dragging() const { return dragging_; }
    bool IgnoreNextPress() const { return ignoreNextPress_; }

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void ResetToDefault() override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    long double AspectRatio() const override { return 1.0L; }
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    void WebAction(int code) override;
    void Paint(QPainter& canvas) override;

protected:
    // A part of the element needs repainting (tests record it).
    virtual void InvalidateRect(const QRect& rect) { MarkChanged(rect); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The face is drawn anew inside a new size or frame.
    void resizeEvent(QResizeEvent* event) override;

private:
    void RenderFace();
    void DrawScale(QPainter& p, int tick) const;
    void DrawDot(QPainter& p, QPoint centre, int r) const;
    QRect DotRect(QPoint centre, int r) const { return QRect(centre.x() - r, centre.y() - r, 2 * r + 1, 2 * r + 1); }

    int position_ = 0;
    int resolution_ = 200;
    int lastX_ = 0, lastY_ = 0;
    double value_ = 0;
    double up_ = 0, down_ = 0;
    double min_ = 0, max_ = 100;
    QPoint lastDot_{-1, -1};
    int characteristic_ = 0;
    bool dotDrawn_ = false;
    QPoint savedPointer_;
    bool ignoreNextPress_ = false;
    bool digital_ = false;
    bool savedShowHint_ = true;
    bool dragging_ = false;
    int knobStyle_ = 0;
    int hold_ = 0;
    QImage knob_;
    QImage face_;
    bool faceDirty_ = true;
};

class TDPoti : public TPoti {
    NEMRIX_CLASS(TDPoti, TPoti)
public:
    TDPoti() { SetDigital(true); }
};

}  // namespace nemrix
