#pragma once
// TBTMediaPlayer: the circuit side of the media player element. Falling edges on "|RUN", "|STP"
// and "|RST" play, stop and rewind (stop, then seek to "POS"); a "POS" (0 … 100 % of the media's
// length) that changed seeks there, so a moving "POS" scrubs through the media; output "POS" is the
// player's position in percent. Everything goes through the element's player (MediaPlayerFace.h).
//
// At every run start the component installs its reset handler as the element's "= RST" hook, the
// last "POS" is lowered by 50 (so the first step seeks) and the three edge memories are inverted
// (a new component starts with all three high). Play and stop on a closed player raise
// EMCIDeviceError to the step. Record: the component base record only.
#include <cstdint>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/instruments/MediaPlayerFace.h"

namespace nemrix {

class TBTMediaPlayer : public TBTFront {
    NEMRIX_CLASS(TBTMediaPlayer, TBTFront)

public:
    static constexpr int kHelpContext = 18087;

    TBTMediaPlayer();
    // Takes the reset hook out of the element.
    ~TBTMediaPlayer() override;

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    // Nothing: the run start's inversions and lowering happen once per run, so the memories a run
    // ends with decide the next run's first edges.
    void SimStop() override;
    void Calculate() override;
    void Paint(QPainter* canvas) override;
    // The element's media file.
    std::vector<std::string> PackageFiles() override;

    // The file name of the element's player; empty without an element.
    std::string GetMediaFileName();
    // The element's "= RST": stop, then seek to "POS" (not clamped to 0 … 100; a "POS" that is no
    // number counts as 0; the position stays inside the media).
    void ResetHandler(TMediaPlayerFace& element);

    // The edge memories of "|RUN", "|STP", "|RST" and the last "POS" (not stored).
    bool LastRun = false;
    bool LastStop = false;
    bool LastReset = false;
    long double LastPos = 0.0L;

private:
    TMediaPlayerFace* Element() { return element_.Get(*this); }
    void SeekPercent(TMediaPlayerFace& element, long double percent);

    TElementRef<TMediaPlayerFace> element_;
    TMediaPlayerFace* hooked_ = nullptr;  // the element that holds this component's reset hook
};

}  // namespace nemrix
