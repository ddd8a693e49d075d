/*
 * Samples the input values into a text file, one line per trigger. Calculate compares the two
 * control inputs, which follow the channels, with their levels of the previous step; it then
 * either appends the line made by BuildLine or empties or changes the file. CurrentFile ties the
 * steps together: NewFile sets it at run start, and later writes go to that name. Because the
 * control inputs are found through ChannelCount, the count and the number of inputs must change
 * together, which SetChannelCount does.
 */
#include "components/system/BT_Messwertrekorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "components/system/FileCommon.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/FileName.h"

namespace nemrix {

TBTMesswertRecorder::TBTMesswertRecorder() {
    ElementClassName.clear();
    TypeTag = "REC";
    HasDialog = true;
    HelpContext = kHelpContext;
    FilePrefix = ByLanguage("Datei", "File", "Fichier");
    for (TFormat& format : Formats) {
        format.Flags = fmFixed;
        format.Digits = 4;
        format.Decimals = 2;
    }
    SetOutputCount(0);
    SetChannelCount(1);
}

// Values outside the range are clamped, not refused. With 4 channels there are 6 inputs: 0 to 3
// are the channels, 4 is "|Add" and 5 is "/RST".
void TBTMesswertRecorder::SetChannelCount(int n) {
    ChannelCount = std::clamp(n, 1, kMaxChannels);
    SetInputCount(ChannelCount + 2);
    NameInputPins();
}

void TBTMesswertRecorder::NameInputPins() {
    // The channel count is derived from the pins that exist, so with fewer than two inputs n is
    // negative and no label is set.
    const int n = static_cast<int>(Inputs.size()) - 2;
    for (int k = 0; k < n; ++k) Inputs[static_cast<std::size_t>(k)]->PinLabel = "E" + std::to_string(k + 1);
    if (n >= 0) {
        Inputs[static_cast<std::size_t>(n)]->PinLabel = "|Add";
        Inputs[static_cast<std::size_t>(n + 1)]->PinLabel = "/RST";
    }
}

std::string TBTMesswertRecorder::NewFileName() const {
    // The prefix is only a part of the name: it cannot lead the file out of the "Data" folder.
    // It is an engine text; its characters go into the name whole.
    const std::string stem = DataWriteFolder() + PathFromText(MakeValidFileName(FilePrefix));
    // A file of the name in another letter case is the same file: overwritten, or taken.
    if (Overwrite) return PathAsItExists(stem + ".TXT");
    // The search starts at 1 each time, so a gap is filled first: with numbers 1 and 3 taken, the
    // result is number 2.
    for (long long k = 1;; ++k) {
        const std::string name = PathAsItExists(stem + std::to_string(k) + ".TXT");
        // A symbolic link counts as taken, also one that leads nowhere.
        const QFileInfo info(PathToQ(name));
        if (!info.exists() && !info.isSymLink()) return name;
    }
}

bool TBTMesswertRecorder::CreateEmpty(const std::string& path) {
    QDir().mkpath(PathToQ(DataWriteFolder()));
    // Only a file in the data folder itself, never what a link there names.
    const int fd = OpenConfinedFile(path, O_CREAT | O_TRUNC);
    // The descriptor serves only to create or empty the file; AppendLine opens the file anew for
    // its lines.
    if (fd < 0) {
        ReportFailure(path);
        return false;
    }
    ::close(fd);
    return true;
}

void TBTMesswertRecorder::NewFile() {
    // The name is kept even when creating the file fails, so each later line tries the same file
    // again.
    CurrentFile = NewFileName();
    CreateEmpty(CurrentFile);
}

void TBTMesswertRecorder::ReportFailure(const std::string& path) {
    // One message per run is enough: without the flag a file that cannot be written would log at
    // every trigger.
    if (reported_) return;
    reported_ = true;
    qWarning("%s: %s cannot be written; its lines are lost", Cp1252ToUtf8(Label()).c_str(),
             path.c_str());
}

void TBTMesswertRecorder::AppendLine(const std::string& line) {
    QFile file;
    const int fd = OpenConfinedFile(CurrentFile, O_CREAT | O_APPEND);
    // On success the QFile owns the descriptor and closes it when it goes out of scope; when the
    // open fails it has to be closed here.
    if (fd >= 0 && !file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) ::close(fd);
    if (!file.isOpen() ||
        file.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size())) {
        ReportFailure(CurrentFile);
    }
}

