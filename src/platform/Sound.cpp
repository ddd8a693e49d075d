/*
 * Holds the installed sound player in an atomic pointer; while that is null, a shared do-nothing
 * player answers instead.
 */
#include "platform/Sound.h"

#include <atomic>

namespace nemrix::platform {

namespace {
std::atomic<SoundPlayer*> g_player{nullptr};
}

SoundPlayer& GetSoundPlayer() {
    static NullSoundPlayer null;
    SoundPlayer* player = g_player.load();
    return player != nullptr ? *player : null;
}

void SetSoundPlayer(SoundPlayer* player) { g_player = player; }

}  // namespace nemrix::platform
