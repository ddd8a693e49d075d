// One name, one file: projects name their files in any letter case. The program start and the
// components that append or write a named file find the file whose folder and name differ from the
// project's only in letter case; a file named exactly wins over its variants; with two variants
// and none named exactly the name stands as given (the readers and the trust question:
// ProjectFilePlaces). The byte writer and the byte reader at their defaults ("DATA\BYTES.TXT",
// "Data/Bytes.txt") share their file in a run of the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_EXE_PARAM.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/DataFolderFixture.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/instruments/AutoSaveName.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "platform/FileName.h"
#include "platform/ProgramLauncher.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

constexpr long double kHigh = 5.0L;
constexpr long double kLow = 0.0L;

class FileNamesInAnyLetterCase : public test::DataFolderTest {
protected:
    // The names of a folder's entries, sorted.
    static std::vector<std::string> Entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const QString& name : QDir(PathToQ(folder)).entryList(QDir::Files | QDir::System, QDir::Name)) {
            names.push_back(PathFromQ(name));
        }
        return names;
    }

    platform::FakeProgramStarter starter_;
    platform::ScopedProgramStarter starterGuard_{starter_};
};

// A component that takes a file name: the folder below the program folder where its file lies,
// the file's bytes for a mark ("1", "2"), and a run on the name as the project gives it. The
// program start's run gives the mark of the file started ("" for none); a writer's run writes and
// gives nothing.
struct TNamedFileComponent {
    const char* what;
    std::string folder;
    bool writes;
    std::function<QByteArray(const std::string& mark)> bytes;
    std::function<std::string(const std::string& name)> run;
};

