#pragma once
// TCounter: a mechanical-counter-like display of 1 to 8 digits that also holds the count. It wraps
// at its digit range (9999 + 1 gives 0, 0 − 1 gives 9999), counts on hotkeys, resets to its preset
// and keeps the count in settings files under "Count". The digits are drawn by the child digit
// box TZiffern, which repaints only the cells whose digit changed. The width follows the height.
//
// Record tail (raw): int16 CStellen, int32 Vorgabe, int16 height, int16 width; from version 40
// Integer ZiffernFarbe.
#include <QWidget>
#include <cstdint>
#include <string>

#include "frontpanel/elements/CounterFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TCounter;

class TZiffern : public QWidget {
public:
    explicit TZiffern(TCounter& owner);

    int CStellen = 4;
    int32_t Vorgabe = 0;
    std::string LastDigits;
    bool Transparent = false;
    uint32_t ZiffernFarbe = 0xFFFFFF;

    int CellX(int i) const;
    // The characters the cells show: the last `digits` of the count, padded with "0".
    static std::string ShownDigits(int32_t count, int digits);
    void UpdateDigits();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A cell of that size showing the digit over the background (parted: with the line to the
    // next cell).
    QImage CellPicture(const QSize& size, char digit, bool parted) const;

    TCounter& owner_;
};

class TCounter : public TFP_Element, public TCounterFace {
    NEMRIX_CLASS(TCounter, TFP_Element)

public:
    TCounter();

    int32_t Count() const override { return count_.Value().Count; }
    void SetCount(int32_t value) override;
    void CountUp() override;
    void CountDown() override;
    int32_t Preset() const override { return box_->Vorgabe; }
    void SetPreset(int32_t value) {
        box_->Vorgabe = value;
        SyncTrack();
    }
    TStepValue<TCounterTrack>* StepCount() override { return &count_; }
    void ApplyStepValue(TStepMark& value) override;
    const std::string& LastDigits() const override { return box_->LastDigits; }
    int CStellen() const { return box_->CStellen; }
    void SetCStellen(int digits);
    int32_t Maximum() const;
    TZiffern& Box() const { return *box_; }

    void HotkeyAction(THotkey* sender);
    void FitWidth();

    void ResetToDefault() override;
    void SetBisteTransparent(bool on) override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;

    // A digit cell (or the whole box) changed (tests record it); the refresh repaints the cells
    // marked as one rectangle. A new count only stores it: the digits are compared with the ones
    // drawn at the refresh.
    virtual void InvalidateDigits(const QRect& rect);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void RefreshChanged(const QRect& part) override;

private:
    // The maximum and preset, as counting needs them.
    void SyncTrack();
    // The count changed: its digits are compared at the refresh.
    void CountChanged();
    // The count to change here: a component's value attached to it gives it back first, so that
    // the component's step finds the element again and writes the count to its output (its usual
    // step reads no count but its own).
    TCounterTrack& TakeCountBack();

    TZiffern* box_ = nullptr;
    // The count, counted by the step too (see TCounterTrack).
    TStepValue<TCounterTrack> count_{this, TCounterTrack{}};
    bool fitting_ = false;
    bool digitsStale_ = false;       // the count changed since the digits were compared
    bool collectingDigits_ = false;  // the refresh gathers the changed cells
    QRect collectedDigits_;
};

}  // namespace nemrix
