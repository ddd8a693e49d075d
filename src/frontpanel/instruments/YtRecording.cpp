/*
 * Converts a recording between TGrfData and the text lines of a recorder file, and holds the time
 * base table with its rounding to 6-byte reals. Reading runs from ReadGrfFile to ReadGrfText,
 * which pulls the fields in file order out of a TLineReader; the reader keeps the position, so
 * every read depends on the ones before it, and a field that fails its check throws EGrfError with
 * the line reached. Writing runs from WriteGrfFile to WriteGrfText, which puts out the same order.
 * A field added on one side needs its counterpart at the same place on the other, behind a version
 * test if older files are still to load.
 */
#include "frontpanel/instruments/YtRecording.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/files/FileErrors.h"
#include "core/model/FilePlaces.h"
#include "core/stream/Codepage.h"
#include "core/stream/DecimalText.h"
#include "core/stream/IniFile.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "core/stream/RealCodecs.h"
#include "platform/SafeSave.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

struct TTimebase {
    const char* Text;
    double Seconds;
};

// The position in this table is the index stored in recorder files, so reordering or inserting
// entries would change the time base of existing files.
constexpr TTimebase kTimebases[kYtTimebaseCount] = {
    {"1 ms", 0.001}, {"2 ms", 0.002}, {"5 ms", 0.005}, {"10 ms", 0.01},  {"20 ms", 0.02},
    {"50 ms", 0.05}, {"100 ms", 0.1}, {"200 ms", 0.2}, {"500 ms", 0.5},  {"1 s", 1},
    {"2 s", 2},      {"5 s", 5},      {"10 s", 10},    {"30 s", 30},     {"1 min", 60},
    {"2 min", 120},  {"5 min", 300},  {"10 min", 600}, {"20 min", 1200}, {"30 min", 1800},
};

// An array rather than a pointer, so that sizeof gives its length; the reader subtracts 1 for the
// terminating zero.
const char kVersionMark[] = "#FileVersion";

// Whether a visible range spans enough distinct numbers at its magnitude for the chart to give
// each pixel column of a screen or a printed page a value of its own. A range the program wrote
// spans at least a ten-thousandth of its magnitude (the chart widens narrower ones).
constexpr double kRangeResolution = 1e-11;

// The order of the ends does not matter, but equal ends fail, 0 and 0 included, because the
// comparison is strict. Near 1000000 the span must exceed 0.00001.
bool ResolvedSpan(double a, double b) {
    return std::fabs(b - a) > std::max(std::fabs(a), std::fabs(b)) * kRangeResolution;
}

