// The program start components on a board: one start per falling trigger edge, the window modes
// and show commands, the stored records of every version, the dialog and the hint; and one start
// through the real starter.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "common/CircuitHarness.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_EXE_PARAM.h"
#include "components/system/DataFolderFixture.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "platform/ProgramLauncher.h"
#include "platform/ShellOpen.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Tests drive two program-starting components on a CircuitHarness board, where a TTestSource feeds
// their pins and the result is read from what was launched. In the fixture, scoped guards put in
// recording fakes, so a start only adds an entry to starter_ or opener_ and no process runs. A
// start needs a high level seen in one step and a low one in a later step, so both rigs step the
// board after each change of level. The record tests compare stored bytes with fields written by
// hand, and the dialog test plays the user through a scripted presenter. The last test stands
// outside the fixture and runs a shell script for real.
constexpr long double kHigh = 5.0L;
constexpr long double kLow = 0.0L;

class ProgramStart : public test::DataFolderTest {
protected:
    ProgramStart() {
        program_ = Path("prog/tool.sh");
        Write(program_, "#!/bin/sh\n");
        // setPermissions replaces the whole set, so read and write are named again beside the
        // execute right.
        QFile::setPermissions(QString::fromStdString(program_), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
    }
    std::string program_;
    platform::FakeProgramStarter starter_;
    // Each guard is declared after its fake and so is destroyed before it: the fake outlives the
    // time it is installed.
    platform::ScopedProgramStarter starterGuard_{starter_};
    platform::FakeShellOpener opener_;
    platform::ScopedShellOpener openerGuard_{opener_};
};

struct ExeRig {
    CircuitHarness h;
    // The references are filled from h.Add, so h has to stay the first member; the board must
    // exist before anything is added to it.
    TTestSource& source = h.Add<TTestSource>(1);
    TBTEXE& exe = h.Add<TBTEXE>();
    explicit ExeRig(bool connect = true) {
        if (connect) h.Connect(source, 0, exe, 0);
    }
    // Setting the source alone does nothing to the component; the level is taken in by the steps
    // that follow. More than one step holds the same level.
    void Trigger(long double level, int steps = 1) {
        source.Set(0, level);
        h.Step(steps);
    }
};

TEST_F(ProgramStart, OneStartPerFallingEdge) {
    ExeRig rig;
    rig.exe.File = program_;
    rig.exe.Parameters = "-v \"two words\"";
    rig.h.Start();
    rig.Trigger(kLow, 3);  // low from the run start on: never high yet
    EXPECT_TRUE(starter_.started.empty());
    rig.Trigger(kHigh);
    EXPECT_TRUE(starter_.started.empty());  // rising edges start nothing
    rig.Trigger(kLow, 5);                   // held low: still one start
    ASSERT_EQ(starter_.started.size(), 1u);
    EXPECT_EQ(starter_.started[0].program.toStdString(), program_);
    // Quotes group words and are dropped: -v "two words" becomes two arguments, not three.
    EXPECT_EQ(starter_.started[0].arguments, (QStringList{"-v", "two words"}));
    // WindowMode is left untouched here; 5 is the show command that WindowModesGiveShowCommands
    // expects for mode 0.
    EXPECT_EQ(starter_.started[0].showCommand, 5);
    rig.Trigger(kHigh);
    rig.Trigger(kLow);
    EXPECT_EQ(starter_.started.size(), 2u);
    // The stop clears the last state: a run that starts low starts nothing.
    rig.Trigger(kHigh);
    // Stopped while the trigger is high. Had LastTrigger survived, the first low of the next run
    // would count as a falling edge and give a third start.
    rig.h.Stop();
    EXPECT_FALSE(rig.exe.LastTrigger);
    rig.h.Start();
    rig.Trigger(kLow);
    EXPECT_EQ(starter_.started.size(), 2u);
    EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(ProgramStart, AnUnconnectedTriggerReadsHighAndStartsNothing) {
    ExeRig rig(false);
    rig.exe.File = program_;
    rig.h.Start();
    rig.h.Step(5);
    EXPECT_TRUE(starter_.started.empty());
}

TEST_F(ProgramStart, WindowModesGiveShowCommands) {
    // Each pair is a window mode and the show command expected for it. The -1 on the right is this
    // test's own mark for "no start" and is not compared with a show command; modes outside 0 to 2
    // are tried on both sides.
    const std::pair<int, int> cases[] = {{0, 5}, {1, 6}, {2, 3}, {3, -1}, {7, -1}, {-1, -1}};
    for (const auto& [mode, show] : cases) {
        // The fake lives for the whole test while the rig is new in each pass, so starts of the
        // pass before would spoil the count of one.
        starter_.started.clear();
        ExeRig rig;
        rig.exe.File = program_;
        rig.exe.WindowMode = mode;
        rig.h.Start();
        rig.Trigger(kHigh);
        rig.Trigger(kLow);
        if (show < 0) {
            EXPECT_TRUE(starter_.started.empty()) << mode;  // no such mode: nothing starts
        } else {
            // ASSERT rather than EXPECT, because the next line indexes the first entry.
            ASSERT_EQ(starter_.started.size(), 1u) << mode;
            EXPECT_EQ(starter_.started[0].showCommand, show) << mode;
        }
    }
}

TEST_F(ProgramStart, DocumentsOpenAndActionsChoose) {
    const std::string document = Path("proj/report.txt");
    Write(document, "text");
    ExeRig rig;
    rig.exe.File = document;
    rig.h.Start();
    rig.Trigger(kHigh);
    rig.Trigger(kLow);
    ASSERT_EQ(opener_.opened.size(), 1u);
    EXPECT_EQ(opener_.opened[0], QUrl::fromLocalFile(QString::fromStdString(document)));
    // Changed while the board runs: the action is looked up at the falling edge, so the next
    // trigger already uses it.
    rig.exe.Action = "PRINT";
    rig.Trigger(kHigh);
    rig.Trigger(kLow);
    ASSERT_EQ(starter_.started.size(), 1u);
    // Printing goes through the program starter with lp, not through the opener.
    EXPECT_EQ(starter_.started[0].program, "lp");
    rig.exe.Action = "EXPLORE";  // a document cannot be explored
    rig.Trigger(kHigh);
    rig.Trigger(kLow);
    // One document opened and one print job make 2; EXPLORE has added to neither list.
    EXPECT_EQ(starter_.started.size() + opener_.opened.size(), 2u);
}

struct ParamRig {
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>(6);
    TBTEXEPARAM& exec = h.Add<TBTEXEPARAM>();
    ParamRig() {
        // Source output i feeds input i, so the tests can use the component's kIn constants as
        // source indexes too.
        for (int i = 0; i < 6; ++i) h.Connect(source, i, exec, i);
        // The first four inputs carry texts and start out empty; the last two, show command and
        // trigger, carry numbers.
        for (int i = 0; i < 4; ++i) source.SetText(i, "");
    }
    void Fire() {
        // Both steps are needed: with high and low set before a single step, the board would see
        // only the low and there would be no edge.
        source.Set(TBTEXEPARAM::kInTrigger, kHigh);
        h.Step();
        source.Set(TBTEXEPARAM::kInTrigger, kLow);
        h.Step();
    }
};

TEST_F(ProgramStart, ShellExecuteTakesEverythingFromItsInputs) {
    ParamRig rig;
    const std::string work = Path("proj");
    rig.source.SetText(TBTEXEPARAM::kInProgram, program_);
    rig.source.SetText(TBTEXEPARAM::kInParameters, "a \"b c\" $HOME;rm x");
    rig.source.SetText(TBTEXEPARAM::kInFolder, work);
    rig.source.SetText(TBTEXEPARAM::kInAction, "open");
    rig.h.Start();
    // The show input is rounded to a whole number, halves to the even side: 2.5 gives 2, 3.5 gives
    // 4, -0.5 gives 0. 1e30 fits no int and gives 0.
    const std::pair<long double, int> shows[] = {{2.5L, 2}, {3.5L, 4}, {-0.5L, 0}, {6.4L, 6}, {1e30L, 0}};
    for (const auto& [value, show] : shows) {
        rig.source.Set(TBTEXEPARAM::kInShow, value);
        rig.Fire();
        // Guards the back() below, which is undefined on an empty list.
        ASSERT_FALSE(starter_.started.empty());
        EXPECT_EQ(starter_.started.back().showCommand, show) << static_cast<double>(value);
    }
    ASSERT_EQ(starter_.started.size(), 5u);
    // The text is split at spaces outside quotes and no shell reads it: $HOME stays unexpanded,
    // and ";rm" is just part of an argument.
    EXPECT_EQ(starter_.started[0].arguments, (QStringList{"a", "b c", "$HOME;rm", "x"}));
    EXPECT_EQ(starter_.started[0].workingFolder.toStdString(), work);
    // A working folder that does not exist starts nothing.
    rig.source.SetText(TBTEXEPARAM::kInFolder, Path("nowhere"));
    rig.Fire();
    EXPECT_EQ(starter_.started.size(), 5u);
    // A relative program name counts from the working folder.
    rig.source.SetText(TBTEXEPARAM::kInFolder, Path("prog"));
    rig.source.SetText(TBTEXEPARAM::kInProgram, "tool.sh");
    rig.Fire();
    ASSERT_EQ(starter_.started.size(), 6u);
    EXPECT_EQ(starter_.started.back().program.toStdString(), program_);
}

// The stored record of a TBTEXE of the given record version: the base record, the file text and
// what follows it.
QByteArray ExeRecord(int recordVersion, const std::function<void(TWriter&)>& fields) {
    auto exe = NewObject<TBTEXE>();
    // The version is set before the base record is taken, so that the bytes carry it and a later
    // read picks the matching layout.
    exe->RecordVersion = recordVersion;
    QByteArray bytes = test::RecordOf(*exe, true);
    QBuffer buffer(&bytes);
    // Append starts writing behind the base record; from position 0 the fields would overwrite it.
    buffer.open(QIODevice::Append);
    TWriter writer(&buffer);
    fields(writer);
    return bytes;
}

TEST_F(ProgramStart, RecordsOfEveryVersion) {
    // The current record round-trips.
    auto exe = NewObject<TBTEXE>();
    EXPECT_EQ(exe->RecordVersion, 6);
    exe->File = program_;
    exe->Parameters = "-x";
    exe->WindowMode = 1;
    exe->Action = "PRINT";
    const QByteArray record = test::RecordOf(*exe);
    // The expected bytes are built by hand, which pins the field order: file, parameters, window
    // mode, action. Swapped fields would still round-trip but fail here.
    EXPECT_EQ(record, ExeRecord(6, [&](TWriter& w) {
                  w.WriteString(program_);
                  w.WriteString("-x");
                  w.WriteInteger(1);
                  w.WriteString("PRINT");
              }));
    auto reread = NewObject<TBTEXE>();
    test::ReadRecord(*reread, record);
    EXPECT_EQ(reread->File, program_);
    EXPECT_EQ(reread->Parameters, "-x");
    EXPECT_EQ(reread->WindowMode, 1);
    EXPECT_EQ(reread->Action, "PRINT");
    EXPECT_EQ(reread->RecordVersion, 6);

    struct Case {
        int version;
        std::function<void(TWriter&)> fields;
        std::string file, parameters, action;
        int mode;
    };
    const std::string dataTool = DataPath("run me.exe");
    // Old texts are cut at the closing quote: "C:\Tools\run me.exe" -v x gives run me.exe in the
    // data folder and the parameters -v x. A lone quote gives an empty file, "x" gives no
    // parameters, and 300 letters of parameters are cut to 255. The bare tool.sh comes out as the
    // full path of the fixture's program.
    const Case cases[] = {
        // Below 5: a quoted program and its parameters in the file text, maximised.
        {4, [](TWriter& w) { w.WriteString("\"C:\\Tools\\run me.exe\" -v x"); }, dataTool, "-v x", "", 2},
        {0, [&](TWriter& w) { w.WriteString(program_); }, program_, "", "", 2},
        {4, [](TWriter& w) { w.WriteString("\""); }, "", "", "", 2},
        {4, [](TWriter& w) { w.WriteString("\"x\""); }, DataPath("x"), "", "", 2},
        {4, [](TWriter& w) { w.WriteString("\"tool.sh\" " + std::string(300, 'p')); }, program_, std::string(255, 'p'), "", 2},
        // 5: parameters and window mode, no action.
        {5, [&](TWriter& w) {
             w.WriteString(program_);
             w.WriteString("-y");
             w.WriteInteger(0);
         },
         program_, "-y", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto component = NewObject<TBTEXE>();
        // Set beforehand to show that reading clears it: these records hold no action, and a
        // leftover OPEN would fail the comparison below.
        component->Action = "OPEN";
        test::ReadRecord(*component, ExeRecord(c.version, c.fields));
        EXPECT_EQ(component->File, c.file);
        EXPECT_EQ(component->Parameters, c.parameters);
        EXPECT_EQ(component->Action, c.action);
        EXPECT_EQ(component->WindowMode, c.mode);
        // Reading lifts the object to the current version, whichever version the record had.
        EXPECT_EQ(component->RecordVersion, 6);
    }
    // "ShellExecute" stores nothing of its own.
    auto exec = NewObject<TBTEXEPARAM>();
    // The full record equals the base record alone, so nothing follows the base part.
    EXPECT_EQ(test::RecordOf(*exec), test::RecordOf(*exec, true));
}

TEST_F(ProgramStart, TextsDialogAndHint) {
    auto exe = NewObject<TBTEXE>();
    auto exec = NewObject<TBTEXEPARAM>();
    EXPECT_EQ(exe->TypeTag, "EXE");
    EXPECT_EQ(exec->TypeTag, "EXEC");
    EXPECT_EQ(exe->HelpContext, 18555);
    EXPECT_EQ(exec->HelpContext, 18555);
    EXPECT_TRUE(exe->HasDialog);
    EXPECT_FALSE(exec->HasDialog);
    std::vector<std::string> labels;
    for (const auto& pin : exec->Inputs) labels.push_back(pin->PinLabel);
    EXPECT_EQ(labels, (std::vector<std::string>{"$PRG", "$PAR", "$DIR", "$ACT", "WS", "|E"}));
    EXPECT_EQ(exe->Inputs.at(0)->PinLabel, "|E");
    EXPECT_TRUE(exe->Outputs.empty());
    // The literal is split after \xE9 because a hex escape takes in all hex digits that follow,
    // and the c of "cuter" is one.
    const char* names[] = {"Programm starten", "Execute", "Ex\xE9" "cuter"};
    for (int lang = 0; lang < 3; ++lang) {
        // The language is put back at the end of each pass, so the hint checks after the loop
        // expect the German name.
        test::ScopedLanguage language(lang);
        EXPECT_EQ(exe->GetTypeName(), names[lang]);
        EXPECT_EQ(exec->GetTypeName(), "ShellExecute");
    }
    EXPECT_TRUE(EndsWith(exe->GetHintText(), "Programm starten"));
    exe->File = "C:\\Tools\\tool.exe";
    // Only the file name joins the hint, without its folders, after a carriage return.
    EXPECT_TRUE(EndsWith(exe->GetHintText(), "Programm starten\rtool.exe"));

    test::TScriptedPresenter presenter;
    exe->WindowMode = 1;
    // Runs while EditProperties has the dialog open and stands in for the user. A failed ASSERT
    // leaves only this lambda, not the test.
    presenter.Edit = [](TPropDialog& dialog) {
        auto* window = test::TScriptedPresenter::Row<TComboProp>(dialog, "Fenster");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ComboEditor().Items(), (std::vector<std::string>{"Maximiert", "Normal", "Minimiert"}));
        // The position in the list is not the WindowMode: mode 1 shows as item 2, and picking item
        // 0 stores mode 2.
        EXPECT_EQ(window->ComboEditor().ItemIndex(), 2);  // minimised
        window->ComboEditor().UserSelect(0);
        auto* action = test::TScriptedPresenter::Row<TEditComboProp>(dialog, "Aktion");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->EditComboEditor().Items(), (std::vector<std::string>{"OPEN", "PRINT", "EXPLORE"}));
        action->EditComboEditor().SetText("EXPLORE");
        auto* file = test::TScriptedPresenter::Row<TFileProp>(dialog, "Datei [*.*]");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->FileEditor().Filter(), "Datei (*.*)|*.*");
        file->FileEditor().SetText("/opt/x");
        test::TScriptedPresenter::Row<TFileProp>(dialog, "Parameter")->FileEditor().SetText("-q");
    };
    ASSERT_EQ(exe->EditProperties(), 1);
    EXPECT_EQ(presenter.HelpContext, 18555);
    EXPECT_EQ(presenter.RowCaptions, (std::vector<std::string>{"Datei [*.*]", "Parameter", "Fenster", "Aktion",
                                                               "Optionen", "Name", "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(exe->WindowMode, 2);
    EXPECT_EQ(exe->Action, "EXPLORE");
    EXPECT_EQ(exe->File, "/opt/x");
    EXPECT_EQ(exe->Parameters, "-q");
    // Cancel keeps everything.
    presenter.Edit = [](TPropDialog& dialog) {
        test::TScriptedPresenter::Row<TComboProp>(dialog, "Fenster")->ComboEditor().UserSelect(1);
    };
    // With the result 2 the dialog counts as cancelled, so the item picked above must not reach
    // WindowMode.
    presenter.Result = 2;
    exe->EditProperties();
    EXPECT_EQ(exe->WindowMode, 2);
}

// The real starter: the started program writes its working folder and arguments into a marker.
TEST(ProgramStartSystem, ShellExecuteStartsWithItsInputsArgumentsAndFolder) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("marker.txt");
    const QString script = dir.filePath("args.sh");
    {
        // The inner scope closes the file before the script is started: its text is then written
        // out, and no handle holds it open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The output goes to a .tmp file that is renamed at the end, so once the marker exists it
        // is complete. Printing one argument per line shows where each begins and ends.
        f.write(("#!/bin/sh\n{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + marker +
                 ".tmp'\nmv '" + marker + ".tmp' '" + marker + "'\n")
                    .toLocal8Bit());
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The space in the folder name checks that the folder is passed on whole.
    const QString work = dir.filePath("work dir");
    QDir().mkpath(work);
    ParamRig rig;
    rig.source.SetText(TBTEXEPARAM::kInProgram, script.toStdString());
    rig.source.SetText(TBTEXEPARAM::kInParameters, "a \"b c\" $HOME;rm x");
    rig.source.SetText(TBTEXEPARAM::kInFolder, work.toStdString());
    rig.h.Start();
    rig.Fire();
    // The script runs on its own after Fire returns, so the marker is polled for up to ten
    // seconds; if it does not appear, the open below fails the test.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && waited.elapsed() < 10000) QThread::msleep(10);
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // pwd -P prints the path with links resolved, hence the canonical path here; a temporary
    // folder reached through a link would otherwise differ.
    EXPECT_EQ(QString::fromLocal8Bit(file.readAll()), QFileInfo(work).canonicalFilePath() + "\na\nb c\n$HOME;rm\nx\n");
}

}  // namespace
}  // namespace nemrix
