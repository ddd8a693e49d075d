#pragma once
// TSlider: a knob sliding along a groove, vertical or horizontal, with a scale of lines across
// the element. The knob's pixel position (Stellung, counted from the low edge) is the only state;
// the value follows from it through a linear or logarithmic characteristic, rounded to whole
// numbers with GanzWert. Every resize, orientation change, range change and stream read keeps
// the value by reading it first and setting it again. TDSlider is the same slider in digital mode
// (0 … 255, whole values).
//
// Record tail (raw little-endian unless said): 4-byte scale colour, 4-byte background colour,
// byte GanzWert, int16 MaxWert, int16 MinWert, byte Senkrecht, int16 height, int16 width,
// Integer default value; from version 3 Integers value characteristic, scale characteristic,
// divisions, start, spacing and Boolean detent.
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/elements/PotiFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TKitFill;

class TSlider : public TFP_Element, public TValueFace {
    NEMRIX_CLASS(TSlider, TFP_Element)

public:
    TSlider();

    int MinWert() const { return min_; }
    int MaxWert() const { return max_; }
    void SetMinWert(int v);
    void SetMaxWert(int v);
    uint32_t SkalenFarbe = 0x808080;
    bool GanzWert = true;
    double Wert() const { return PositionToValue(Stellung()); }
    void SetWert(double x) { SetStellung(ValueToPosition(x)); }
    double GetValue() const override { return Wert(); }
    bool Senkrecht() const { return senkrecht_; }
    void SetSenkrecht(bool on);
    bool BisteDigital() const { return digital_; }
    void SetBisteDigital(bool on);
    void SetDigital(bool on) override { SetBisteDigital(on); }
    int Stellung() const;
    void SetStellung(int position);

    int DefaultValue = 0;
    int Teilungen = 20;
    int ScaleStart = 1;
    int ScaleSpacing = 2;
    int ScaleCharacteristic = 1;
    int ValueCharacteristic = 0;
    bool Detent = false;

    int PLo() const { return pLo_; }
    int PHi() const { return pHi_; }
    QRect Track() const { return track_; }
    TKitFill& Knob() const { return *knob_; }
    double PositionToValue(int s) const;
    int ValueToPosition(double x) const;
    void UpdateTrack();
    void UpdateScale();
    void Relayout();

    // One scale line: its coordinate along the track (client coordinates) and its length class.
    struct TScaleLine {
        int at;
        bool longLine;
    };
    std::vector<TScaleLine> ScaleLines() const;

    // Operator input (the knob's and the element's events call them; tests call them directly).
    // Points are in the element's coordinates.
    void KnobDown(Qt::MouseButton button);
    void KnobMove(QPoint elementPoint);
    void KnobUp(Qt::MouseButton button);
    void Step(bool up);
    void KeyDownCode(int key);
    void HotkeyAction(THotkey* sender);
    bool Dragging() const { return dragging_; }

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void ResetToDefault() override;
    bool GetBisteHSkalierbar() const override { return true; }
    bool GetBisteVSkalierbar() const override { return true; }
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    void WebAction(int code) override;
    void Paint(QPainter& canvas) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The scale and the track under the knob are kept as a picture: a moving knob repaints from it.
    bool PictureState(TPictureKey& key) const override;

private:
    void ShapeKnob();
    // The track and scale for the current size, the value set again and the knob centred across
    // the track.
    void ApplyLayout(float value);
    // The knob to its new place, repainted at the refresh.
    void MoveKnob(QPoint to);

    TKitFill* knob_ = nullptr;
    int min_ = 0;
    int max_ = 255;
    bool senkrecht_ = true;
    bool digital_ = false;
    bool dragging_ = false;
    bool relayouting_ = false;
    QRect track_;
    int pLo_ = 0;
    int pHi_ = 0;
    int hold_ = 0;
};

class TDSlider : public TSlider {
    NEMRIX_CLASS(TDSlider, TSlider)
public:
    TDSlider() { SetBisteDigital(true); }
};

}  // namespace nemrix
