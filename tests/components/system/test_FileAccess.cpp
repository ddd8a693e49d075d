// The byte reader, byte writer and line reader on a board: their clock edges, reset, end of file
// and index rules, files that change or vanish between steps, and their records, dialogs and hints.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <memory>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/DataFolderFixture.h"
#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// The two levels lie on either side of the 2.5 at which the rigs below tell high from low.
constexpr long double kHigh = 5.0L;
constexpr long double kLow = 0.0L;

// A byte reader with its clock and reset driven by a source. The harness comes first because the
// initialisers of the two references use it.
struct ReaderRig {
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>(2);  // "|CLK", "/RST"
    TBTFileRead& reader = h.Add<TBTFileRead>();
    ReaderRig() {
        h.Connect(source, 0, reader, TBTFileRead::kInClock);
        h.Connect(source, 1, reader, TBTFileRead::kInReset);
        // "/RST" is active low: without this level the reader would stay in reset and deliver
        // zeros.
        source.Set(1, kHigh);
    }
    // One step per level. The components see an edge as a change between two steps, so setting
    // both levels before a single step would hide it.
    void Clock(bool high) {
        source.Set(0, high ? kHigh : kLow);
        h.Step();
    }
    // A rising, then a falling clock edge.
    void Pulse() {
        Clock(true);
        Clock(false);
    }
    // Goes through DataOutput because the pins run from D7 down to D0 after "/EOF", so a bit's
    // number is not its pin's number. 0x41, for example, comes from D0 and D6: 1 + 64.
    int Byte() const {
        int value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (CircuitHarness::Out(reader, TBTFileRead::DataOutput(bit)) > 2.5L) value |= 1 << bit;
        }
        return value;
    }
    // Tells the level of the pin, which is active low: true means that a byte could be read, false
    // that the end was reached.
    bool Eof() const { return CircuitHarness::Out(reader, TBTFileRead::kOutEof) > 2.5L; }
};

class FileAccess : public test::DataFolderTest {};

TEST_F(FileAccess, ByteReaderReadsOnFallingEdgesWithEndOfFile) {
    Write(DataPath("Bytes.txt"), "AB\xFF");
    ReaderRig rig;
    rig.h.Start();
    std::vector<std::pair<int, bool>> seen;
    // Four pulses for three bytes: the fourth finds nothing left, clears the data outputs and
    // pulls "/EOF" low. The byte 0xFF must come through as data with "/EOF" still high.
    for (int i = 0; i < 4; ++i) {
        rig.Clock(true);
        EXPECT_EQ(rig.Byte(), i == 0 ? 0 : seen.back().first);  // nothing changes on the rising edge
        rig.Clock(false);
        seen.emplace_back(rig.Byte(), rig.Eof());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{0x41, true}, {0x42, true}, {0xFF, true}, {0, false}}));
    // The file is closed between steps: another program may append, and the reader goes on.
    QFile other(QString::fromStdString(DataPath("Bytes.txt")));
    ASSERT_TRUE(other.open(QIODevice::Append));
    other.write("Z");
    other.close();
    rig.Pulse();
    // The pulse at the end did not move the position, so the appended byte is the next one read
    // and none is skipped.
    EXPECT_EQ(rig.Byte(), 'Z');
    EXPECT_TRUE(rig.Eof());
    // A new run starts from the beginning.
    rig.h.Stop();
    rig.h.Start();
    rig.Pulse();
    EXPECT_EQ(rig.Byte(), 'A');
}

TEST_F(FileAccess, ByteReaderResetRewindsOnTheRisingEdgeAndBlocksReading) {
    Write(DataPath("Bytes.txt"), "ABC");
    ReaderRig rig;
    rig.h.Start();
    rig.Pulse();
    rig.Pulse();
    EXPECT_EQ(rig.Byte(), 'B');
    rig.source.Set(1, kLow);
    // The reset input goes low without a clock edge, and the outputs must stay as they are.
    rig.h.Step();
    EXPECT_EQ(rig.Byte(), 'B');  // sampled on the clock only
    // The rising edge with reset low clears the byte and moves the position back to 0.
    rig.Clock(true);
    EXPECT_EQ(rig.Byte(), 0);
    EXPECT_EQ(rig.reader.ReadPosition, 0);
    for (int i = 0; i < 3; ++i) {
        // Falling edges during reset read nothing. The position stays at the start of a file with
        // three bytes, so "/EOF" stays high.
        rig.Pulse();
        EXPECT_EQ(rig.Byte(), 0);
        EXPECT_TRUE(rig.Eof());  // still judged on every falling edge
    }
    EXPECT_EQ(rig.reader.ReadPosition, 0);
    rig.source.Set(1, kHigh);
    rig.Pulse();
    EXPECT_EQ(rig.Byte(), 'A');
}

