#pragma once
// Playing media files (sound and video): one player per user, opened on one file, which plays,
// stops at its position, seeks and reports its position and length in milliseconds, and shows a
// video inside a rectangle of a window. Players are made through a factory the program installs
// (the Qt Multimedia one, platform/ui/QtMediaPlayer.h); until then the null player answers, which
// opens nothing. Tests install a FakeMediaSystem.
//
// A player opens local files only: whatever the name looks like, it is a file name, never a
// network address, so a project cannot make the program contact a server by naming its media.
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace nemrix::platform {

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // The media file (a local file name).
    void SetFileName(const QString& name) { fileName_ = name; }
    const QString& FileName() const { return fileName_; }

    // Opens the file named, closing what was open: false, and the player closed, when the file does
    // not exist or cannot be opened. A player may learn the media's length only after it returned
    // (the length reads 0 until then); a file found unplayable while loading closes the player.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the length of the media opened is known.
    virtual bool Loaded() const = 0;
    // Runs the action once the length of the media now opened is known: at once when it is known
    // already, else when loading ends. The next Open or Close drops an action not yet run.
    void WhenLoaded(std::function<void()> action);

    // Plays from the position; nothing on a closed player.
    virtual void Play() = 0;
    // Stops where it is (the position stays); nothing on a closed player.
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // Position and length in milliseconds; 0 on a closed player.
    virtual int64_t Position() const = 0;
    virtual int64_t Length() const = 0;
    // Moves to the position (clamped to the media); nothing on a closed player.
    virtual void Seek(int64_t position) = 0;

    // Where a video shows: inside the window (a child of it) in the rectangle, in the window's
    // coordinates. nullptr: nowhere.
    virtual void SetDisplay(QWidget* window, const QRect& rect) = 0;

protected:
    // The loaded actions, for the players: run them (once the length is known), drop them (Open,
    // Close).
    void RunLoadedActions();
    void DropLoadedActions() { loadedActions_.clear(); }

private:
    QString fileName_;
    std::vector<std::function<void()>> loadedActions_;
};

// The players' factory; an empty one restores the null player's.
using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
void SetMediaPlayerFactory(MediaPlayerFactory factory);
// A new player of the factory in force (never null).
std::unique_ptr<MediaPlayer> CreateMediaPlayer();

// The player of a system without media: it opens nothing.
class NullMediaPlayer final : public MediaPlayer {
public:
    bool Open() override { return false; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool Loaded() const override { return false; }
    void Play() override {}
    void Stop() override {}
    bool Playing() const override { return false; }
    int64_t Position() const override { return 0; }
    int64_t Length() const override { return 0; }
    void Seek(int64_t) override {}
    void SetDisplay(QWidget*, const QRect&) override {}
};

// ---- for tests

class FakeMediaSystem;

// A player of the fake media system: it opens the files the system has, with their lengths, and
// logs what it is asked to do ("open <name>", "play", "stop", "seek <ms>", "close").
class FakeMediaPlayer final : public MediaPlayer {
public:
    explicit FakeMediaPlayer(FakeMediaSystem& system);
    ~FakeMediaPlayer() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool Loaded() const override { return open_ && loaded_; }
    void Play() override;
    void Stop() override;
    bool Playing() const override { return playing_; }
    int64_t Position() const override { return open_ ? position_ : 0; }
    int64_t Length() const override { return Loaded() ? length_ : 0; }
    void Seek(int64_t position) override;
    void SetDisplay(QWidget* window, const QRect& rect) override;

    // Loading ends (the system's LoadLater): the length becomes known.
    void FinishLoading();

    std::vector<std::string> Calls;
    QWidget* DisplayWindow = nullptr;
    QRect DisplayRect;

private:
    FakeMediaSystem& system_;
    bool open_ = false;
    bool loaded_ = false;
    bool playing_ = false;
    int64_t length_ = 0;
    int64_t position_ = 0;
};

// Installs itself as the factory for its lifetime.
class FakeMediaSystem {
public:
    FakeMediaSystem();
    ~FakeMediaSystem();
    FakeMediaSystem(const FakeMediaSystem&) = delete;
    FakeMediaSystem& operator=(const FakeMediaSystem&) = delete;

    // The files that open, by name, with their lengths in milliseconds.
    std::map<QString, int64_t> Files;
    // Lengths become known only when a test calls FinishLoading.
    bool LoadLater = false;
    // The players alive, in the order they were made.
    std::vector<FakeMediaPlayer*> Players;
};

}  // namespace nemrix::platform
