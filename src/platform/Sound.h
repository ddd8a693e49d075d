#pragma once
// Playing sounds: the one place that stops a sound which is playing. Until a player is
// installed the null player answers; tests install a recording one.
namespace nemrix::platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Stops whatever sound the program plays (nothing when none plays).
    virtual void StopPlayback() = 0;
};

// The player in force (the null player unless one was installed).
SoundPlayer& GetSoundPlayer();
// Installs a player; nullptr restores the null player. The caller keeps ownership.
void SetSoundPlayer(SoundPlayer* player);

class NullSoundPlayer final : public SoundPlayer {
public:
    void StopPlayback() override {}
};

}  // namespace nemrix::platform
