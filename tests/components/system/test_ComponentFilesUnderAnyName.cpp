// The files of components and instruments under folders whose names the 8-bit code page of the
// engine's texts cannot hold ("Łódź", "Документы", "数据") and one it can ("a b'c"): each file is
// written and read back under its real name, and a stored name keeps its characters in the
// record. A name that comes from a text pin and holds "?" (a character the code page lost) is
// refused with the component's error: nothing is started, not even the program that a folder
// literally named with "?" holds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstring>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_Korrekturtabelle.h"
#include "components/digital/Bt_ram.h"
#include "components/digital/MemoryCommon.h"
#include "components/system/BT_EXE_PARAM.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "components/system/Bt_sound.h"
#include "components/system/DataFolderFixture.h"
#include "core/stream/IniFile.h"
#include "frontpanel/elements/PictureFile.h"
#include "frontpanel/instruments/TimeSwitch.h"
#include "frontpanel/instruments/ValueTable.h"
#include "platform/FileName.h"
#include "platform/ProgramLauncher.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

constexpr long double kHigh = 5.0L;
constexpr long double kLow = 0.0L;

class ComponentFilesUnderAnyName : public test::DataFolderTest {
protected:
    // The program and project folders below `folder`; the name of the data file is the folder's own.
    void MoveInto(const std::string& folder) {
        ProgramFolder = Path(folder + "/prog/");
        ProjectFolder = Path(folder + "/proj/");
        ASSERT_TRUE(QDir().mkpath(PathToQ(ProgramFolder + "Data")));
        ASSERT_TRUE(QDir().mkpath(PathToQ(ProjectFolder)));
    }
    static void MakeProgram(const std::string& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(PathToQ(path)).absolutePath()));
        Write(path, "#!/bin/sh\n");
        QFile::setPermissions(PathToQ(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    platform::FakeProgramStarter starter_;
    platform::ScopedProgramStarter starterGuard_{starter_};
};

QByteArray Frames(std::initializer_list<float> values) {
    QByteArray out;
    for (float v : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        const uint32_t le = qToLittleEndian(bits);
        out.append(reinterpret_cast<const char*>(&le), 4);
    }
    return out;
}

TEST_F(ComponentFilesUnderAnyName, WrittenAndReadBackUnderTheRealName) {
    for (const char* folder : {"Łódź", "Документы", "数据", "a b'c"}) {
        SCOPED_TRACE(folder);
        MoveInto(folder);
        const std::string stem = folder;
        const bool fits = PathFitsText(stem);

        // Byte writer, then byte reader and line reader, on the same data file.
        const std::string data = DataPath(stem + ".txt");
        {
            CircuitHarness h;
            TTestSource& source = h.Add<TTestSource>(10);  // D0..D7, "|CLK", "/RST"
            TBTFileWrite& writer = h.Add<TBTFileWrite>();
            for (int i = 0; i < 10; ++i) h.Connect(source, i, writer, i);
            source.Set(TBTFileWrite::kInReset, kHigh);
            writer.FileName = data;
            h.Start();
            for (char c : std::string("ab\ncd")) {
                for (int bit = 0; bit < 8; ++bit) source.Set(bit, ((c >> bit) & 1) != 0 ? kHigh : kLow);
                source.Set(TBTFileWrite::kInClock, kHigh);
                h.Step();
                source.Set(TBTFileWrite::kInClock, kLow);
                h.Step();
            }
            h.Stop();
            EXPECT_TRUE(writer.FileError.empty()) << writer.FileError;
            // The record holds the name as its characters (UTF-8), and reads back whole.
            const QByteArray record = test::RecordOf(writer);
            EXPECT_TRUE(record.contains(QByteArray::fromStdString(stem + ".txt")));
            TBTFileWrite reread;
            test::ReadRecord(reread, record);
            EXPECT_EQ(reread.FileName, data);
        }
        EXPECT_EQ(Read(data), QByteArray("ab\ncd"));
        {
            CircuitHarness h;
            TTestSource& source = h.Add<TTestSource>(2);
            TBTFileRead& reader = h.Add<TBTFileRead>();
            h.Connect(source, 0, reader, TBTFileRead::kInClock);
            h.Connect(source, 1, reader, TBTFileRead::kInReset);
            source.Set(1, kHigh);
            reader.FileName = data;
            h.Start();
            std::string bytes;
            for (int i = 0; i < 5; ++i) {
                source.Set(0, kHigh);
                h.Step();
                source.Set(0, kLow);
                h.Step();
                int value = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (CircuitHarness::Out(reader, TBTFileRead::DataOutput(bit)) > 2.5L) value |= 1 << bit;
                }
                bytes += static_cast<char>(value);
            }
            EXPECT_EQ(bytes, "ab\ncd");
        }
        {
            CircuitHarness h;
            TTestSource& source = h.Add<TTestSource>(2);
            TBTFileReadLine& lines = h.Add<TBTFileReadLine>();
            h.Connect(source, 0, lines, TBTFileReadLine::kInIndex);
            h.Connect(source, 1, lines, TBTFileReadLine::kInReset);
            source.Set(1, kHigh);
            lines.FileName = data;
            h.Start();
            EXPECT_EQ(lines.Lines, (std::vector<std::string>{"ab", "cd"}));
        }

        // Sampler: the recording copied out to the sample file, and played back from it.
        const std::string sample = DataPath(stem + ".smp");
        {
            CircuitHarness h;
            TTestSource& source = h.Add<TTestSource>(3);  // "RUN", "P/R", channel 1
            TBTSampler& sampler = h.Add<TBTSampler>();
            sampler.SetChannelCount(1);
            for (int i = 0; i < 3; ++i) h.Connect(source, i, sampler, i);
            sampler.RecordToFile = true;
            sampler.SampleFileName = sample;
            h.Start();
            source.Set(0, kHigh);
            source.Set(1, kHigh);
            source.Set(2, 2.5L);
            h.Step();
            source.Set(0, kLow);
            h.Step();
            EXPECT_TRUE(sampler.CopyOutError.empty()) << sampler.CopyOutError;
            h.Stop();
            EXPECT_EQ(Read(sample), Frames({2.5F}));
            Write(sample, Frames({7.0F}));
            h.Start();
            source.Set(1, kLow);
            source.Set(0, kHigh);
            for (int i = 0; i < 3 && CircuitHarness::Out(sampler, sampler.ChannelOutput(1)) != 7.0L; ++i) {
                clock_.AdvanceMs(100);
                h.Step();
            }
            EXPECT_EQ(CircuitHarness::Out(sampler, sampler.ChannelOutput(1)), 7.0L);
            h.Stop();
            TBTSampler reread;
            test::ReadRecord(reread, test::RecordOf(sampler));
            EXPECT_EQ(reread.SampleFileName, sample);
        }

        // Measurement recorder: its file in the data folder of this program folder, the prefix (an
        // engine text) with its characters whole.
        {
            CircuitHarness h;
            TTestSource& source = h.Add<TTestSource>(3);  // E1, "|Add", "/RST"
            TBTMesswertRecorder& recorder = h.Add<TBTMesswertRecorder>();
            recorder.SetChannelCount(1);
            recorder.FilePrefix = "Messung \xE4";  // "Messung ä" in the code page
            recorder.RecordTime = false;
            for (int i = 0; i < 3; ++i) h.Connect(source, i, recorder, i);
            source.Set(0, 1.5L);
            source.Set(1, kHigh);
            source.Set(2, kHigh);
            h.Start();
            h.Step();
            source.Set(1, kLow);  // the falling "|Add" appends a line
            h.Step();
            h.Stop();
            EXPECT_EQ(recorder.CurrentFile, DataPath("Messung ä.TXT"));
            EXPECT_EQ(Read(DataPath("Messung ä.TXT")), QByteArray(" 0001.50\r\n"));
        }

        // Value table export.
        const std::string table = ProjectFolder + stem + ".TXT";
        WriteTableTextFile(table, {"1\t2", "3\t4"});
        EXPECT_EQ(Read(table), QByteArray::fromStdString(TableTextFileBytes({"1\t2", "3\t4"})));

        // Memory file, and the RAM's stored name.
        const std::string memory = DataPath(stem + ".hex");
        const uint8_t bytes[4] = {0x12, 0xAB, 0x00, 0xFF};
        std::string error;
        ASSERT_TRUE(SaveMemoryFile(memory, bytes, 4, &error)) << error;
        uint8_t loaded[4] = {};
        EXPECT_EQ(LoadMemoryFile(memory, loaded, 4), 4);
        EXPECT_EQ(std::memcmp(loaded, bytes, 4), 0);
        {
            TBTRAM ram;
            ram.FileName = memory;
            TBTRAM reread;
            test::ReadRecord(reread, test::RecordOf(ram));
            EXPECT_EQ(reread.FileName, memory);
        }

        // Correction table import.
        const std::string correction = ProjectFolder + stem + ".csv";
        Write(correction, "0;10\r\n2;30\r\n");
        TKorrekturwerte values;
        values.ImportFile(correction);
        ASSERT_EQ(values.Count(), 2);
        EXPECT_EQ(values.Interpolate(1), 20.0L);

        // Time switch in a settings file of that name.
        const std::string settings = ProjectFolder + stem + ".EST";
        const QDateTime now(QDate(2026, 12, 8), QTime(10, 0));
        {
            TTimeSwitch timer(kDailySwitch);
            TSchaltZeit on;
            on.Hour = 6;
            on.On = true;
            timer.SetTimes({on}, now);
            TIniFile ini(PathToQ(settings), false);
            timer.SaveSettings(ini, "MainModul.DTi1");
            ASSERT_TRUE(ini.UpdateFile());
        }
        EXPECT_TRUE(QFile::exists(PathToQ(settings)));
        {
            TIniFile ini(PathToQ(settings), false);
            TTimeSwitch timer(kDailySwitch);
            ASSERT_TRUE(timer.LoadSettings(ini, "MainModul.DTi1", false, now));
            ASSERT_EQ(timer.Times().size(), 1u);
            EXPECT_EQ(timer.Times()[0].Hour, 6);
        }

        // Picture.
        const std::string picture = ProjectFolder + stem + ".bmp";
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(PathToQ(picture), "BMP"));
        EXPECT_EQ(ReadPictureFile(picture).size(), QSize(3, 2));

        // Sound: its name in a fixed field of the record, as before where the code page holds it.
        {
            TBTSound sound;
            sound.FileName = DataPath(stem + " Kl\u00E4nge.wav");
            const QByteArray record = test::RecordOf(sound);
            // "a b'c Klänge" is stored with the code page's "ä" (0xE4), the others as UTF-8.
            const std::string field = fits ? PathToText(sound.FileName) : sound.FileName;
            EXPECT_TRUE(record.contains(QByteArray::fromStdString(field)));
            TBTSound reread;
            test::ReadRecord(reread, record);
            EXPECT_EQ(reread.FileName, sound.FileName);
        }

        // Program start from text pins: a name the code page holds starts the program under its
        // real name; one that lost characters is refused in words, and the program a folder named
        // with "?" holds (what the lost name would reach) is not started.
        const std::string program = ProgramFolder + "tool.sh";
        MakeProgram(program);
        const std::string lost = PathFromText(PathToText(program));
        if (!fits) MakeProgram(lost);
        starter_.started.clear();
        {
            CircuitHarness h;
            TTestSource& source = h.Add<TTestSource>(6);
            TBTEXEPARAM& exec = h.Add<TBTEXEPARAM>();
            for (int i = 0; i < 6; ++i) h.Connect(source, i, exec, i);
            for (int i = 0; i < 4; ++i) source.SetText(i, "");
            source.SetText(TBTEXEPARAM::kInProgram, PathToText(program));
            h.Start();
            source.Set(TBTEXEPARAM::kInTrigger, kHigh);
            h.Step();
            source.Set(TBTEXEPARAM::kInTrigger, kLow);
            h.Step();
            if (fits) {
                ASSERT_EQ(starter_.started.size(), 1u);
                EXPECT_EQ(PathFromQ(starter_.started[0].program), program);
                EXPECT_TRUE(exec.StartError.empty());
            } else {
                EXPECT_TRUE(starter_.started.empty());
                EXPECT_NE(exec.StartError.find("\"?\""), std::string::npos) << exec.StartError;
            }
        }
    }
}

}  // namespace
}  // namespace nemrix
