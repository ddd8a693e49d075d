#pragma once
// The sound module: plays its wave file on every falling edge of "|E", asynchronously; a new edge
// cuts off the sound still playing. The name played is the one set when the run started or
// confirmed in a window of the run. A missing or unplayable file plays nothing
// and is not reported.
#include <string>
#include <vector>

#include "core/model/GrundBT.h"
#include "core/model/RunSettingsChange.h"

namespace nemrix {

class TBTSound : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBTSound, TGrundBT)

public:
    static constexpr int kHelpContext = 18550;
    static constexpr std::size_t kNameLength = 255;

    TBTSound();

    std::string FileName;  // a file name (the system's bytes), at most 255 bytes
    std::string PlayName;  // the file name as the run started or as a window of the run set it
    bool LastTrigger = false;

    // The trigger state cleared and the play name taken (also at run stop).
    void SimStart() override;
    // The new name plays from the next edge; the trigger state stays.
    void SettingsChangedInRun() override;
    void Calculate() override;
    void NameInputPins() override;
    void Paint(QPainter* canvas) override;
    // A file-open row "Datei [*.wav]" (300 wide), then the options block; the name is stored back
    // cut to 255 characters.
    int EditProperties() override;
    std::string GetTypeName() const override;
    // The common hint, then a CR and the file's name without folder when one is set.
    std::string GetHintText() override;
    // The file the hint names (the system's bytes; "" for none).
    std::string HintFileName() const;
    // After the base record: the name as 256 raw bytes, the length byte and 255 character bytes.
    // Reading ignores the bytes beyond the length and finds the file as a data file.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // The files a packaged project takes along: the wave file when one is set, where a trigger
    // plays it.
    std::vector<std::string> PackageFiles() const;
    // The file a trigger plays for a stored name: a relative name counts from the program folder,
    // in any letter case (LocalFilePath).
    static std::string SoundFilePath(const std::string& name);
};

}  // namespace nemrix
