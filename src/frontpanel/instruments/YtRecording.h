#pragma once
// The model shared by the Y(t) recorder's element and its circuit component: the time base table,
// the recorded point, the recorder file (".GRF", a text file of one value per line) as data with
// its writer and reader, and the operations the component calls on its element.
//
// Recorder file, lines ending in CR LF, Windows-1252 text:
//   time base index; x caption; unit caption; visible XMin, XMax, YMin, YMax; the four limits;
//   headline + "#FileVersion" + version; (version >= 40) time mode and start time; comment count
//   + lines; curve count, per curve second text, name, colour, point count, then x and y lines per
//   point; note count, per note text, LabelX, LabelY, PointX, PointY.
// Reals are the 23-character standard texts (" 1.00000000000000E+0001").
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/FileErrors.h"
#include "core/text/formats.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TIniFile;
class TKitHiTimer;

// ---- time base
constexpr int kYtTimebaseCount = 20;
constexpr int kYtDefaultTimebase = 6;  // "100 ms"
// "1 ms" … "30 min"; empty outside 0..19.
std::string YtTimebaseText(int index);
std::vector<std::string> YtTimebaseTexts();
// The nearest index of the table (0..19) for a stored one: files and records never carry a time
// base outside the table into the element.
int ClampYtTimebase(int index);
// Seconds per sample as the element stores them (through the 6-byte real); 0 outside 0..19.
long double YtTimebaseSeconds(int index);
// A value as the 6-byte real keeps it.
long double ThroughReal48(long double value);
// A settings key read into a 6-byte real field (the recorders' ranges): a value the 6-byte real
// cannot hold leaves the field as it was, never its largest value in place of the stored one.
void ReadReal48Setting(TIniFile& ini, const std::string& section, const std::string& key, long double& field);

// One recorded sample: seconds since the recording started, and the value.
struct TRecorderPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TRecorderPoint&) const = default;
};

// A recording stops when a channel reaches this many points.
constexpr int kYtMaxPoints = 72000;
constexpr int kYtChannels = 4;
constexpr int kGrfVersion = 40;

// ---- the recorder file as data
struct TGrfCurve {
    std::string ExtraText;
    std::string Name = "Kurve";
    int32_t Colour = 0;
    std::vector<TRecorderPoint> Points;
};

struct TGrfNote {
    std::string Text;
    double LabelX = 0, LabelY = 0, PointX = 0, PointY = 0;
};

struct TGrfData {
    // The time base line: with HasTimebase false the file began with its x caption (the index is
    // then 6).
    bool HasTimebase = true;
    int TimebaseIndex = kYtDefaultTimebase;
    std::string XCaption = "t";
    std::string UnitCaption;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    double XLowLimit = 0, XHighLimit = 0, YLowLimit = 0, YHighLimit = 0;
    std::string Headline;
    int Version = kGrfVersion;
    int TimeMode = 1;  // 0 none, 1 seconds, 2 clock time (version >= 40)
    TDateTime StartZeit = 0;
    std::vector<std::string> CommentLines;
    std::vector<TGrfCurve> Curves;
    std::vector<TGrfNote> Notes;
};

// A recorder file that cannot be read (the message names the line).
class EGrfError : public EFileError {
public:
    using EFileError::EFileError;
};

// The file's bytes (always written as version 40).
std::string WriteGrfText(const TGrfData& data);
// Reads a whole file; throws EGrfError for a truncated or malformed file, a count beyond the lines
// left, or more than four curves. Nothing of a refused file is returned.
TGrfData ReadGrfText(const std::string& bytes);
// The file on disk: read whole (EGrfError when it cannot be opened), or written through a
// temporary file that replaces the target (EGrfError when that fails). fileName: a file name (the
// system's bytes).
TGrfData ReadGrfFile(const std::string& fileName);
void WriteGrfFile(const std::string& fileName, const TGrfData& data);

// ---- what the circuit component calls on its element
// The recorder file a run loads for a stored name: found as a data file (ResolveDataFile).
inline std::string RecorderImportPath(const std::string& name) { return ResolveDataFile(name); }

class TYtRecorderOps : public virtual TElementOps {
public:
    using TEvent = std::function<void()>;
    // The element's four notifications: the sample interval changed, record, play, stop.
    virtual void SetRecorderEvents(TEvent sampleIntervalChanged, TEvent record, TEvent play, TEvent stop) = 0;

    virtual long double SampleInterval() const = 0;
    virtual void SetSampleInterval(long double seconds) = 0;
    // Applies the element's time base index (sets the interval, selects the list entry).
    virtual void SetTimebaseIndex() = 0;
    virtual bool FileLoaded() const = 0;
    virtual void SetFileLoaded(bool loaded) = 0;
    virtual bool PlayMode() const = 0;
    virtual void SetPlayMode(bool on) = 0;
    virtual std::string ExportPrefix() const = 0;
    virtual bool OverwriteFile() const = 0;
    virtual std::string ImportFile() const = 0;
    virtual void SetImportFile(const std::string& file) = 0;

    virtual void Clear() = 0;
    virtual void AddPoint(int channel, double x, double y) = 0;
    virtual void Advance(int n) = 0;
    virtual void SetRunning(bool running) = 0;
    virtual int FirstVisibleIndex() const = 0;
    virtual int LastVisibleIndex() const = 0;
    virtual int PointCount(int channel) const = 0;
    virtual TRecorderPoint Point(int channel, int index) const = 0;

    virtual TKitHiTimer& HiTimer() = 0;
    // The tool bar's status text and its colour ($00BBGGRR).
    virtual void ShowStatus(const std::string& text, uint32_t colour) = 0;
    virtual void SetStartZeit(TDateTime t) = 0;
    // The play cursor at the data position x.
    virtual void MovePlayCursor(double x) = 0;
    // The play button and the play menu item.
    virtual void ShowPlayControls(bool visible) = 0;
    // Throw EGrfError; a failed load leaves the element as it was.
    virtual void LoadGrf(const std::string& fileName) = 0;
    virtual void SaveGrf(const std::string& fileName) = 0;
};

}  // namespace nemrix