TEST_F(FileAccess, ByteReaderWithoutItsFileGivesZerosAtTheEnd) {
    ReaderRig rig;
    rig.h.Start();
    rig.Pulse();
    EXPECT_EQ(rig.Byte(), 0);
    // A file that cannot be found looks like one at its end: "/EOF" is low and no error is raised.
    EXPECT_FALSE(rig.Eof());
    EXPECT_EQ(rig.reader.FileName, DataPath("Bytes.txt"));  // the resolved name is stored back
}

struct WriterRig {
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>(10);  // D0..D7, "|CLK", "/RST"
    TBTFileWrite& writer = h.Add<TBTFileWrite>();
    WriterRig() {
        // Source outputs and writer inputs have the same numbers, with D0 to D7 on pins 0 to 7, so
        // SetByte can use the bit as the pin.
        for (int i = 0; i < 10; ++i) h.Connect(source, i, writer, i);
        source.Set(TBTFileWrite::kInReset, kHigh);
    }
    void Clock(bool high) {
        source.Set(TBTFileWrite::kInClock, high ? kHigh : kLow);
        h.Step();
    }
    void SetByte(int value) {
        // Sets the levels without a step, so the byte is taken with the next clock edge.
        for (int bit = 0; bit < 8; ++bit) source.Set(bit, ((value >> bit) & 1) != 0 ? kHigh : kLow);
    }
};

TEST_F(FileAccess, ByteWriterAppendsOnRisingEdgesAndEmptiesOnReset) {
    // The file already holds a byte, which shows that the writer appends and does not start
    // afresh.
    Write(DataPath("BYTES.TXT"), "x");
    WriterRig rig;
    EXPECT_EQ(rig.writer.FileName, "DATA\\BYTES.TXT");
    rig.h.Start();
    rig.SetByte(0x41);  // D0 and D6
    for (int i = 0; i < 3; ++i) {
        rig.Clock(true);
        rig.Clock(false);
    }
    EXPECT_EQ(Read(DataPath("BYTES.TXT")), QByteArray("xAAA"));
    // Its folder exists ("Data" in other letters): the name stays as the project gives it.
    EXPECT_EQ(rig.writer.FileName, "DATA\\BYTES.TXT");

    // Opened before the reset and kept open: if the writer deleted the file and made a new one,
    // this handle would go on showing the old five bytes.
    QFile held(QString::fromStdString(DataPath("BYTES.TXT")));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    rig.source.Set(TBTFileWrite::kInReset, kLow);
    rig.Clock(true);  // disabled from the falling edge on only: this byte is written
    EXPECT_EQ(Read(DataPath("BYTES.TXT")), QByteArray("xAAAA"));
    rig.Clock(false);
    EXPECT_EQ(Read(DataPath("BYTES.TXT")), QByteArray());
    EXPECT_EQ(held.size(), 0);  // emptied in place, as the test's own handle sees it
    rig.Clock(true);
    EXPECT_EQ(Read(DataPath("BYTES.TXT")), QByteArray());  // no writing while in reset
    rig.source.Set(TBTFileWrite::kInReset, kHigh);
    // Writing comes back in two stages: this falling edge sees the reset released, and the next
    // rising edge writes.
    rig.Clock(false);
    rig.SetByte(0x0A);
    rig.Clock(true);
    // One byte 0x0A stays one byte, with no carriage return added as text mode might do.
    EXPECT_EQ(Read(DataPath("BYTES.TXT")), QByteArray("\n"));
    EXPECT_EQ(held.readAll(), QByteArray("\n"));
}

TEST_F(FileAccess, ByteWriterCreatesItsFileAndSkipsWhatCannotBeWritten) {
    // Removes the folder as well, so the writer has to create both the folder and the file.
    QDir(QString::fromStdString(DataPath(""))).removeRecursively();
    WriterRig rig;
    rig.h.Start();
    rig.SetByte('k');
    rig.Clock(true);
    EXPECT_EQ(Read(DataPath("BYTES.TXT")), QByteArray("k"));
    // The name is changed during the run and counts from the next write on. The first file must
    // keep its single "k".
    rig.writer.FileName = Path("proj/sub");  // a folder: nothing can be written, nothing fails
    QDir().mkpath(QString::fromStdString(rig.writer.FileName));
    rig.Clock(false);
    rig.Clock(true);
    EXPECT_EQ(Read(DataPath("BYTES.TXT")), QByteArray("k"));
}

