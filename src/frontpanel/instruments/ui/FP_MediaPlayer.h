#pragma once
// TMediPlayer: the media player element. It plays one media file (sound or video; a video shows
// inside the element's frame) through a player of the platform's media layer and has no controls
// on screen: hotkeys play ("= RUN"), stop ("= STP") and call the reset hook ("= RST") that the
// media-player component installs at run start; the component drives the player through the
// element's face (MediaPlayerFace.h).
//
// The media is opened again after loading, the dialog, a resize and clearing: the player opens the
// file, its video goes inside the frame, and once the media's length is known it stands at the
// middle. Nothing of that reports a failure: a missing or unplayable file leaves the player closed,
// and a later play or stop raises EMCIDeviceError.
//
// The element is never published on the web page.
//
// Record tail (after the element record): String media file name (resolved with ResolveDataFile
// when read).
#include <memory>
#include <string>

#include "frontpanel/instruments/MediaPlayerFace.h"
#include "frontpanel/ui/FP_Element.h"
#include "platform/MediaPlayer.h"

namespace nemrix {

class TMediPlayer : public TFP_Element, public TMediaPlayerFace {
    Q_OBJECT
    NEMRIX_CLASS(TMediPlayer, TFP_Element)

public:
    static constexpr int kHelpContext = 18087;

    explicit TMediPlayer(QWidget* parent = nullptr);
    ~TMediPlayer() override;

    // The media file (Windows-1252), the player's file name.
    std::string MediaFile;  // a file name (the system's bytes)

    platform::MediaPlayer& Player() const { return *player_; }
    // Opens the media again, swallowing every failure.
    void OpenMedia();
    // The hotkeys' key-down action.
    void HotkeyPressed(THotkey* sender);
    const TMediaResetHook& OnReset() const { return onReset_; }

    // ---- TMediaPlayerFace
    void Play() override;
    void Stop() override;
    void Seek(int64_t position) override;
    int64_t Length() const override;
    int64_t Position() const override;
    std::string MediaFileName() const override { return MediaFile; }
    void SetOnReset(TMediaResetHook hook) override { onReset_ = std::move(hook); }

    // ---- TFP_Element
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void ClearContent() override;
    void PaintToBitmap(QImage& bitmap) override;
    bool IsPublished() const override;
    void Paint(QPainter& canvas) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<platform::MediaPlayer> player_;
    TMediaResetHook onReset_;
};

}  // namespace nemrix
