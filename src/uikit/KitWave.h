#pragma once
// The kit's wave object: one sound in RIFF WAVE form in memory. Data are checked to be a WAVE
// file before they are taken; a sound that is playing is stopped before its data are replaced.
#include <QIODevice>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "uikit/KitCompress.h"
#include "uikit/KitObject.h"

namespace nemrix {

class EInvalidWave : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EErrorCheckingWave : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The kit's cannot-open text, the file name filled in (left out when there is none).
std::string KitCannotOpenText(const std::string& fileName);

struct TKitWaveInfo {
    uint32_t riffSize = 0;
    uint32_t sampleRate = 0;
    int channels = 0;  // 1 mono, 2 stereo, 0 other
    bool pcm = false;
};

// Whether the bytes are a RIFF WAVE file ("RIFF", "WAVE" and "fmt " in place). Empty data are
// not; data too short for the header raise EErrorCheckingWave.
bool KitCheckWave(const TKitBytes& data, TKitWaveInfo* info = nullptr);

class TKitWave : public TKitObject {
    Q_OBJECT
public:
    explicit TKitWave(QObject* parent = nullptr);
    ~TKitWave() override;

    bool HasWave() const { return data_.has_value(); }
    bool IsEmpty() const { return !data_ || data_->empty(); }
    // The bytes (empty without a wave).
    const TKitBytes& Data() const;

    // Takes the bytes (none: no wave), stopping a playing sound first, and notifies.
    void SetWave(std::optional<TKitBytes> data);
    void Clear() { SetWave(std::nullopt); }
    // count bytes from the source; an empty source clears the wave. Bytes that are not a wave
    // raise EInvalidWave and keep the old wave.
    void LoadWave(int64_t count, QIODevice& source, const std::string& sourceName = std::string());
    void LoadFromFile(const std::string& fileName);
    // From the current position to the end.
    void LoadFromStream(QIODevice& stream);
    // Returns false when the file could not be written.
    bool SaveToFile(const std::string& fileName) const;
    void SaveToStream(QIODevice& stream) const;
    // With a 32-bit count in front (the stored form).
    void ReadData(QIODevice& stream);
    void WriteData(QIODevice& stream);
    // Through the kit's block compression (list files).
    void LoadCompressed(const TKitBytes& data, size_t& pos);
    TKitBytes SaveCompressed() const;

    void Assign(const TKitObject* source) override;

private:
    void StopSound() const;
    std::optional<TKitBytes> data_;
};

}  // namespace nemrix
