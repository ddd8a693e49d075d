#pragma once
// Playing sounds: wave files played asynchronously, and the one place that stops a sound which is
// playing. Until a player is installed the null player answers (it plays nothing); the program
// installs the Qt Multimedia one (platform/ui/QtSoundPlayer.h), tests a recording one.
#include <QString>

namespace nemrix::platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the wave file (a local file name) and returns at once; a sound still playing
    // is cut off. A missing or unplayable file plays nothing and is not reported.
    virtual void PlayFile(const QString& fileName) = 0;
    // Stops whatever sound the program plays (nothing when none plays).
    virtual void StopPlayback() = 0;
};

// The player in force (the null player unless one was installed).
SoundPlayer& GetSoundPlayer();
// Installs a player; nullptr restores the null player. The caller keeps ownership.
void SetSoundPlayer(SoundPlayer* player);

class NullSoundPlayer final : public SoundPlayer {
public:
    void PlayFile(const QString&) override {}
    void StopPlayback() override {}
};

}  // namespace nemrix::platform
