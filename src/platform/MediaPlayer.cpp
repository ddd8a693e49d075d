/*
 * Holds the factory that players are made by and the queue of actions waiting for a media length,
 * and implements the fake player. Open and Close of the fake drop the queue, and FinishLoading
 * runs it. Fake players enter themselves in their system's list and leave it on destruction, so
 * the system must outlive them.
 */
#include "platform/MediaPlayer.h"

#include <algorithm>
#include <utility>

namespace nemrix::platform {

namespace {

MediaPlayerFactory& Factory() {
    static MediaPlayerFactory factory;
    return factory;
}

}  // namespace

// On a closed player the action is dropped, not kept for a later Open.
void MediaPlayer::WhenLoaded(std::function<void()> action) {
    if (!action) return;
    if (IsOpen() && Loaded()) {
        action();
        return;
    }
    if (IsOpen()) loadedActions_.push_back(std::move(action));
}

void MediaPlayer::RunLoadedActions() {
    // An action may open the player again, which drops the rest.
    std::vector<std::function<void()>> actions;
    actions.swap(loadedActions_);
    for (auto& action : actions) action();
}

void SetMediaPlayerFactory(MediaPlayerFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<MediaPlayer> CreateMediaPlayer() {
    if (Factory()) {
        // A factory that returns null also leads to the null player, so callers need no check.
        if (std::unique_ptr<MediaPlayer> player = Factory()()) return player;
    }
    return std::make_unique<NullMediaPlayer>();
}

// =============================================================================== fake

FakeMediaPlayer::FakeMediaPlayer(FakeMediaSystem& system) : system_(system) { system_.Players.push_back(this); }

FakeMediaPlayer::~FakeMediaPlayer() {
    auto& players = system_.Players;
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

bool FakeMediaPlayer::Open() {
    DropLoadedActions();
    Calls.push_back("open " + FileName().toStdString());
    // State is reset before the lookup, so an unknown file leaves the player closed; the attempt
    // is logged either way.
    open_ = false;
    loaded_ = false;
    playing_ = false;
    position_ = 0;
    const auto file = system_.Files.find(FileName());
    if (file == system_.Files.end()) return false;
    open_ = true;
    length_ = file->second;
    loaded_ = !system_.LoadLater;
    return true;
}

void FakeMediaPlayer::FinishLoading() {
    if (!open_ || loaded_) return;
    loaded_ = true;
    RunLoadedActions();
}

void FakeMediaPlayer::Close() {
    DropLoadedActions();
    Calls.push_back("close");
    open_ = false;
    loaded_ = false;
    playing_ = false;
}

void FakeMediaPlayer::Play() {
    if (!open_) return;
    Calls.push_back("play");
    playing_ = true;
}

void FakeMediaPlayer::Stop() {
    if (!open_) return;
    Calls.push_back("stop");
    playing_ = false;
}

void FakeMediaPlayer::Seek(int64_t position) {
    if (!open_) return;
    // Logs the position asked for, before clamping: 9000 in a file of 5000 logs "seek 9000" and
    // lands on 5000. Until loading ends Length is 0, so a seek lands on 0.
    Calls.push_back("seek " + std::to_string(position));
    position_ = std::clamp<int64_t>(position, 0, Length());
}

void FakeMediaPlayer::SetDisplay(QWidget* window, const QRect& rect) {
    DisplayWindow = window;
    DisplayRect = rect;
}

FakeMediaSystem::FakeMediaSystem() {
    SetMediaPlayerFactory([this] { return std::make_unique<FakeMediaPlayer>(*this); });
}

FakeMediaSystem::~FakeMediaSystem() { SetMediaPlayerFactory({}); }

}  // namespace nemrix::platform
