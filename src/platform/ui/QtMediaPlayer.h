#pragma once
// The media player on Qt Multimedia: a QMediaPlayer with an audio output on the default device and
// a video widget inside the display window. It behaves as a media device does: once the media is
// loaded it stands paused at its position (showing that frame of a video), "stop" pauses where it
// is, and a seek asked for while the player cannot move (loading, or stopped at the media's end)
// is kept and made as soon as it can.
#include <QObject>
#include <QPointer>
#include <QVideoWidget>
#include <QWidget>
#include <optional>

#include "platform/MediaPlayer.h"

class QAudioOutput;
class QMediaPlayer;

namespace nemrix::platform {

class QtMediaPlayer final : public QObject, public MediaPlayer {
public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool Loaded() const override { return open_ && loaded_; }
    void Play() override;
    void Stop() override;
    bool Playing() const override;
    int64_t Position() const override;
    int64_t Length() const override;
    void Seek(int64_t position) override;
    void SetDisplay(QWidget* window, const QRect& rect) override;

    // The video widget (nullptr without a display window).
    QVideoWidget* VideoWidget() const { return video_; }

private:
    void StatusChanged(int status);
    void Failed();
    void FinishLoading(unsigned opening);
    void ShowVideo();
    void FrameShown(bool picture);
    void WatchPicture(int delay);

    QMediaPlayer* player_;
    QAudioOutput* audio_;
    QPointer<QVideoWidget> video_;
    QPointer<QWidget> window_;
    QRect rect_;
    bool open_ = false;
    bool loaded_ = false;
    unsigned opening_ = 0;              // counts the openings; a late loading report of an older one is ignored
    std::optional<int64_t> pending_;    // a seek the player could not make yet
    bool pictureShown_ = false;         // the video shows a picture
    int pictureTries_ = 0;              // times the picture at the position was asked for again
};

// Makes the program's media players Qt Multimedia ones.
void InstallQtMediaPlayer();

}  // namespace nemrix::platform