// The lines of a file, read one after another; running out is an error.
class TLineReader {
public:
    // Splits at LF and drops one CR before it, so both line endings are read. Empty lines are
    // kept, since a caption may be empty; a final line ending adds no extra line, and a last line
    // without one still counts.
    explicit TLineReader(const std::string& bytes) {
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::size_t stop = end;
            // For an empty first line stop is 0, and without the first test stop - 1 would wrap
            // round.
            if (stop > start && bytes[stop - 1] == '\r') --stop;
            lines_.emplace_back(bytes, start, stop - start);
            start = end + 1;
        }
    }

    std::size_t Left() const { return lines_.size() - next_; }
    std::size_t LineNumber() const { return next_; }  // of the line read last, from 1

    const std::string& Text() {
        // next_ stays put when the lines run out, so the message names the last line of the file.
        if (next_ >= lines_.size()) {
            Fail("die Datei endet zu fr\xFC" "h", "the file ends early", "le fichier se termine trop t\xF4t");
        }
        return lines_[next_++];
    }

    int64_t Integer() {
        const std::string s = Trimmed(Text());
        int64_t v = 0;
        // The whole trimmed text must be consumed: "12a" is refused, and so are "+5", as
        // from_chars takes no plus sign, and numbers beyond 64 bits.
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || error != std::errc() || end != s.data() + s.size()) {
            Fail("keine ganze Zahl", "not an integer", "pas un nombre entier");
        }
        return v;
    }

    // A count of items of `linesEach` lines that must still be in the file.
    std::size_t Count(std::size_t linesEach) {
        const int64_t n = Integer();
        if (n < 0) Fail("eine negative Anzahl", "a negative count", "un nombre d'\xE9l\xE9ments n\xE9gatif");
        // Dividing the lines left avoids the overflow that multiplying n could cause. With 9 lines
        // left and 2 per item, 9 / 2 = 4, so a count of 5 is refused. Callers can then size a list
        // by the count without exceeding what the file holds.
        if (linesEach > 0 && static_cast<uint64_t>(n) > Left() / linesEach) {
            Fail("eine Anzahl \xFC" "ber das Dateiende hinaus", "a count beyond the end of the file",
                 "un nombre d'\xE9l\xE9ments au-del\xE0 de la fin du fichier");
        }
        return static_cast<std::size_t>(n);
    }

    // A value the chart can take: a finite number within the double range.
    double Real() {
        const std::string s = Trimmed(Text());
        long double v = 0;
        if (ParseDecimal(s, v)) return static_cast<double>(v);
        // "nan", "inf" and numbers beyond the double range have a number's form but no finite
        // value: said as such.
        const char* begin = s.data();
        // from_chars does not accept a leading plus sign.
        if (!s.empty() && *begin == '+') ++begin;
        const auto [end, error] = std::from_chars(begin, s.data() + s.size(), v);
        // Both outcomes are needed: where long double is wider than double, "1e400" converts
        // without an error, elsewhere it is reported as out of range.
        if (begin != s.data() + s.size() && end == s.data() + s.size() &&
            (error == std::errc() || error == std::errc::result_out_of_range)) {
            Fail("kein endlicher Wert", "not a finite value", "pas une valeur finie");
        }
        Fail("keine Zahl", "not a number", "pas un nombre");
    }


    // A range whose span the numbers at its magnitude still resolve.
    void CheckSpan(double from, double to) const {
        // Called right after the upper end is read, so the message names that line.
        if (!ResolvedSpan(from, to)) {
            // The German literal is split after \xDF because the following "e" would otherwise be
            // read as a further hex digit.
            Fail("ein Bereich, zu schmal f\xFCr seine Gr\xF6\xDF" "enordnung", "a range too narrow for its magnitude",
                 "une plage trop \xE9troite pour son ordre de grandeur");
        }
    }

    // Being noreturn, it lets Real end without a return value after its last call.
    [[noreturn]] void Fail(const char* german, const char* english, const char* french) const {
        throw EGrfError(std::string(ByLanguage("Schreiberdatei, Zeile ", "Recorder file, line ",
                                               "Fichier d'enregistreur, ligne ")) +
                        std::to_string(next_) + ByLanguage(": ", ": ", " : ") + ByLanguage(german, english, french));
    }

    static std::string Trimmed(const std::string& s) {
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string::npos) return {};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

private:
    std::vector<std::string> lines_;
    // Index of the next line to read, which is also the number, from 1, of the line read last.
    std::size_t next_ = 0;
};

// The text must not contain a line break: the reader would take the remainder as the next field
// and every later field would shift.
void Line(std::string& out, const std::string& text) {
    out += text;
    out += "\r\n";
}

void RealLine(std::string& out, double v) { Line(out, StandardRealText(v)); }

// The time base of the first line: its number rounded, halves to even. False when the line holds
// no time base (no number, or a number no 16-bit index can hold).
bool FirstLineTimebase(const std::string& line, int& index) {
    const long double v = TextToValue(line);
    // Written as a negation so that NaN is refused too. The bound is 32767.5 because that value
    // would round to the even 32768, one above the 16-bit range.
    if (!(std::fabs(v) < 32767.5L)) return false;
    index = static_cast<int>(std::nearbyint(v));
    // A rounded 0 counts only for the exact text "0"; "0.3" also rounds to 0 but is then taken as
    // the x caption.
    return index != 0 || line == "0";
}

}  // namespace

int ClampYtTimebase(int index) { return index < 0 ? 0 : index >= kYtTimebaseCount ? kYtTimebaseCount - 1 : index; }

std::string YtTimebaseText(int index) {
    return index >= 0 && index < kYtTimebaseCount ? kTimebases[index].Text : std::string();
}

