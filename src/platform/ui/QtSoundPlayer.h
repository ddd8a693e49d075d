#pragma once
// The sound player on Qt Multimedia: one media player with an audio output on the default device,
// used in the GUI thread. Playing returns at once; a new sound cuts off the one playing. Without an
// output device or with a file it cannot read, nothing is heard and nothing is reported.
//
// It plays through QMediaPlayer, not QSoundEffect: Qt 6.4's QSoundEffect blocks the GUI thread for
// good when its file changes while the previous file is still loading (its sample cache waits there
// for a loading thread that needs the GUI thread to finish).
#include <QString>
#include <memory>

#include "platform/Sound.h"

class QAudioOutput;
class QMediaPlayer;

namespace nemrix::platform {

class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    void PlayFile(const QString& fileName) override;
    void StopPlayback() override;

private:
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
};

// Installs a Qt Multimedia sound player for the program's life.
void InstallQtSoundPlayer();

}  // namespace nemrix::platform
