#pragma once
// TLEDBAR: an analog value shown as a column or row of 3 to 100 LEDs in four colour zones by
// position, rising and falling with their own speeds (a rise and a fall timer, each closing a
// tenth of the remaining distance per tick, at least one LED) and optionally holding the peak.
// LEDs are numbered from 1 (the highest level) to n; level number n + 1 lights none.
//
// Record tail (raw little-endian): colours of zones 2, 3, 4, 1 (4 bytes each), limits 1 … 3 (2
// bytes each), byte Form, int16 LEDAnzahl, byte LEDModus, byte LEDPeakHold, int16 LEDAttack,
// int16 LEDDecay, byte LEDOrientation, 2 reserved bytes, doubles Von and Bis; from version 40
// int16 Abstand.
//
// The unit also holds what the LED bar and the luminous bar share: modes, orientations, the four
// colour zones and the value-to-percent rule.
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/elements/BarFace.h"
#include "core/text/PinValueText.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TPropScrollbox;

enum class TModus : uint8_t { Balken, Punkt };
enum class TOrientation : uint8_t { LBoben, LBunten, LBrechts, LBlinks };
inline bool IsVertical(TOrientation o) { return o == TOrientation::LBoben || o == TOrientation::LBunten; }

// The four colour zones of a bar and their limits in percent.
struct TBarZones {
    uint32_t Zone1Farbe = 0x00FF80;
    uint32_t Zone2Farbe = 0x00FFFF;
    uint32_t Zone3Farbe = 0x0080FF;
    uint32_t Zone4Farbe = 0x0000FF;
    int Grenze1 = 40;
    int Grenze2 = 60;
    int Grenze3 = 80;

    // The colour of a level: zone 4 from limit 3 on (atLimit) or above it, and so on down.
    uint32_t ColorAt(double percent, bool atLimit) const;
    // Raw: colours of zones 2, 3, 4, 1, then the three limits.
    void Write(TWriter& writer) const;
    void Read(TReader& reader);
};

// Both bars' rise and fall timers: the interval set, running only when it is above 0 (a timer of
// 0 would fire continuously).
void ApplyStepTimer(QTimer& timer, int interval);

// The dialog rows both bars share, bound to the caller's variables: range, orientation and mode,
// rise and fall times. zoneRows: the "Farbe" section.
struct TBarDialogValues {
    TBarDialogValues(double von, double bis, TOrientation orientation, TModus modus, int attack, int decay,
                     const TBarZones& zones);
    TValueText von, bis;
    int orientation = 0, modus = 0, attack = 0, decay = 0;
    TBarZones zones;
    TOrientation Orientation() const;
    TModus Modus() const { return modus == 1 ? TModus::Punkt : TModus::Balken; }
};
void AddBarRangeRows(TPropScrollbox& page, TBarDialogValues& v);
void AddBarZoneRows(TPropScrollbox& page, TBarDialogValues& v);
// The new range when it is one (bis above von by more than 1e-4); the old one otherwise.
void ApplyBarRange(const TBarDialogValues& v, double& von, double& bis);

class TLEDBAR : public TFP_Element, public TBarFace {
    NEMRIX_CLASS(TLEDBAR, TFP_Element)

public:
    TLEDBAR();

    int LEDAnzahl() const { return n_; }
    void SetLEDAnzahl(int n);
    int Abstand = 2;
    uint8_t Form = 0;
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
    bool LEDPeakHold() const { return peakHold_; }
    void SetLEDPeakHold(bool on);
    double Von = 0, Bis = 100;
    long double Wert() const { return Track().Wert; }
    void SetWert(long double value) override;
    void ClearAtOnce() override;
    // Shows `value` at once, without the rise and fall timers' steps.
    void ShowAtOnce(long double value);
    TStepValue<TBarTrack>* StepTrack() override { return &track_; }
    void ApplyStepValue(TStepMark& value) override;
    TBarZones Zones;

    int Spitzenstufe() const { return Track().Spitze; }
    int Anzeigestufe() const { return Track().Anzeige; }
    int Zielstufe() const { return Track().Ziel; }
    bool Lit(int k) const;
    uint32_t LedColor(int k) const { return colors_.at(static_cast<std::size_t>(k - 1)); }

    // One tick of the rise and of the fall timer.
    void AttackStep();
    void DecayStep();
    void ShowLevel(int s);
    QRect LEDRect(int k) const;

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void Paint(QPainter& canvas) override;

protected:
    // One LED's rectangle changed (tests record it); the refresh repaints the rectangles marked
    // as one. A new level is only stored: the LEDs it changes are found at the refresh.
    virtual void InvalidateRect(const QRect& rect);
    void RefreshChanged(const QRect& part) override;
    // One picture per pattern of lit LEDs.
    bool PictureState(TPictureKey& key) const override;

private:
    // The state, the values the step deferred taken first (see TBarTrack::Settle).
    const TBarTrack& Track() const { return const_cast<TLEDBAR*>(this)->EditTrack(); }
    TBarTrack& EditTrack() {
        TBarTrack& t = track_.Edit();
        t.Settle();
        return t;
    }
    void SyncTrack();
    void Recolor();
    // The LEDs lit for level s (and the peak); the changed ones are invalidated.
    void LightLevel(int s);
    // The level stored by ShowLevel, lit now.
    void ApplyPendingLevel() const;

    int n_ = 10;
    TModus modus_ = TModus::Balken;
    int attack_ = 0;
    int decay_ = 50;
    TOrientation orientation_ = TOrientation::LBoben;
    bool peakHold_ = true;
    // The value, its percent and levels, and the level waiting to be lit, worked on by the step
    // too (see TBarTrack).
    TStepValue<TBarTrack> track_{this, [] {
                                     TBarTrack t;
                                     t.Anzeige = 1;
                                     return t;
                                 }()};
    std::vector<bool> lit_;
    bool collecting_ = false;  // the refresh gathers the changed LEDs' rectangles
    QRect collected_;
    std::vector<uint32_t> colors_;
    QTimer fallTimer_;
    QTimer riseTimer_;
};

}  // namespace nemrix
