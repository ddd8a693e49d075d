#pragma once
// TTimeSwitchElement: the panel element of the weekly and the daily time switch (one class, the
// kind's differences as data: TTimeSwitchKind). It holds the switching times, shows today's date
// and the time of day (the switch state is not shown) and computes the state from the wall clock
// (TTimeSwitch). The times are edited in the switching-time dialog (TWochenUhr_Dlg), in the
// front-panel settings file and, while the element is editable at run time, in a text area of its
// web page.
//
// Record tail: raw int16 width, raw int16 height, raw int32 text colour, raw int32 background,
// Integer tag number, Integer n, n switching times of 9 raw bytes in list order. A count the bytes
// left cannot hold or a switching time out of range is a read error.
#include <cstdint>
#include <string>

#include "frontpanel/instruments/TimeSwitch.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TTimeSwitchElement : public TFP_Element, public TTimeSwitchOps {
    NEMRIX_CLASS(TTimeSwitchElement, TFP_Element)

public:
    explicit TTimeSwitchElement(const TTimeSwitchKind& kind);

    uint32_t TextColor = 0x000000;  // $00BBGGRR
    int32_t Tag = 0;                // the control's tag number, kept in the record

    const TTimeSwitchKind& Kind() const { return switch_.Kind(); }
    const TSwitchingTimes& Times() const { return switch_.Times(); }
    // Replaces the switching times (sorted), resynchronises and repaints.
    void SetTimes(TSwitchingTimes times);
    int NextIndex() const { return switch_.NextIndex(); }

    // TTimeSwitchOps
    void Resync() override;
    void Check() override;
    bool SwitchState() const override { return switch_.State(); }
    void InvalidateContent() override;

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WriteWebDetails(TWebPage& page) override;
    void SetWebValue(const std::string& text) override;

private:
    TTimeSwitch switch_;
};

}  // namespace nemrix