struct LineRig {
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>(2);  // "i", "|RST"
    TBTFileReadLine& reader = h.Add<TBTFileReadLine>();
    LineRig() {
        h.Connect(source, 0, reader, TBTFileReadLine::kInIndex);
        h.Connect(source, 1, reader, TBTFileReadLine::kInReset);
        // High from the start, because a fall of "|RST" reloads the file.
        source.Set(1, kHigh);
    }
    void Show(long double index) {
        source.Set(0, index);
        h.Step();
    }
    const std::string& Line() const { return CircuitHarness::OutText(reader, TBTFileReadLine::kOutLine); }
    // True means that the index lies outside the lines. This is the opposite of the byte reader's
    // rig, where a high level means that data was read.
    bool Eof() const { return CircuitHarness::Out(reader, TBTFileReadLine::kOutEof) > 2.5L; }
};

TEST_F(FileAccess, LineReaderShowsTheLineAtTheNearestIndex) {
    // Mixes CR, LF and CR LF endings, with an empty line and no ending on the last line. A CR LF
    // pair must count as one ending, which gives five lines.
    Write(DataPath("Lines.txt"), "zero\rone\ntwo\r\n\r\nfour");
    LineRig rig;
    rig.h.Start();
    // The lines are there after the start and before the first step, so the file is loaded when
    // the run begins.
    EXPECT_EQ(rig.reader.Lines, (std::vector<std::string>{"zero", "one", "two", "", "four"}));
    rig.Show(-1);  // the index shown after run start: nothing changes
    EXPECT_EQ(rig.Line(), "");
    EXPECT_FALSE(rig.Eof());
    struct Case {
        long double index;
        const char* line;
        bool eof;
    };
    const Case cases[] = {
        {1.5L, "two", false}, {2.5L, "two", false}, {0.4L, "zero", false}, {3, "", false}, {4, "four", false},
        {-1, "", true},      {5, "", true},        {1e30L, "", true},     {-1e30L, "", true}, {1, "one", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.index));
        rig.Show(c.index);
        EXPECT_EQ(rig.Line(), c.line);
        EXPECT_EQ(rig.Eof(), c.eof);
    }
}

TEST_F(FileAccess, LineReaderReloadsOnAFallingResetEdge) {
    Write(DataPath("Lines.txt"), "a\nb\n");
    LineRig rig;
    rig.h.Start();
    rig.Show(1);
    EXPECT_EQ(rig.Line(), "b");
    Write(DataPath("Lines.txt"), "c\nd\n");
    rig.Show(1);
    EXPECT_EQ(rig.Line(), "b");  // fixed until a reload
    rig.source.Set(1, kLow);
    rig.h.Step();
    // The reload also shows the line at the present index in the same step: index 1 did not
    // change, but "b" becomes "d".
    EXPECT_EQ(rig.Line(), "d");
    rig.source.Set(1, kHigh);
    // Removed before the rising edge, so a reload at the wrong edge would show as an empty line.
    QFile::remove(QString::fromStdString(DataPath("Lines.txt")));
    rig.h.Step();
    EXPECT_EQ(rig.Line(), "d");  // a rising edge reloads nothing
    rig.source.Set(1, kLow);
    rig.h.Step();
    EXPECT_EQ(rig.Line(), "");  // a missing file: every index is outside
    EXPECT_TRUE(rig.Eof());

    // "i" unconnected reads 0: the first line.
    Write(DataPath("Lines.txt"), "first");
    // A board of its own with nothing connected to the reader.
    CircuitHarness h;
    TBTFileReadLine& alone = h.Add<TBTFileReadLine>();
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(alone, TBTFileReadLine::kOutLine), "first");
}