std::vector<std::string> YtTimebaseTexts() {
    std::vector<std::string> texts;
    for (const TTimebase& t : kTimebases) texts.emplace_back(t.Text);
    return texts;
}

long double ThroughReal48(long double value) { return DecodeReal48(EncodeReal48(value).data()); }

void ReadReal48Setting(TIniFile& ini, const std::string& section, const std::string& key, long double& field) {
    // The current field is handed over as the default value, and the result passes through a
    // double before it is rounded to the 6-byte real.
    const double v = ini.ReadFloat(section, key, static_cast<double>(field));
    if (FitsReal48(v)) field = ThroughReal48(v);
}

long double YtTimebaseSeconds(int index) {
    if (index < 0 || index >= kYtTimebaseCount) return 0;
    // The 6-byte real has fewer mantissa bits than a double, so 0.001 comes back slightly
    // different. Compare an interval with this result, not with the literal.
    return ThroughReal48(static_cast<long double>(kTimebases[index].Seconds));
}

std::string WriteGrfText(const TGrfData& data) {
    std::string out;
    std::size_t points = 0;
    for (const TGrfCurve& curve : data.Curves) points += curve.Points.size();
    // A point takes two lines of 23 characters plus CR LF, 2 * 25 = 50 bytes; the 1024 are an
    // estimate for the rest.
    out.reserve(1024 + points * 50);
    Line(out, std::to_string(data.TimebaseIndex));
    Line(out, data.XCaption);
    Line(out, data.UnitCaption);
    for (double v : {data.XMin, data.XMax, data.YMin, data.YMax, data.XLowLimit, data.XHighLimit, data.YLowLimit,
                     data.YHighLimit}) {
        RealLine(out, v);
    }
    // data.Version is not used: the time mode and start time that follow are always written, and
    // the reader expects them only from version 40 on.
    Line(out, data.Headline + kVersionMark + std::to_string(kGrfVersion));
    Line(out, std::to_string(data.TimeMode));
    RealLine(out, data.StartZeit);
    Line(out, std::to_string(data.CommentLines.size()));
    for (const std::string& line : data.CommentLines) Line(out, line);
    // ReadGrfText refuses more than kYtChannels curves, so the data should hold no more than that.
    Line(out, std::to_string(data.Curves.size()));
    for (const TGrfCurve& curve : data.Curves) {
        Line(out, curve.ExtraText);
        Line(out, curve.Name);
        Line(out, std::to_string(curve.Colour));
        Line(out, std::to_string(curve.Points.size()));
        for (const TRecorderPoint& p : curve.Points) {
            RealLine(out, p.X);
            RealLine(out, p.Y);
        }
    }
    Line(out, std::to_string(data.Notes.size()));
    for (const TGrfNote& note : data.Notes) {
        Line(out, note.Text);
        for (double v : {note.LabelX, note.LabelY, note.PointX, note.PointY}) RealLine(out, v);
    }
    return out;
}

