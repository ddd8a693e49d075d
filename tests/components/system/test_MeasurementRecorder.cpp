// The measurement recorder on a board: its lines byte for byte, the files it creates, empties and
// numbers in the "Data" folder, its channels, formats, record, dialog and hint.
#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/DataFolderFixture.h"
#include "core/files/Startup.h"
#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// A recorder with its channels, "|Add" and "/RST" driven by one source placed before it.
struct RecorderRig {
    // The harness is declared before the two references because members are initialised in
    // declaration order and both references come from h.Add.
    CircuitHarness h;
    TTestSource& source;
    TBTMesswertRecorder& recorder;
    int channels;

    explicit RecorderRig(int n, const std::string& prefix = "Datei")
        : source(h.Add<TTestSource>(n + 2)), recorder(h.Add<TBTMesswertRecorder>()), channels(n) {
        // The channel count comes before the wiring because it decides which input pins exist: the
        // channels at 0..n-1, then "|Add" at n and "/RST" at n+1. With n = 2 the loop below
        // connects pins 0 to 3.
        recorder.SetChannelCount(n);
        recorder.FilePrefix = prefix;
        for (int i = 0; i < n + 2; ++i) h.Connect(source, i, recorder, i);
        source.Set(n, 5.0L);      // "|Add" high
        source.Set(n + 1, 5.0L);  // "/RST" high
    }
    void SetAdd(bool high) { source.Set(channels, high ? 5.0L : 0.0L); }
    void SetReset(bool high) { source.Set(channels + 1, high ? 5.0L : 0.0L); }
    // One falling edge of "|Add": a step high, a step low.
    void Add() {
        // The high step comes first because the previous call left the line low; without it a
        // second call would show the recorder no falling edge.
        SetAdd(true);
        h.Step();
        SetAdd(false);
        h.Step();
    }
    void ResetEdge() {
        // Ends with "/RST" high again, since a line is written just while it is high. "|Add" is
        // not touched, so a low left by Add() stays low through all three steps.
        SetReset(true);
        h.Step();
        SetReset(false);
        h.Step();
        SetReset(true);
        h.Step();
    }
};

class MeasurementRecorder : public test::DataFolderTest {};

