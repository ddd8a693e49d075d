#pragma once
// TLeuchtbalken: the continuous sibling of the LED bar: one bar whose end moves pixel by pixel in
// the four colour zones, under a raster of grey lines every 4 pixels, with the same rise and fall
// timers. The element keeps its picture in an image: a move of the bar end marks the element
// changed; the bar is drawn at the new end when the element is painted (or its picture asked for)
// and the whole element repaints.
//
// Record tail: Integers width and height; raw zone colours 2, 3, 4, 1 and limits 1 … 3; byte
// LEDModus; int16 LEDAttack, LEDDecay; byte LEDOrientation; doubles Von, Bis.
#include <QImage>
#include <QTimer>

#include "frontpanel/elements/BarFace.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TLeuchtbalken : public TFP_Element, public TBarFace {
    NEMRIX_CLASS(TLeuchtbalken, TFP_Element)

public:
    TLeuchtbalken();

    int LEDProzent() const { return Track().Prozent; }
    void SetLEDProzent(int p);
    TModus LEDModus() const { return modus_; }
    void SetLEDModus(TModus m);
    int LEDAttack() const { return attack_; }
    void SetLEDAttack(int ms);
    int LEDDecay() const { return decay_; }
    void SetLEDDecay(int ms);
    TOrientation LEDOrientation() const { return orientation_; }
    void SetLEDOrientation(TOrientation o);
    double Von = 0, Bis = 100;
    long double Wert() const { return Track().Wert; }
    void SetWert(long double value) override;
    void ClearAtOnce() override;
    TStepValue<TBarTrack>* StepTrack() override { return &track_; }
    void ApplyStepValue(TStepMark& value) override;
    TBarZones Zones;

    int Anzeigepixel() const { return Track().Anzeige; }
    int Zielpixel() const { return Track().Ziel; }
    int PercentToPixel(double p) const;
    void AttackStep();
    void DecayStep();
    // The bar end moves to pixel y, in the colour of the percent set now; drawn at the next paint.
    void DrawLevel(int y);
    // The bar picture (drawn up to date first).
    const QImage& Picture() const;

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void Paint(QPainter& canvas) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The state, the values the step deferred taken first (see TBarTrack::Settle).
    const TBarTrack& Track() const { return const_cast<TLeuchtbalken*>(this)->EditTrack(); }
    TBarTrack& EditTrack() {
        TBarTrack& t = track_.Edit();
        t.Settle();
        return t;
    }
    void SyncTrack();
    // Whether every percent on a level draws the same picture (the bar mode with its colour
    // limits in order): the step then defers the values on a level that holds percents on both
    // sides of a colour limit as well.
    bool LevelsDrawnAlike() const;
    bool RisesTowardSmaller() const {
        return orientation_ == TOrientation::LBoben || orientation_ == TOrientation::LBlinks;
    }
    void FillSpan(QPainter& p, int from, int to, uint32_t colour);
    // Draws the bar end at y in the colours of that percent into the picture.
    void PaintLevel(int y, int percent);
    // The level waiting for the next paint, drawn now.
    void DrawPendingLevel() const;
    // A new picture of the level shown; repaint: the element repaints (not from its paint).
    void RebuildPicture(bool repaint = true);
    void SnapSize();

    TModus modus_ = TModus::Balken;
    int attack_ = 0;
    int decay_ = 50;
    TOrientation orientation_ = TOrientation::LBoben;
    // The value, its percent and bar-end pixels, the end waiting to be drawn and the one drawn
    // last, worked on by the step too (see TBarTrack).
    TStepValue<TBarTrack> track_{this, TBarTrack{}};
    QImage picture_;
    QTimer fallTimer_;
    QTimer riseTimer_;
};

}  // namespace nemrix