TEST_F(FileNamesInAnyLetterCase, EachComponentFindsItsFileInAnyLetterCase) {
    const auto windowsName = [](const std::string& name) {
        std::string out = name;
        for (char& c : out) {
            if (c == '/') c = '\\';
        }
        return out;
    };
    // A program: a script that names its mark, started as the program starter sees it.
    const auto script = [](const std::string& mark) { return QByteArray::fromStdString("#!/bin/sh\n#" + mark); };
    const auto runnable = [&] {
        for (const QFileInfo& file : QDir(PathToQ(ProgramFolder + "Tools")).entryInfoList(QDir::Files)) {
            QFile::setPermissions(file.filePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        starter_.started.clear();
    };
    const auto started = [&] {
        if (starter_.started.size() != 1) return std::string();
        const QByteArray bytes = Read(PathFromQ(starter_.started[0].program));
        return bytes.mid(bytes.lastIndexOf('#') + 1).toStdString();
    };
    const TNamedFileComponent components[] = {
        {"program start", "Tools", false, script,
         [&](const std::string& name) {
             runnable();
             CircuitHarness h;
             TTestSource& source = h.Add<TTestSource>(1);
             TBTEXE& exec = h.Add<TBTEXE>();
             h.Connect(source, 0, exec, 0);
             exec.File = windowsName(name);
             h.Start();
             source.Set(0, kHigh);
             h.Step();
             source.Set(0, kLow);
             h.Step();
             h.Stop();
             return started();
         }},
        {"program start from text pins, in its working folder", "Tools", false, script,
         [&](const std::string& name) {
             runnable();
             CircuitHarness h;
             TTestSource& source = h.Add<TTestSource>(6);
             TBTEXEPARAM& exec = h.Add<TBTEXEPARAM>();
             for (int i = 0; i < 6; ++i) h.Connect(source, i, exec, i);
             for (int i = 0; i < 4; ++i) source.SetText(i, "");
             const std::size_t slash = name.find('/');
             source.SetText(TBTEXEPARAM::kInProgram, PathToText(name.substr(slash + 1)));
             source.SetText(TBTEXEPARAM::kInFolder, PathToText(ProgramFolder + name.substr(0, slash)));
             h.Start();
             source.Set(TBTEXEPARAM::kInTrigger, kHigh);
             h.Step();
             source.Set(TBTEXEPARAM::kInTrigger, kLow);
             h.Step();
             h.Stop();
             return started();
         }},
        {"byte writer", "Data", true, [](const std::string& mark) { return QByteArray::fromStdString(mark); },
         [&](const std::string& name) {
             CircuitHarness h;
             TTestSource& source = h.Add<TTestSource>(10);  // D0..D7, "|CLK", "/RST"
             TBTFileWrite& writer = h.Add<TBTFileWrite>();
             for (int i = 0; i < 10; ++i) h.Connect(source, i, writer, i);
             source.Set(TBTFileWrite::kInReset, kHigh);
             for (int bit = 0; bit < 8; ++bit) source.Set(bit, (('W' >> bit) & 1) != 0 ? kHigh : kLow);
             writer.FileName = windowsName(name);
             h.Start();
             source.Set(TBTFileWrite::kInClock, kHigh);
             h.Step();
             h.Stop();
             EXPECT_TRUE(writer.FileError.empty()) << writer.FileError;
             return std::string();
         }},
        // Its file is the prefix with ".TXT" in the data folder.
        {"measurement recorder", "Data", true, [](const std::string& mark) { return QByteArray::fromStdString(mark); },
         [&](const std::string& name) {
             CircuitHarness h;
             TTestSource& source = h.Add<TTestSource>(3);  // E1, "|Add", "/RST"
             TBTMesswertRecorder& recorder = h.Add<TBTMesswertRecorder>();
             recorder.SetChannelCount(1);
             recorder.RecordTime = false;
             const std::string file = name.substr(name.find('/') + 1);
             recorder.FilePrefix = file.substr(0, file.size() - 4);
             for (int i = 0; i < 3; ++i) h.Connect(source, i, recorder, i);
             source.Set(0, 1.5L);
             source.Set(1, kHigh);
             source.Set(2, kHigh);
             h.Start();
             h.Step();
             source.Set(1, kLow);
             h.Step();
             h.Stop();
             return std::string();
         }},
    };
    // The files made in the component's folder (name and mark), the folder and file as the
    // project names them ("F" for the folder), and the mark of the file used ("" for a file of the
    // name as given, which a reader does not find and a writer makes).
    const struct {
        const char* what;
        std::map<std::string, std::string> made;
        std::string folder;  // the folder's name in the project: upper case, or as it is
        std::string file;
        std::string used;
    } cases[] = {
        {"folder and file in other letters", {{"Bytes.txt", "1"}}, "upper", "BYTES.TXT", "1"},
        {"the folder as it is, the file in other letters", {{"Bytes.txt", "1"}}, "same", "bytes.TXT", "1"},
        {"the exact file wins over its variant", {{"Bytes.txt", "1"}, {"BYTES.TXT", "2"}}, "upper", "BYTES.TXT", "2"},
        {"two variants: the name stands", {{"Bytes.txt", "1"}, {"BYTES.txt", "2"}}, "upper", "bytes.TXT", ""},
    };
    for (const TNamedFileComponent& component : components) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(component.what) + ": " + c.what);
            const std::string folder = ProgramFolder + component.folder + "/";
            QDir(PathToQ(folder)).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(PathToQ(folder)));
            for (const auto& [file, mark] : c.made) Write(folder + file, component.bytes(mark));
            const std::string named = c.folder == "upper" ? QString::fromStdString(component.folder).toUpper().toStdString()
                                                          : component.folder;
            const std::string got = component.run(named + "/" + c.file);
            if (!component.writes) {
                EXPECT_EQ(got, c.used);
                EXPECT_EQ(Entries(folder).size(), c.made.size());
                continue;
            }
            // The file used holds the write, every other is as it was, and only a name no file
            // had is made.
            std::vector<std::string> expected;
            for (const auto& [file, mark] : c.made) {
                expected.push_back(file);
                EXPECT_EQ(Read(folder + file) != component.bytes(mark), mark == c.used) << file;
            }
            if (c.used.empty()) {
                expected.push_back(c.file);
                EXPECT_FALSE(Read(folder + c.file).isEmpty());
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Entries(folder), expected);
        }
    }
}