TEST_F(MeasurementRecorder, LinesAreBuiltByteForByte) {
    struct Case {
        const char* name;
        std::vector<long double> values;
        const char* text;  // channel 1 fed as text (unformatted) when set
        bool time, date;
        QByteArray line;
    };
    // A formatted number takes eight characters: a blank or minus, four digits, the point and two
    // decimals, so 1.5 gives " 0001.50". 12345.6 needs five digits before the point, and the field
    // is filled with ">" after the blank. Fields are joined by ";", time stands before date, and
    // the line ends in CR LF.
    const Case cases[] = {
        {"two channels, time", {1.5L, -23.0L}, nullptr, true, false, " 0001.50;-0023.00;14:03:27\r\n"},
        {"time and date", {1.5L, -23.0L}, nullptr, true, true, " 0001.50;-0023.00;14:03:27;08.12.2026\r\n"},
        {"date only", {0.0L}, nullptr, false, true, " 0000.00;08.12.2026\r\n"},
        {"too wide", {12345.6L}, nullptr, false, false, " >>>>>>>\r\n"},
        {"text kept as it is", {0.0L, 2.0L}, "a;b", false, false, "a;b; 0002.00\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The values set the number of channels, so the text case still needs a value for channel
        // 1. Its "a;b" goes out unquoted, and the separator inside it looks like one more field.
        const int n = static_cast<int>(c.values.size());
        RecorderRig rig(n);
        rig.recorder.RecordTime = c.time;
        rig.recorder.RecordDate = c.date;
        for (int k = 0; k < n; ++k) rig.source.Set(k, c.values[static_cast<std::size_t>(k)]);
        if (c.text != nullptr) {
            rig.source.SetText(0, c.text);
            rig.recorder.Formats[0].Flags = fmUnformatted;
        }
        // The cases share one data folder and one file name. The run start empties the file, so
        // the comparison sees the line of this case alone.
        rig.h.Start();
        rig.Add();
        EXPECT_EQ(Read(DataPath("Datei.TXT")), c.line);
        rig.h.Stop();
    }
}

TEST_F(MeasurementRecorder, NothingIsWrittenWhileResetIsLowAndTheEdgeIsOnlyRemembered) {
    RecorderRig rig(1);
    rig.h.Start();
    rig.SetReset(false);
    rig.h.Step();
    rig.Add();  // falls while "/RST" is low
    rig.SetReset(true);
    rig.h.Step();
    rig.h.Step();
    // "/RST" is high again, but "|Add" has been low since before that, so the two steps see no new
    // edge. The missed edge is not made up for.
    EXPECT_EQ(Read(DataPath("Datei.TXT")), QByteArray());
    // Add() raises the line first and so makes a fresh edge. One line in the file shows that the
    // earlier edge left nothing behind.
    rig.Add();
    EXPECT_EQ(Read(DataPath("Datei.TXT")), QByteArray(" 0000.00;14:03:27\r\n"));
}

TEST_F(MeasurementRecorder, OverwriteEmptiesTheOneFileAtRunStartAndOnReset) {
    RecorderRig rig(1);
    // The old content is written after the recorder is made and before the run, so it is the start
    // of the run that has to remove it.
    Write(DataPath("Datei.TXT"), "old\r\n");
    rig.h.Start();
    // No step has run yet: the file is emptied by the start itself, not by the first line.
    EXPECT_EQ(Read(DataPath("Datei.TXT")), QByteArray());
    rig.Add();
    rig.Add();
    EXPECT_EQ(Read(DataPath("Datei.TXT")).count('\n'), 2);
    rig.ResetEdge();
    // "|Add" stayed low during the reset steps, so this also shows that a standing low level
    // writes no line.
    EXPECT_EQ(Read(DataPath("Datei.TXT")), QByteArray());
    rig.Add();
    rig.h.Stop();  // the stop leaves the file as written
    EXPECT_EQ(Read(DataPath("Datei.TXT")).count('\n'), 1);
    rig.h.Start();
    EXPECT_EQ(Read(DataPath("Datei.TXT")), QByteArray());
    EXPECT_EQ(QDir(QString::fromStdString(DataPath(""))).entryList(QDir::Files), QStringList{"Datei.TXT"});
}

TEST_F(MeasurementRecorder, WithoutOverwriteEachRunAndResetTakesTheNextFreeNumber) {
    // Numbers 1 and 2 are taken beforehand, so the run start must pass over both and take 3; the
    // reset then takes 4.
    Write(DataPath("Datei1.TXT"), "one");
    Write(DataPath("Datei2.TXT"), "two");
    RecorderRig rig(1);
    rig.recorder.Overwrite = false;
    rig.h.Start();
    rig.Add();
    EXPECT_EQ(Read(DataPath("Datei3.TXT")).count('\n'), 1);
    rig.ResetEdge();
    // Checked before the next Add(): the reset creates the new file at once, without waiting for a
    // line.
    EXPECT_TRUE(Exists(DataPath("Datei4.TXT")));
    rig.Add();
    rig.Add();
    // File 3 keeps its single line, so the two lines after the reset went to file 4 alone.
    EXPECT_EQ(Read(DataPath("Datei3.TXT")).count('\n'), 1);
    EXPECT_EQ(Read(DataPath("Datei4.TXT")).count('\n'), 2);
    EXPECT_EQ(Read(DataPath("Datei1.TXT")), QByteArray("one"));
    EXPECT_EQ(Read(DataPath("Datei2.TXT")), QByteArray("two"));
}

TEST_F(MeasurementRecorder, PrefixIsOnlyPartOfANameInsideTheDataFolder) {
    struct Case {
        const char* prefix;
        bool overwrite;
        const char* file;
    };
    // Slashes become underscores while dots stay, so "../x" gives ".._x.TXT", a plain name inside
    // the folder. An empty prefix leaves just the extension, or the number and the extension.
    const Case cases[] = {
        {"", true, ".TXT"}, {"", false, "1.TXT"}, {"../x", true, ".._x.TXT"}, {"/etc/x", true, "_etc_x.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // The folder is removed for each case so that the listing below shows this case's file
        // alone; the recorder has to make the folder again.
        QDir(QString::fromStdString(DataPath(""))).removeRecursively();
        RecorderRig rig(1, c.prefix);
        rig.recorder.Overwrite = c.overwrite;
        rig.h.Start();
        rig.Add();
        // The hidden filter is needed because names such as ".TXT" and ".._x.TXT" begin with a
        // dot, and a plain file listing on Unix leaves those out.
        EXPECT_EQ(QDir(QString::fromStdString(DataPath(""))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{c.file});
        // This is where "../x" would lead from the data folder if it were used as a path.
        EXPECT_FALSE(Exists(ProgramFolder + "x.TXT"));
        rig.h.Stop();
    }
    // The hint and the record keep the prefix as entered.
    RecorderRig rig(1, "../x");
    EXPECT_NE(rig.recorder.GetHintText().find("\r\"../x\""), std::string::npos);
}

TEST_F(MeasurementRecorder, WritesBelowTheUsersFolderWhenTheProgramFolderIsNotWritable) {
    const std::string user = Path("user/");
    // Set before the run starts, because the start already picks and creates the file.
    SetSettingsLocation(TSettingsLocation(ProgramFolder, user, false));
    RecorderRig rig(1);
    rig.h.Start();
    rig.Add();
    // The location is shared by the whole process, so it goes back to its default here; the line
    // has been written by then.
    SetSettingsLocation(TSettingsLocation());
    EXPECT_EQ(Read(user + "Data/Datei.TXT"), QByteArray(" 0000.00;14:03:27\r\n"));
    EXPECT_FALSE(Exists(DataPath("Datei.TXT")));
}

TEST_F(MeasurementRecorder, EveryLineIsWholeWhenReadBetweenSteps) {
    QDir(QString::fromStdString(DataPath(""))).removeRecursively();  // made when missing
    RecorderRig rig(2);
    rig.recorder.RecordTime = false;
    rig.h.Start();
    for (int i = 1; i <= 1000; ++i) {
        rig.source.Set(0, i);
        rig.Add();
        // Reads at each multiple of 97 up to 970 and once at 1000, eleven times in all, instead of
        // loading the growing file after every line. The run is still going, so each line must
        // have reached the file without a stop.
        if (i % 97 == 0 || i == 1000) {
            const QByteArray seen = Read(DataPath("Datei.TXT"));
            ASSERT_EQ(seen.count('\n'), i);
            ASSERT_TRUE(seen.endsWith("\r\n"));
        }
    }
    const QList<QByteArray> lines = Read(DataPath("Datei.TXT")).split('\n');
    EXPECT_EQ(lines[999], QByteArray(" 1000.00; 0000.00\r"));
}

TEST_F(MeasurementRecorder, ChannelCountFormatsAndRecord) {
    auto recorder = NewObject<TBTMesswertRecorder>();
    EXPECT_EQ(recorder->TypeTag, "REC");
    EXPECT_EQ(recorder->HelpContext, 18560);
    EXPECT_EQ(recorder->FilePrefix, "Datei");
    EXPECT_TRUE(recorder->Outputs.empty());
    recorder->SetChannelCount(2);
    // Indexes 2 and 3 lie above the present count of 2. Formats exist apart from the channel
    // count, and raising the count to 4 must keep what was set in them.
    recorder->Formats[2].Flags = fmHexadecimal;
    recorder->Formats[3].Digits = 7;
    recorder->SetChannelCount(4);
    std::vector<std::string> labels;
    for (const auto& pin : recorder->Inputs) labels.push_back(pin->PinLabel);
    // The two control pins stay behind the channels: with two channels they stood at index 2 and
    // 3, with four they stand at 4 and 5.
    EXPECT_EQ(labels, (std::vector<std::string>{"E1", "E2", "E3", "E4", "|Add", "/RST"}));
    EXPECT_EQ(recorder->Formats[2].Flags, fmHexadecimal);
    EXPECT_EQ(recorder->Formats[3].Digits, 7);

    // Round trip of every field; the formats of the channels only.
    recorder->FilePrefix = "Mess";
    recorder->RecordDate = true;
    recorder->RecordTime = false;
    recorder->Overwrite = false;
    recorder->Formats[0].Suffix = " V";
    recorder->Formats[5].Digits = 9;  // above the count: not stored
    const QByteArray record = test::RecordOf(*recorder);
    auto reread = NewObject<TBTMesswertRecorder>();
    test::ReadRecord(*reread, record);
    EXPECT_EQ(reread->ChannelCount, 4);
    EXPECT_EQ(reread->Inputs.size(), 6u);
    EXPECT_EQ(reread->FilePrefix, "Mess");
    EXPECT_TRUE(reread->RecordDate);
    EXPECT_FALSE(reread->RecordTime);
    EXPECT_FALSE(reread->Overwrite);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(reread->Formats[k], recorder->Formats[k]);
    // The changed digits of index 5 did not travel with the record, so the new recorder still has
    // its default there.
    EXPECT_EQ(reread->Formats[5].Digits, 4);
    EXPECT_EQ(test::RecordOf(*reread), record);

    // The fields after the base record in order; version 39 reads no formats.
    // The base record of version 39 ends before the run-time flag and the caption.
    QByteArray tail;
    {
        // Writes the run-time flag and the caption by themselves, to learn which bytes have to be
        // cut from the end of the base record.
        QBuffer buffer(&tail);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        writer.WriteBoolean(recorder->RuntimeAdjustable);
        writer.WriteString(recorder->Caption);
    }
    QByteArray old = test::RecordOf(*recorder, true);
    // Chopping removes bytes by count without looking at them, so the test stops here if the
    // record does not end in exactly these two fields.
    ASSERT_TRUE(old.endsWith(tail));
    old.chop(tail.size());
    {
        QBuffer buffer(&old);
        buffer.open(QIODevice::Append);
        TWriter writer(&buffer);
        // The recorder's own fields follow: channel count, prefix and three booleans. No format
        // comes after them, so a reader that expected one would run past the end.
        writer.WriteInteger(2);
        writer.WriteString("Alt");
        writer.WriteBoolean(false);
        writer.WriteBoolean(true);
        writer.WriteBoolean(true);
    }
    auto older = NewObject<TBTMesswertRecorder>();
    test::ReadRecord(*older, old, 39);
    EXPECT_EQ(older->ChannelCount, 2);
    EXPECT_EQ(older->FilePrefix, "Alt");
    EXPECT_EQ(older->Formats[0], NewObject<TBTMesswertRecorder>()->Formats[0]);
    EXPECT_EQ(older->Formats[0].Flags, fmFixed);

    // A count outside 1..64 is a damaged record and changes nothing.
    for (int bad : {0, 65, -1}) {
        QByteArray damaged = test::RecordOf(*recorder, true);
        QBuffer buffer(&damaged);
        buffer.open(QIODevice::Append);
        {
            TWriter writer(&buffer);
            writer.WriteInteger(bad);
        }
        auto target = NewObject<TBTMesswertRecorder>();
        EXPECT_THROW(test::ReadRecord(*target, damaged), EReadError);
        // A new recorder has one channel. That it still has one after the exception shows that a
        // bad count is refused before it is stored.
        EXPECT_EQ(target->ChannelCount, 1);
    }
}

TEST_F(MeasurementRecorder, DialogRowsAndTheAllChannelsBox) {
    test::TScriptedPresenter presenter;
    auto recorder = NewObject<TBTMesswertRecorder>();
    recorder->SetChannelCount(2);
    // Index 2 is channel 3, above the count of 2; it is the witness that "for all channels" stops
    // at the count.
    recorder->Formats[2].Flags = fmBinary;
    // The number-format dialog: hexadecimal, "for all channels" ticked.
    PropServices().EditFormat = [](const QString&, TFormatDlgValues& values) {
        EXPECT_TRUE(values.AllChannelsVisible);
        values.Flags = fmHexadecimal;
        values.Stellen = 6;
        values.AllChannels = true;
        return true;
    };
    std::vector<std::string> labels;
    presenter.Edit = [&](TPropDialog& dialog) {
        // Editing the row of channel 2 calls the hook above. Both labels are read while the dialog
        // is still open, so channel 1 must change at once and not just on OK.
        test::TScriptedPresenter::Row<TFormatProp>(dialog, "Kanal 2")->Edit();
        for (const char* row : {"Kanal 1", "Kanal 2"}) {
            labels.push_back(test::TScriptedPresenter::Row<TFormatProp>(dialog, row)->FormatEditor().LabelText());
        }
        // The count rises after the format was spread, so channel 3 comes into use with its own
        // binary format.
        test::TScriptedPresenter::Row<TSpinProp>(dialog, "Kan\xE4le")->SpinEditor().SetValue(4);
    };
    ASSERT_EQ(recorder->EditProperties(), 1);
    // The hook is shared state and would otherwise answer for later tests too.
    PropServices().EditFormat = nullptr;
    EXPECT_EQ(presenter.HelpContext, 18560);
    // The literals are split after the umlauts because a hexadecimal escape takes every hex digit
    // that follows; the "f" of "fix" and the "b" of "berschreiben" would be read into it. The rows
    // show the count at opening, two channels, though four are in force afterwards.
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Kan\xE4le", "Dateipr\xE4" "fix", "Datei \xFC" "berschreiben",
                                        "Zeit aufzeichnen", "Datum aufzeichnen", "Format", "Kanal 1", "Kanal 2",
                                        "Optionen", "Name", "Zur Laufzeit einstellbar"}));
    std::string hexName;
    FormatKindName(fmHexadecimal, hexName);
    EXPECT_EQ(labels, (std::vector<std::string>{hexName, hexName}));
    EXPECT_EQ(recorder->Formats[0].Flags, fmHexadecimal);
    EXPECT_EQ(recorder->Formats[0].Digits, 6);
    EXPECT_EQ(recorder->Formats[1].Flags, fmHexadecimal);
    EXPECT_EQ(recorder->Formats[2].Flags, fmBinary);  // channels 1..n only
    EXPECT_EQ(recorder->ChannelCount, 4);
    EXPECT_EQ(recorder->Inputs.size(), 6u);

    // During a run the structure and option rows are left out.
    SetRunningFlag(true);
    // The script looks up the row of the channel count, which a run does not show, so it is
    // removed before the dialog opens again.
    presenter.Edit = nullptr;
    presenter.Result = 2;
    recorder->EditProperties();
    SetRunningFlag(false);
    EXPECT_EQ(presenter.RowCaptions.front(), "Dateipr\xE4" "fix");
    EXPECT_EQ(presenter.RowCaptions.back(), "Kanal 4");
}

