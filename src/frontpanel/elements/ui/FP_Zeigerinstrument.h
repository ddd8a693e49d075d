#pragma once
// TMeter: the pointer instrument element. It holds a movement (tmesswerk) that fills its client
// area and shows a value between MLinks and MRechts as a needle, with unit, caption, colour preset,
// characteristic and the movement's scale settings. Its component is TBTZeiger.
//
// Record tail (after the element record; raw bytes up to the background colour): Double MLinks,
// Double MRechts, MEinheit (length byte + 255), Caption (length byte + 20), int16 MTraegheit,
// int16 MSkalenteile, int16 MGrossStart, int16 MGrossSchritt, byte FarbStil, int16 width; from
// file version 3: the four colours (4 bytes each), then tagged Integers height, Typ,
// Charakteristik, Skalenart.
#include <QTimer>
#include <string>

#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/elements/messwerk.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TKitBitmapList;

class TMeter : public TFP_Element, public TMeterOps {
    Q_OBJECT
    NEMRIX_CLASS(TMeter, TFP_Element)

public:
    static constexpr int kHelpContext = 18055;
    static constexpr std::size_t kUnitLength = 255;
    static constexpr std::size_t kCaptionLength = 20;

    explicit TMeter(QWidget* parent = nullptr);

    double MLinks() const { return mLinks_; }
    double MRechts() const { return mRechts_; }
    double MWert() const {
        TakeStepWert();
        return mWert_;
    }
    const std::string& MEinheit() const { return mEinheit_; }
    TFarbStil FarbStil() const { return farbStil_; }
    int Charakteristik = 0;  // 0 linear, 1 logarithmic up, 2 logarithmic down

    void SetMWert(double value) override;
    TStepValue<double>* StepWert() final { return &stepWert_; }
    // A value the step set: through SetMWert.
    void ApplyStepValue(TStepMark& value) override;
    // One end against the other: refused when it would make the range empty.
    void SetMLinks(double value);
    void SetMRechts(double value);
    // Both ends together; an empty pair is refused and the old range stays.
    void SetRange(double links, double rechts);
    void SetMEinheit(const std::string& unit);
    void SetFarbStil(TFarbStil style);
    const std::string& Caption() const { return movement_.Texts[tmesswerk::kCaption].Text; }
    void SetCaption(const std::string& caption);
    // Each clamps to at most 100 and repaints; the inertia re-applies MWert.
    void SetMSkalenteile(int n);
    void SetMGrossStart(int n);
    void SetMGrossSchritt(int n);
    void SetMTraegheit(int k);
    // Unit, start value and end value texts from the fields.
    void UpdateTexts();

    // The movement, its needle moved to the value set last.
    tmesswerk& Movement();
    const tmesswerk& Movement() const;
    // The inertia timer (50 ms; its tick is the movement's inertia step).
    QTimer& InertiaTimer() { return timer_; }

    long double AspectRatio() const override;
    // The meter holds its ratio on its whole size, as its construction, its record and its dialog
    // size it (160 x 96 at 5:3): the page's correction and the frame's handles measure it so too.
    int AspectInset() const override { return 0; }
    void SetBisteTransparent(bool on) override;
    void SetHintergrundFarbe(int32_t colour) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void Paint(QPainter& canvas) override;

    // The eight instrument pictures of the "Typ" row, one per type.
    static const TKitBitmapList& MeterBitmaps();
    // The shortest general number text (up to 15 significant digits).
    static std::string ValueText(double value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The movement fills the inside.
    bool CoversInside() const override { return true; }

private:
    // A value the step set and the element has not taken yet: taken now (through SetMWert).
    void TakeStepWert() const;
    // Without inertia a new value moves the needle at the next paint: drawn now.
    void DrawPendingNeedle() const;
    // The part of the element a needle covers (its lines with a pixel around, within the face),
    // the one shown now (nothing when none is), and the repaint of both when the needle moved
    // from `before`.
    QRect NeedleArea(const QLine& needle) const;
    QRect ShownNeedleArea() const;
    void MarkNeedleMoved(const QRect& before);
    // The inertia timer runs while the needle has inertia.
    void RunTimerForInertia();
    void SizeMovement();
    // The height that keeps the type's aspect ratio for the current width (when it has one).
    void KeepAspectFromWidth();

    double mLinks_ = 0;
    double mRechts_ = 100;
    double mWert_ = 0;
    // The value set last, from the step or by SetMWert (before clamping).
    TStepValue<double> stepWert_{this, 0};
    std::string mEinheit_ = "mA";
    TFarbStil farbStil_ = weiss;
    mutable tmesswerk movement_;
    mutable bool needlePending_ = false;
    QTimer timer_;
};

}  // namespace nemrix