TEST_F(FileAccess, TextsRecordsDialogsAndHints) {
    // What the three components share is checked by one loop. `component` is the object under
    // test, and `make` gives a second, untouched one to read the record into.
    struct Case {
        std::unique_ptr<TFileAccessBT> component;
        std::function<std::unique_ptr<TFileAccessBT>()> make;
        const char* tag;
        int help;
        std::vector<std::string> names;
        std::vector<std::string> inputs, outputs;
        TPropKind row;
        std::string file;
    };
    std::vector<Case> cases;
    cases.push_back({NewObject<TBTFileRead>(), [] { return std::unique_ptr<TFileAccessBT>(NewObject<TBTFileRead>()); }, "FileRead", 18585,
                     {"Datei\rBytes lesen", "File\rRead bytes", "Fichier\rLecture octets"},
                     {"|CLK", "/RST"},
                     {"/EOF", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"},
                     TPropKind::File,
                     DataPath("Bytes.txt")});
    cases.push_back({NewObject<TBTFileWrite>(), [] { return std::unique_ptr<TFileAccessBT>(NewObject<TBTFileWrite>()); }, "FileWrite", 18590,
                     {"Datei\rBytes schreiben", "File\rWrite bytes", "Ecriture octets\rdans fichier"},
                     {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "|CLK", "/RST"},
                     {},
                     TPropKind::SaveFile,
                     "DATA\\BYTES.TXT"});
    cases.push_back({NewObject<TBTFileReadLine>(), [] { return std::unique_ptr<TFileAccessBT>(NewObject<TBTFileReadLine>()); }, "RDLN", 18591,
                     {"Datei\rReadLine", "File\rReadLine", "Fichier\rReadLine"},
                     {"i", "|RST"},
                     {"/EOF", "$LN"},
                     TPropKind::File,
                     DataPath("Lines.txt")});
    test::TScriptedPresenter presenter;
    for (Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TFileAccessBT& component = *c.component;
        EXPECT_EQ(component.TypeTag, c.tag);
        EXPECT_EQ(component.HelpContext, c.help);
        EXPECT_EQ(component.FileName, c.file);
        std::vector<std::string> in, out;
        for (const auto& pin : component.Inputs) in.push_back(pin->PinLabel);
        for (const auto& pin : component.Outputs) out.push_back(pin->PinLabel);
        EXPECT_EQ(in, c.inputs);
        EXPECT_EQ(out, c.outputs);
        for (int lang = 0; lang < 3; ++lang) {
            test::ScopedLanguage language(lang);
            EXPECT_EQ(component.GetTypeName(), c.names[static_cast<std::size_t>(lang)]);
        }
        // The hint ends in a line of its own with the file name, without its folder.
        EXPECT_TRUE(EndsWith(component.GetHintText(), "\r" + FileNamePart(c.file)));

        // The record: the base record and the file name.
        component.FileName = "C:\\Daten\\Werte.bin";
        const QByteArray record = test::RecordOf(component);
        // The expected record is put together by hand from the base part and the name, so a change
        // of the stored format shows here.
        QByteArray expected = test::RecordOf(component, true);
        {
            QBuffer buffer(&expected);
            buffer.open(QIODevice::Append);
            TWriter writer(&buffer);
            writer.WriteString("C:\\Daten\\Werte.bin");
        }
        EXPECT_EQ(record, expected);
        // A new object still has its default name, so the name found after reading must come from
        // the record.
        auto reread = c.make();
        test::ReadRecord(*reread, record);
        EXPECT_EQ(reread->FileName, "C:\\Daten\\Werte.bin");
        EXPECT_TRUE(EndsWith(component.GetHintText(), "\rWerte.bin"));
        // Without a file name the hint ends with the type name and has no empty line after it.
        component.FileName.clear();
        EXPECT_TRUE(EndsWith(component.GetHintText(), component.GetTypeName()));

        // The dialog: the file row, then the options outside a run.
        presenter.Edit = [&c](TPropDialog& dialog) {
            const auto& rows = dialog.Page().Rows();
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front()->Kind(), c.row);
            // The cast relies on the row being a file row: both kinds in the table, File and
            // SaveFile, are handled as TFileProp.
            static_cast<TFileProp*>(rows.front())->FileEditor().SetText("/tmp/neu.txt");
        };
        presenter.Result = 1;
        ASSERT_EQ(component.EditProperties(), 1);
        EXPECT_EQ(presenter.HelpContext, c.help);
        EXPECT_EQ(presenter.RowCaptions,
                  (std::vector<std::string>{"Datei [*.*]", "Optionen", "Name", "Zur Laufzeit einstellbar"}));
        EXPECT_EQ(component.FileName, "/tmp/neu.txt");
        presenter.Result = 2;
        // The script is removed so that the second dialog does not enter the name again. The check
        // at the end then shows that the first name is still in place.
        presenter.Edit = nullptr;
        SetRunningFlag(true);
        component.EditProperties();
        // The flag is not tied to one component, so it must be cleared before the next case, whose
        // first dialog expects the option rows again.
        SetRunningFlag(false);
        EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Datei [*.*]"});
        EXPECT_EQ(component.FileName, "/tmp/neu.txt");
    }
}

}  // namespace
}  // namespace nemrix