// The separator stands between fields, not after the last one: two channels with time and date on
// give value;value;time;date and the line end. Time comes before date, whereas the stream stores
// the date flag first.
std::string TBTMesswertRecorder::BuildLine() const {
    std::string line;
    for (int k = 0; k < ChannelCount; ++k) {
        if (k > 0) line += ';';
        const TFormat& format = Formats[static_cast<std::size_t>(k)];
        // An unformatted channel takes the input's own text; the others go through the numeric
        // value and the channel's format.
        if ((format.Flags & fmUnformatted) != 0) {
            line += GetInputText(k);
        } else {
            line += format.FormatValue(static_cast<double>(GetInputValue(k)));
        }
    }
    if (RecordTime || RecordDate) {
        // The clock is read once for both fields, so a line written around midnight cannot pair
        // the time of one day with the date of the next.
        const QDateTime now = platform::GetClock().Now();
        if (RecordTime) line += ";" + ToCp1252(platform::FormatLongTime(now.time()));
        if (RecordDate) line += ";" + ToCp1252(platform::FormatShortDate(now.date()));
    }
    return line + "\r\n";
}

bool TBTMesswertRecorder::SettingsNameCurrentFile() const {
    if (CurrentFile.empty()) return false;
    const std::string stem = DataWriteFolder() + PathFromText(MakeValidFileName(FilePrefix));
    if (Overwrite) return CurrentFile == PathAsItExists(stem + ".TXT");
    // A numbered file of the prefix: the stem (in any letter case, as the name was found), a
    // number and ".TXT".
    const QString current = PathToQ(CurrentFile);
    const QString start = PathToQ(stem);
    if (!current.startsWith(start, Qt::CaseInsensitive) || !current.endsWith(QLatin1String(".TXT"), Qt::CaseInsensitive)) {
        return false;
    }
    // Cuts out what lies between the stem and the 4 characters of ".TXT". Leaving the folder
    // aside, the stem "File" and the name "File12.TXT" give 10 - 4 - 4 = 2 characters, "12".
    const QString number = current.mid(start.size(), current.size() - start.size() - 4);
    // Without a number it is the file of the overwrite mode, so switching overwrite off during a
    // run leads to a new file.
    if (number.isEmpty()) return false;
    for (const QChar c : number) {
        if (!c.isDigit()) return false;
    }
    return true;
}

void TBTMesswertRecorder::SimStart() {
    reported_ = false;
    NewFile();
}

void TBTMesswertRecorder::SettingsChangedInRun() {
    if (SettingsNameCurrentFile()) return;
    // The new file may log a failure of its own, even if the previous one already did.
    reported_ = false;
    NewFile();
}

void TBTMesswertRecorder::Calculate() {
    const bool add = GetInputBool(ChannelCount);
    const bool reset = GetInputBool(ChannelCount + 1);
    // While "/RST" is high, a falling edge of "|Add" writes the line. In the other branch the
    // input is low, so a difference from the last level can only be its falling edge.
    if (reset) {
        if (LastAdd && !add) AppendLine(BuildLine());
    } else if (LastReset != reset) {
        if (Overwrite) {
            CreateEmpty(CurrentFile);
        } else {
            NewFile();
        }
    }
    // Both levels are stored in every step, also while "/RST" is low: an edge of "|Add" in that
    // time writes nothing and is not made up for later.
    LastAdd = add;
    LastReset = reset;
}

std::string TBTMesswertRecorder::GetTypeName() const {
    return ByLanguage("Messwert-\rRekorder", "Data recorder", "Enregistreur\rde donn\xE9" "es");
}

std::string TBTMesswertRecorder::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    if (!FilePrefix.empty()) text += "\r\"" + FilePrefix + "\"";
    return text;
}

