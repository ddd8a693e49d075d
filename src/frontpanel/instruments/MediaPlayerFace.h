#pragma once
// What the media-player component asks of its element (TMediPlayer): the five player operations,
// the media file's name and the reset hook of the element's "= RST" hotkey. Positions and the
// length are in milliseconds.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/text/formats.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// The file the player opens for a stored media name: found as a data file (ResolveDataFile).
inline std::string MediaFilePath(const std::string& name) { return ResolveDataFile(name); }

// Play or stop on a player that has no media open: "Kein MCI-Gerät geöffnet" (by language).
class EMCIDeviceError : public std::runtime_error {
public:
    EMCIDeviceError();
};

class TMediaPlayerFace;
// Called by the element with itself when its "= RST" hotkey fires.
using TMediaResetHook = std::function<void(TMediaPlayerFace& element)>;

class TMediaPlayerFace : public virtual TElementOps {
public:
    // EMCIDeviceError when no media is open.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // Nothing when no media is open.
    virtual void Seek(int64_t position) = 0;
    // 0 when no media is open (the length also while it is still loading).
    virtual int64_t Length() const = 0;
    virtual int64_t Position() const = 0;
    // The media file (Windows-1252).
    virtual std::string MediaFileName() const = 0;
    // Replaces the reset hook; an empty one removes it.
    virtual void SetOnReset(TMediaResetHook hook) = 0;
};

}  // namespace nemrix
