#pragma once
// TPLampe: a plastic lamp whose brightness shows a voltage. Below half the nominal voltage it
// glows dimly at a fixed level, from half to the full nominal voltage its colour scales with the
// voltage, and above it (up to twice the nominal voltage) the colour is lightened towards white.
// The colour is computed again only when the voltage changed, at the display refresh (or when it
// is asked for); the face's picture of each colour is shared by the lamps of the same look. A
// nominal voltage must be a finite number above 0; any other is refused and the previous one
// kept.
//
// Record tail: Integers width and height, raw 4-byte full colour, raw byte shape, Integers angle
// and outer border depth, raw byte outer border style; from version 3 Extended nominal voltage.
#include <cstdint>
#include <limits>

#include "frontpanel/elements/LampFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TIAgaloLED;

class TPLampe : public TFP_Element, public TLampFace {
    NEMRIX_CLASS(TPLampe, TFP_Element)

public:
    TPLampe();

    // The face, showing the voltage set last.
    TIAgaloLED& LampFace() const {
        ApplyColour();
        return *face_;
    }
    bool Eingeschaltet() const {
        TakeStepVolts();
        return eingeschaltet_;
    }
    void SetEingeschaltet(bool on);
    long double NennSpannung() const { return nennSpannung_; }
    // Refused (false) unless finite and above 0; otherwise the lamp shows the nominal brightness.
    bool SetNennSpannung(long double volts);
    long double IstSpannung() const {
        TakeStepVolts();
        return istSpannung_;
    }
    void SetIstSpannung(long double volts) override;
    TStepValue<long double>* StepVolts() final { return &stepVolts_; }
    void ApplyStepValue(TStepMark& value) override;
    uint32_t ShownFaceColor() const override;
    uint32_t FullColor = 0x0000FF;  // the colour at the nominal voltage

    // The colour of a lamp of that full colour at the voltage (already limited to 0 … 2 nominal).
    static uint32_t LampColor(uint32_t full, long double volts, long double nominal);

    void Paint(QPainter& canvas) override;
    void PaintToBitmap(QImage& bitmap) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void RefreshChanged(const QRect& part) override;

private:
    void AlignFace();
    // The face takes the colour of the voltage set last.
    void ApplyColour() const;
    // The voltage, limited; the colour follows at the refresh.
    void ApplyVolts(long double volts);
    // A voltage the step set since the refresh is applied now.
    void TakeStepVolts() const;

    TIAgaloLED* face_;
    bool eingeschaltet_ = false;
    long double nennSpannung_ = 5.0L;
    long double istSpannung_ = 5.0L;
    long double appliedVoltage_ = 0.0L;
    bool applied_ = false;  // a colour was computed for appliedVoltage_
    mutable bool colourPending_ = false;  // the face does not show appliedVoltage_ yet
    uint32_t pendingFull_ = 0;            // the full colour when the voltage was set
    // The voltage set last, from the step or SetIstSpannung (none before the first).
    TStepValue<long double> stepVolts_{this, std::numeric_limits<long double>::quiet_NaN()};
};

}  // namespace nemrix