TEST_F(MeasurementRecorder, TextsInThreeLanguages) {
    const char* names[] = {"Messwert-\rRekorder", "Data recorder", "Enregistreur\rde donn\xE9" "es"};
    const char* prefixes[] = {"Datei", "File", "Fichier"};
    for (int lang = 0; lang < 3; ++lang) {
        test::ScopedLanguage in(lang);
        // Made inside the language scope because a new recorder takes its default prefix from the
        // language in force.
        auto recorder = NewObject<TBTMesswertRecorder>();
        EXPECT_EQ(recorder->GetTypeName(), names[lang]);
        EXPECT_EQ(recorder->FilePrefix, prefixes[lang]);
        const std::string hint = recorder->GetHintText();
        // The hint ends in a carriage return and the quoted prefix, three characters more than the
        // prefix: for "Datei" the last eight.
        EXPECT_EQ(hint.substr(hint.size() - 3 - recorder->FilePrefix.size()), "\r\"" + recorder->FilePrefix + "\"");
    }
    auto recorder = NewObject<TBTMesswertRecorder>();
    recorder->FilePrefix.clear();
    // An empty prefix drops the quotes as well, instead of showing an empty pair.
    EXPECT_EQ(recorder->GetHintText().find('"'), std::string::npos);
}

}  // namespace
}  // namespace nemrix