void TBTMesswertRecorder::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, ByLanguage("MWR", "REC", "REC"), 36, BodyCenterX(*this) - 38,
                   BodyCenterY(*this) - 32);
}

// The order and types of the fields must match ReadFromStream, which has no field names to go by.
// Only the formats of the channels in use are written.
void TBTMesswertRecorder::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(ChannelCount));
    writer.WriteString(FilePrefix);
    writer.WriteBoolean(RecordDate);
    writer.WriteBoolean(RecordTime);
    writer.WriteBoolean(Overwrite);
    for (int k = 0; k < ChannelCount; ++k) Formats[static_cast<std::size_t>(k)].WriteToStream(writer);
}

void TBTMesswertRecorder::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const int32_t count = reader.ReadInteger();
    // Checked before the count is used as a loop bound over the fixed array of formats.
    if (count < 1 || count > kMaxChannels) throw EReadError("Data recorder: channel count out of range");
    std::string prefix = reader.ReadString();
    const bool date = reader.ReadBoolean();
    const bool time = reader.ReadBoolean();
    const bool overwrite = reader.ReadBoolean();
    // Works on a copy that starts from the present formats: an older stream without formats leaves
    // them as they are, and so do the channels above the count.
    std::array<TFormat, kMaxChannels> formats = Formats;
    if (version >= kFormatsVersion) {
        for (int k = 0; k < count; ++k) formats[static_cast<std::size_t>(k)].ReadFromStream(reader, version);
    }
    // The recorder's own settings change only after all reads went through, so a read that throws
    // leaves them untouched.
    FilePrefix = std::move(prefix);
    RecordDate = date;
    RecordTime = time;
    Overwrite = overwrite;
    Formats = formats;
    SetChannelCount(count);
}

int TBTMesswertRecorder::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    int count = ChannelCount;
    if (StructureRowsAllowed()) page.AddSpinRow(Translate("Kan\xE4le"), count, 1, kMaxChannels, 64);
    std::string prefix = FilePrefix;
    bool overwrite = Overwrite;
    bool time = RecordTime;
    bool date = RecordDate;
    page.AddEditRow(Translate("Dateipr\xE4" "fix"), prefix, 0, 120);
    page.AddCheckRow(Translate("Datei \xFC" "berschreiben"), overwrite);
    page.AddCheckRow(Translate("Zeit aufzeichnen"), time);
    page.AddCheckRow(Translate("Datum aufzeichnen"), date);
    page.AddCaptionRow(Translate("Format"));
    std::vector<TFormatProp*> formatRows;
    // The rows follow the count from before the dialog; channels added in this dialog get their
    // format rows when it is opened again.
    const int n = ChannelCount;
    for (int k = 0; k < n; ++k) {
        TFormatProp* row =
            page.AddFormatRow(Translate("Kanal") + " " + std::to_string(k + 1), Formats[static_cast<std::size_t>(k)]);
        // The box "for all channels": the edited format into channels 1..n, every row showing
        // the new kind.
        row->OnApplyToAll = [this, n, &formatRows](TFormat& format) {
            // The handler holds formatRows by reference, so it also reaches rows added after it
            // was set. The vector must therefore outlive the modal dialog.
            for (int c = 0; c < n; ++c) {
                TFormat& target = Formats[static_cast<std::size_t>(c)];
                // The edited format may itself be one of the targets, so it is not assigned to
                // itself.
                if (&target != &format) target.Assign(format);
            }
            for (TFormatProp* other : formatRows) {
                std::string name = other->FormatEditor().LabelText();
                FormatKindName(format.Flags, name);
                other->FormatEditor().SetLabelText(name);
            }
        };
        formatRows.push_back(row);
    }
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        ChannelCount = std::clamp(count, 1, kMaxChannels);
        FilePrefix = prefix;
        Overwrite = overwrite;
        RecordTime = time;
        RecordDate = date;
        options.Apply();
    }
    // Brings the inputs in line with the accepted count; after a cancel the count is still the old
    // one.
    SetChannelCount(ChannelCount);
    return result;
}

}  // namespace nemrix
