#pragma once
// TBTGraf: the circuit side of the Y(t) recorder. A falling edge at REC (or the element's record
// request) starts the element's timer; every tick samples the four inputs into the element's
// channels, or, during playback, puts a recorded sample on the outputs. A falling edge at STP, the
// element's stop request, the point limit or the run's end stops it; a recording is then saved
// into the program's "Data" folder when the element has an export prefix.
#include <array>
#include <cstdint>
#include <string>

#include "core/model/RunSettingsChange.h"
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/instruments/YtRecording.h"

namespace nemrix {

class TOutsideActions;

class TBTGraf : public TBTFront, public TRunSettingsChange {
    NEMRIX_CLASS(TBTGraf, TBTFront)

public:
    static constexpr int kHelpContext = 18065;

    TBTGraf();
    ~TBTGraf() override;

    bool AllowPlayback = false;         // the playback input and the outputs exist
    long double SampleInterval = 0.1L;  // the element's interval, kept by SampleIntervalChanged
    uint8_t BatchSize = 1;              // samples per display update
    bool Recording = false;             // a recording or a playback runs
    bool Playing = false;               // the running operation is a playback
    int32_t SampleCount = 0;
    int32_t MinuteCount = 0;            // 60 s ticks counted toward a longer interval
    int16_t BatchCount = 0;
    int32_t PlayIndex = 0;
    std::array<bool, kYtChannels> Wired{};  // E1..E4 carry a wire (taken at run start)
    bool PrevRec = false, PrevStp = false, PrevPly = false;

    void SetAllowPlayback(bool allow);
    // Binds the element's four notifications to this component.
    void ConnectElement();

    void SampleIntervalChanged();
    void StartRecording();
    void StartPlayback();
    void Stop();
    void SampleTick();
    // The file an automatic save writes (inside the "Data" folder), for the current clock.
    std::string AutoSaveFileName();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void PrepareRun() override;
    void SimStart() override;
    // It keeps the recording and its chart: a recording under way goes on at the new interval,
    // the playback controls follow the setting.
    void SettingsChangedInRun() override;
    void Calculate() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    void Paint(QPainter* canvas) override;
    // The element's playback file, when it lies outside the project's places.
    void ListOutsideActions(TOutsideActions& actions) const;

private:
    TYtRecorderOps* Element() { return element_.Get(*this); }
    void StartTimer();

    TElementRef<TYtRecorderOps> element_;
};

}  // namespace nemrix
