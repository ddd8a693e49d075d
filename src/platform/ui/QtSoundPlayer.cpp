#include "platform/ui/QtSoundPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace nemrix::platform {

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() {
    if (player_) player_->stop();
    player_.reset();
    audio_.reset();
}

void QtSoundPlayer::PlayFile(const QString& fileName) {
    StopPlayback();
    const QFileInfo file(fileName);
    if (fileName.isEmpty() || !file.isFile() || !file.isReadable()) return;
    if (!player_) {
        audio_ = std::make_unique<QAudioOutput>();
        player_ = std::make_unique<QMediaPlayer>();
        player_->setAudioOutput(audio_.get());
    }
    const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
    // The same file again plays from its start; another one loads first and then plays.
    if (player_->source() != source) player_->setSource(source);
    player_->play();
}

void QtSoundPlayer::StopPlayback() {
    if (player_) player_->stop();
}

void InstallQtSoundPlayer() {
    static QtSoundPlayer* player = new QtSoundPlayer;  // lives as long as the program
    SetSoundPlayer(player);
}

}  // namespace nemrix::platform
