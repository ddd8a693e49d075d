#pragma once
// The measurement recorder: writes the values of its 1..64 channels as one ";"-separated line
// (with the time and date when asked) into a text file of the "Data" folder on every falling edge
// of "|Add" while "/RST" is high. The run start opens a new file; a falling edge of "/RST" empties
// it (overwrite on) or moves on to the next free numbered file. Every line is appended with its own
// open and close, so other programs may read the file while the run goes on. File errors lose the
// line without a message (logged once per run); the run goes on.
#include <array>
#include <string>

#include "core/model/GrundBT.h"
#include "core/model/RunSettingsChange.h"
#include "core/text/formats.h"

namespace nemrix {

class TBTMesswertRecorder : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBTMesswertRecorder, TGrundBT)

public:
    static constexpr int kHelpContext = 18560;
    static constexpr int kMaxChannels = 64;
    // The stream version from which the channel formats are stored.
    static constexpr int kFormatsVersion = 40;

    TBTMesswertRecorder();

    int ChannelCount = 1;
    std::string FilePrefix;  // an engine text; the start of each file's name (PathFromText)
    bool RecordTime = true;
    bool RecordDate = false;
    bool Overwrite = true;
    // One per channel; those above the channel count keep their settings but are not stored.
    std::array<TFormat, kMaxChannels> Formats;
    std::string CurrentFile;  // the file being written, for the run only (a file name)
    bool LastAdd = false;     // the levels of the previous step, kept across runs
    bool LastReset = false;

    // Sets the count (1..64) and the inputs: the channels, "|Add" and "/RST".
    void SetChannelCount(int n);
    // The file a new file would be: Data/<prefix>.TXT, or the first free Data/<prefix><k>.TXT.
    std::string NewFileName() const;
    // The current file is the one the settings name: the prefix's file with overwrite on, one of
    // the prefix's numbered files with it off.
    bool SettingsNameCurrentFile() const;
    // The line of the current input values, CR LF included.
    std::string BuildLine() const;

    void SimStart() override;
    void SimStop() override {}
    // It goes on after the lines the run wrote, in the file the settings still name; settings
    // that name another file take a new one.
    void SettingsChangedInRun() override;
    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    void Paint(QPainter* canvas) override;
    // After the base record: channel count, prefix, date, time, overwrite, then (from stream
    // version 40 on) one format record per channel. A count outside 1..64 raises EReadError.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;

private:
    // A new empty file at NewFileName(), which becomes the current one.
    void NewFile();
    // Empties the current file (creating it); false when that failed.
    bool CreateEmpty(const std::string& path);
    void AppendLine(const std::string& line);
    void ReportFailure(const std::string& path);

    bool reported_ = false;  // a file failure of this run was logged
};

}  // namespace nemrix
