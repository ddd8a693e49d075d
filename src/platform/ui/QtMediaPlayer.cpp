#include "platform/ui/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <algorithm>

namespace nemrix::platform {

namespace {

constexpr int kPictureWait = 300;  // ms a paused player gets to show the picture at its position
constexpr int kPictureTries = 4;

}  // namespace

QtMediaPlayer::QtMediaPlayer() : player_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)) {
    player_->setAudioOutput(audio_);
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, this,
                     [this](QMediaPlayer::MediaStatus status) { StatusChanged(status); });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        // A file that turns out unplayable while loading leaves the player closed; a fault later
        // (a device lost while playing) leaves it open on its media.
        if (error != QMediaPlayer::NoError && !loaded_) Failed();
    });
    QObject::connect(player_, &QMediaPlayer::hasVideoChanged, this, [this](bool) { ShowVideo(); });
}

QtMediaPlayer::~QtMediaPlayer() {
    QObject::disconnect(player_, nullptr, this, nullptr);
    player_->stop();
    player_->setVideoOutput(nullptr);
    delete video_.data();
}

bool QtMediaPlayer::Open() {
    Close();
    const QString name = FileName();
    if (name.isEmpty()) return false;
    // Always a local file: a name such as "http://host/x.wav" is a (relative) file name too, made
    // absolute so that no part of it can be read as a server.
    const QFileInfo info(name);
    if (!info.isFile() || !info.isReadable()) return false;
    open_ = true;
    ++opening_;
    ShowVideo();
    player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    if (player_->mediaStatus() == QMediaPlayer::LoadedMedia) StatusChanged(QMediaPlayer::LoadedMedia);
    return open_;
}

void QtMediaPlayer::Close() {
    DropLoadedActions();
    open_ = false;
    loaded_ = false;
    pending_.reset();
    ++opening_;
    if (!player_->source().isEmpty()) {
        player_->stop();
        player_->setSource(QUrl());
    }
    ShowVideo();
}

void QtMediaPlayer::Failed() {
    DropLoadedActions();
    open_ = false;
    loaded_ = false;
    pending_.reset();
    ++opening_;
    ShowVideo();
}

void QtMediaPlayer::StatusChanged(int status) {
    if (!open_) return;
    if (status == QMediaPlayer::InvalidMedia) {
        Failed();
        return;
    }
    if (status != QMediaPlayer::LoadedMedia || loaded_) return;
    // The device stands ready at the start; the pipeline needs a turn of the event loop before it
    // can seek, so the length is made known (and waiting seeks are made) from the next one.
    if (player_->playbackState() == QMediaPlayer::StoppedState) player_->pause();
    const unsigned opening = opening_;
    QTimer::singleShot(0, this, [this, opening] { FinishLoading(opening); });
}

void QtMediaPlayer::FinishLoading(unsigned opening) {
    if (opening != opening_ || !open_ || loaded_) return;
    loaded_ = true;
    ShowVideo();
    if (pending_) {
        const int64_t position = *pending_;
        pending_.reset();
        Seek(position);
    }
    RunLoadedActions();
}

void QtMediaPlayer::FrameShown(bool picture) {
    pictureShown_ = picture;
    if (!picture) WatchPicture(0);
}

// The backend, paused, does not always show the picture at the position it moved to (its first
// pause after loading may even clear it afterwards): while paused with a video, the picture is
// asked for again, by moving a millisecond on and back, until it comes (a few times at most).
void QtMediaPlayer::WatchPicture(int delay) {
    if (!open_ || !loaded_ || video_ == nullptr || !player_->hasVideo()) return;
    if (player_->playbackState() != QMediaPlayer::PausedState) return;
    const unsigned opening = opening_;
    QTimer::singleShot(delay, this, [this, opening] {
        if (opening != opening_ || !open_ || pictureShown_ || pictureTries_ >= kPictureTries) return;
        if (player_->playbackState() != QMediaPlayer::PausedState) return;
        ++pictureTries_;
        const qint64 position = player_->position();
        player_->setPosition(position + 1);
        player_->setPosition(position);
        WatchPicture(kPictureWait);
    });
}

void QtMediaPlayer::Play() {
    if (!open_) return;
    player_->play();
    // A seek the stopped player could not make is made now that it moves.
    if (loaded_ && pending_) {
        player_->setPosition(*pending_);
        pending_.reset();
    }
}

void QtMediaPlayer::Stop() {
    if (!open_) return;
    if (player_->playbackState() == QMediaPlayer::PlayingState) player_->pause();
}

bool QtMediaPlayer::Playing() const { return open_ && player_->playbackState() == QMediaPlayer::PlayingState; }

int64_t QtMediaPlayer::Position() const {
    if (!open_) return 0;
    if (pending_) return *pending_;
    return std::max<int64_t>(0, player_->position());
}

int64_t QtMediaPlayer::Length() const { return Loaded() ? std::max<int64_t>(0, player_->duration()) : 0; }

void QtMediaPlayer::Seek(int64_t position) {
    if (!open_) return;
    position = std::max<int64_t>(0, position);
    if (loaded_) position = std::min(position, Length());
    // Loading, or stopped at the end: the player cannot move now.
    if (!loaded_ || player_->playbackState() == QMediaPlayer::StoppedState) {
        pending_ = position;
        return;
    }
    pending_.reset();
    player_->setPosition(position);
    if (player_->playbackState() == QMediaPlayer::PausedState) {
        pictureShown_ = false;
        pictureTries_ = 0;
        WatchPicture(kPictureWait);
    }
}

void QtMediaPlayer::SetDisplay(QWidget* window, const QRect& rect) {
    if (window != window_) {
        player_->setVideoOutput(nullptr);
        delete video_.data();
        window_ = window;
        if (window != nullptr) {
            video_ = new QVideoWidget(window);
            // Clicks go to the window (a double-click opens its dialog).
            video_->setAttribute(Qt::WA_TransparentForMouseEvents);
            player_->setVideoOutput(video_.data());
            QObject::connect(video_->videoSink(), &QVideoSink::videoFrameChanged, this,
                             [this](const QVideoFrame& frame) { FrameShown(frame.isValid()); });
        }
    }
    rect_ = rect;
    ShowVideo();
}

void QtMediaPlayer::ShowVideo() {
    if (video_ == nullptr) return;
    video_->setGeometry(rect_);
    // Shown from the opening on, so that the first picture finds it there; hidden once the media
    // turns out to have no picture.
    video_->setVisible(open_ && rect_.isValid() && (!loaded_ || player_->hasVideo()));
}

void InstallQtMediaPlayer() {
    SetMediaPlayerFactory([] { return std::make_unique<QtMediaPlayer>(); });
}

}  // namespace nemrix::platform
