#pragma once
// The configuration of a Kivra Calvir module: twelve lines B0..B5, C0..C5, each a DS18B20
// temperature sensor, a digital input or output, an alarm output or (C lines) an A/D sensor input,
// and four differential A/D pairs C0-C1, C0-C2, C0-C3, C4-C5 derived from the C lines.
//
// The module takes its configuration as 21-byte command frames (command byte, payload, filler 0;
// numbers little-endian), each answered with a text line. Frames in order: "I" time, "A" modes and
// language, "N" references of C0..C5, "O" alarm conditions, "C".."H" high and low limits as raw
// values, "P" alarm modes, "Q".."T" factors and "U".."X" offsets as IEEE singles, "Y", "Z" units,
// "[", "\", "]", "^" names, and "_" (store in EEPROM) only when permanent.
//
// Stream: one record per channel (Integer index, Integer mode, String name, Float high and low
// limit, Integer alarm condition and alarm mode, Float factor and offset, String unit, Integer
// reference selection and voltage); the four pairs first with index -1, then channels 0..11. An
// older stream without pairs starts with index 0 and holds channels 0..11 only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDateTime>

class QIODevice;

namespace nemrix {

class TCustomComm;
class TReader;
class TWriter;

inline constexpr int kCalvirLines = 12;     // B0..B5, C0..C5
inline constexpr int kCalvirChannels = 16;  // the lines and the four pairs
inline constexpr int kCalvirFrameSize = 21;
inline constexpr int kCalvirReplyTimeoutMs = 2000;
inline constexpr int kCalvirNameLength = 6;
inline constexpr int kCalvirUnitLength = 2;

enum TCalvirMode : uint8_t {
    kCalvirDisabled = 0,
    kCalvirTemperature = 1,
    kCalvirDigitalIn = 2,
    kCalvirDigitalOut = 3,
    kCalvirAlarmOut = 4,
    kCalvirAnalogIn = 5,
};
inline constexpr int kCalvirModes = 6;
inline constexpr int kCalvirAlarmConditions = 48;  // above k, below 16 + k, outside 32 + k
inline constexpr int kCalvirReferenceChoices = 3;  // external, internal 1.1 V, VCC

using TCalvirFrame = std::array<uint8_t, kCalvirFrameSize>;

struct TChannelData {
    int32_t Index = 0;
    uint8_t Mode = kCalvirDisabled;
    std::string Name;
    double HighLimit = 22.0;
    double LowLimit = 0.0;
    uint8_t AlarmCondition = 0;
    uint8_t AlarmMode = 0;  // 0 normal, 1 blink
    float Factor = 1.0f;
    float Offset = 0.0f;
    std::string Unit;
    uint8_t ReferenceSelection = 2;  // 0 external, 1 internal 1.1 V, 2 VCC
    int32_t ReferenceVoltage = 5000;  // mV
    std::string ValueText;            // the last value received

    // A channel with the defaults of its position.
    static TChannelData Defaults(int index);

    // "B0-DIS", "C3-TMP" by line and mode; the pairs "C0-C1 " (with the blank) whatever the mode.
    std::string DefaultName() const;
    // "°" for temperature, "V" for A/D, else empty.
    std::string DefaultUnit() const;
    double DefaultHighLimit() const;
    double DefaultLowLimit() const;
    // The mode's defaults: name, limits, factor 1, offset 0, unit.
    void ApplyModeDefaults();

    // Display units to the sensor's and back: display = sensor × factor + offset.
    double ToSensor(double x) const;
    double FromSensor(double x) const;
    // A limit as the module compares it: 1/16 °C steps, A/D counts of the reference, 0 for other
    // modes; halves to even, clamped to the signed 16-bit range.
    int16_t ToRaw(double x) const;

    // The name of the line or pair: "B0".."C5", "C0-C1".."C4-C5".
    static std::string LineName(int index);

    bool operator==(const TChannelData&) const = default;
};

class TCalvirConfig {
public:
    TCalvirConfig();

    std::array<TChannelData, kCalvirChannels> Channels;
    // Set when a reply timed out; no frame is sent until the next upload clears it.
    bool Error = false;
    // Called after each complete reply line.
    std::function<void()> OnProgress;

    // The four pair records (index -1), then channels 0..11.
    void WriteRecords(TWriter& writer) const;
    // Either kind of stream. Throws EReadError (and changes nothing) on a record out of range.
    void ReadRecords(TReader& reader);
    // Copies the channel records of another configuration through a memory stream.
    void AssignFrom(const TCalvirConfig& other);

    // Pair k takes C0/C1, C0/C2, C0/C3, C4/C5: enabled with the first line's setup when both lines
    // have the same one and the first is not disabled.
    void UpdatePairs();

    // The frames of an upload, at the given local time, with the program's language index.
    std::vector<TCalvirFrame> Frames(const QDateTime& now, bool permanent, int language) const;
    // Sends the frames, each followed by its reply; false when the port is not open or a reply
    // timed out.
    bool Upload(TCustomComm& comm, bool permanent);
    // False when the port is not open or the error flag is set; else writes the frame.
    bool SendFrame(const TCalvirFrame& frame, TCustomComm& comm);
    // Bytes until a line feed, or "Timeout" (and the error flag) after 2000 ms on the tick count.
    std::string ReadReply(TCustomComm& comm);
    // The second of two ";"-terminated fields per channel becomes its value text.
    void ParseValues(const std::string& line);

    // "°C" → 3, "°F" → 4, "°K" → 5, then "°" → 2, "µ" → 1, "€" → 6 (Windows-1252 text).
    static std::string EncodeText(const std::string& text);
    // The pin value of a value text: "AUS"/"OFF" false, "EIN"/"ON" true, "ERR" 1E12, else the
    // number in it (0 when none).
    static long double ValueOf(const std::string& valueText);
};

}  // namespace nemrix