TGrfData ReadGrfText(const std::string& bytes) {
    TLineReader in(bytes);
    TGrfData data;
    const std::string first = in.Text();
    int index = 0;
    if (!FirstLineTimebase(first, index)) {
        data.HasTimebase = false;
        data.TimebaseIndex = kYtDefaultTimebase;
        data.XCaption = first;
    } else {
        // An index outside the table is moved to its nearest end, so 25 becomes 19.
        data.TimebaseIndex = ClampYtTimebase(index);
        data.XCaption = in.Text();
    }
    data.UnitCaption = in.Text();
    // The visible range and the limits: numbers the chart can show (a file far from zero whose
    // span the numbers no longer resolve is refused like any other bad field).
    data.XMin = in.Real();
    data.XMax = in.Real();
    in.CheckSpan(data.XMin, data.XMax);
    data.YMin = in.Real();
    data.YMax = in.Real();
    in.CheckSpan(data.YMin, data.YMax);
    // The limits need only be finite; their span is not checked, so equal limits such as 0 and 0
    // are accepted.
    data.XLowLimit = in.Real();
    data.XHighLimit = in.Real();
    data.YLowLimit = in.Real();
    data.YHighLimit = in.Real();

    const std::string headline = in.Text();
    const std::size_t mark = headline.find(kVersionMark);
    // Without the mark the version is 0, so the time mode and start time are not looked for and
    // keep their defaults.
    if (mark == std::string::npos) {
        data.Headline = headline;
        data.Version = 0;
    } else {
        data.Headline = headline.substr(0, mark);
        // Takes at most 10 characters after the mark. "Test#FileVersion40" gives the headline
        // "Test" and version 40; a mark with nothing after it is refused below.
        const std::string version = headline.substr(mark + sizeof kVersionMark - 1, 10);
        int v = 0;
        const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), v);
        if (version.empty() || error != std::errc() || end != version.data() + version.size()) {
            in.Fail("die Dateiversion ist keine ganze Zahl", "the file version is not an integer",
                    "la version du fichier n'est pas un nombre entier");
        }
        data.Version = v;
    }
    if (data.Version >= 40) {
        const int64_t mode = in.Integer();
        // An unknown mode does not refuse the file but falls back to 1, seconds.
        data.TimeMode = mode >= 0 && mode <= 2 ? static_cast<int>(mode) : 1;
        data.StartZeit = in.Real();
    }

    const std::size_t comments = in.Count(1);
    for (std::size_t i = 0; i < comments; ++i) data.CommentLines.push_back(in.Text());

    // A curve takes at least four lines: second text, name, colour and point count.
    const std::size_t curves = in.Count(4);
    if (curves > static_cast<std::size_t>(kYtChannels)) {
        in.Fail("mehr als vier Kurven", "more than four curves", "plus de quatre courbes");
    }
    for (std::size_t i = 0; i < curves; ++i) {
        TGrfCurve curve;
        curve.ExtraText = in.Text();
        curve.Name = in.Text();
        // Keeps the low 32 bits, so a colour written unsigned is read as well: 4294967295 becomes
        // -1.
        curve.Colour = static_cast<int32_t>(static_cast<uint32_t>(in.Integer()));
        // The count is checked against the lines left before the resize, so a wrong number cannot
        // request a huge list.
        const std::size_t n = in.Count(2);
        curve.Points.resize(n);
        for (TRecorderPoint& p : curve.Points) {
            p.X = in.Real();
            p.Y = in.Real();
        }
        data.Curves.push_back(std::move(curve));
    }

    const std::size_t notes = in.Count(5);
    for (std::size_t i = 0; i < notes; ++i) {
        TGrfNote note;
        note.Text = in.Text();
        note.LabelX = in.Real();
        note.LabelY = in.Real();
        note.PointX = in.Real();
        note.PointY = in.Real();
        data.Notes.push_back(std::move(note));
    }
    // Lines after the last note are ignored.
    return data;
}

TGrfData ReadGrfFile(const std::string& fileName) {
    // A file the project names: a regular file, read where the project may read, with a bound.
    QByteArray bytes;
    std::string error;
    if (!ReadProjectFile(fileName, kMaxReadFileBytes, bytes, &error)) {
        throw EGrfError(FromCp1252(error.empty() ? ByLanguage("Datei nicht gefunden", "file not found", "fichier introuvable") : error) +
                        QStringLiteral(": ") + PathToQ(fileName));
    }
    return ReadGrfText(bytes.toStdString());
}

void WriteGrfFile(const std::string& fileName, const TGrfData& data) {
    // The text is complete before the file is opened, so a failure while building it does not
    // touch the disk.
    const std::string text = WriteGrfText(data);
    platform::SafeSaveFile save(PathToQ(fileName));
    if (!save.Open()) throw EGrfError(FileCreateMessage(fileName, save.ErrorString()));
    if (!save.Write(text.data(), static_cast<qint64>(text.size()))) {
        // The reason is fetched before Cancel, so that the message does not depend on what Cancel
        // does to the error text.
        const QString reason = save.ErrorString();
        save.Cancel();
        throw EGrfError(FileWriteMessage(fileName, reason));
    }
    if (!save.Commit()) throw EGrfError(FileWriteMessage(fileName, save.ErrorString()));
}

}  // namespace nemrix