// A new file's name that the program numbers or stamps itself: a file of that name in other
// letters is the same file, taken (the next number) or written again (an unstamped save).
TEST_F(FileNamesInAnyLetterCase, ANameTakenInOtherLettersIsTaken) {
    Write(DataPath("messung1.txt"), "1");
    {
        CircuitHarness h;
        TBTMesswertRecorder& recorder = h.Add<TBTMesswertRecorder>();
        recorder.SetChannelCount(1);
        recorder.FilePrefix = "MESSUNG";
        recorder.Overwrite = false;
        h.Start();
        EXPECT_EQ(recorder.CurrentFile, DataPath("MESSUNG2.TXT"));
        h.Stop();
    }
    EXPECT_EQ(Read(DataPath("messung1.txt")), QByteArray("1"));

    // The instruments' automatic saves.
    Write(DataPath("kurve.grf"), "1");
    EXPECT_EQ(AutoSaveFileName("Kurve", ".GRF", false), DataPath("kurve.grf"));
    const std::string stamped = AutoSaveFileName("Kurve", ".GRF", true);
    ASSERT_TRUE(EndsWith(stamped, ".GRF"));
    const std::string stem = stamped.substr(0, stamped.size() - 4);
    Write(stem + ".grf", "1");
    EXPECT_EQ(AutoSaveFileName("Kurve", ".GRF", true), stem + " (2).GRF");
}

// The byte writer and the byte reader at their defaults share one file in a run of the program:
// each switch toggle clocks both, the writer writes on the rising edge, the reader reads that byte
// on the falling one.
class DefaultFilesInTheProgram : public test::MainFormTest {};

TEST_F(DefaultFilesInTheProgram, TheByteReaderReadsWhatTheByteWriterWrote) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* sw = Paste<TBTSchalter>(1000, 1000);
    auto* writer = Paste<TBTFileWrite>(1600, 1000);
    auto* reader = Paste<TBTFileRead>(2600, 1000);
    ASSERT_TRUE(sw && writer && reader);
    EXPECT_EQ(writer->FileName, "DATA\\BYTES.TXT");
    EXPECT_EQ(reader->FileName, ProgramFolder + "Data/Bytes.txt");
    auto* lever = dynamic_cast<TSchalter*>(sw->FrontElement);
    ASSERT_NE(lever, nullptr);
    for (TIOBauteil* clocked : std::vector<TIOBauteil*>{writer, reader}) {
        const int clock = clocked == writer ? TBTFileWrite::kInClock : TBTFileRead::kInClock;
        const TBauteilPin& a = *sw->Outputs[0];
        const TBauteilPin& b = *clocked->Inputs[static_cast<std::size_t>(clock)];
        Board().CreateSegment(QPoint(a.StubX, a.StubY), QPoint(b.StubX, b.StubY));
    }
    const auto byteRead = [&] {
        int value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (reader->Outputs[static_cast<std::size_t>(TBTFileRead::DataOutput(bit))]->Value > 2.5L) value |= 1 << bit;
        }
        return value;
    };
    const auto toggle = [&](bool on) {
        QTest::mouseClick(lever, Qt::LeftButton, Qt::NoModifier, lever->rect().center());
        ASSERT_EQ(lever->State(), on);
    };

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    // The writer's data inputs are open (high): it writes 0xFF.
    ASSERT_NO_FATAL_FAILURE(toggle(true));
    const std::string written = ProgramFolder + "Data/BYTES.TXT";
    EXPECT_TRUE(test::SpinUntil([&] { return QFileInfo(PathToQ(written)).size() == 1; }, 30000));
    ASSERT_NO_FATAL_FAILURE(toggle(false));
    EXPECT_TRUE(test::SpinUntil([&] { return byteRead() == 0xFF; }, 30000));
    // Not at the end before the byte was read: "/EOF" high.
    EXPECT_GT(reader->Outputs[static_cast<std::size_t>(TBTFileRead::kOutEof)]->Value, 2.5L);
    StopRunByKey();

    EXPECT_EQ(QFileInfo(PathToQ(written)).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(PathToQ(ProgramFolder + "Data/Bytes.txt")));
}

}  // namespace
}  // namespace nemrix
