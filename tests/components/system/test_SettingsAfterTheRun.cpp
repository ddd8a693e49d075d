// The windows of a run and the run's end. A component's dialog opened in the configuration window
// during a run (F9, the panel's "Anwendung" button, a double click on the entry) is still open
// when the circuit's simulation stop ends the run; the user then changes a setting and confirms it
// with OK. The setting is stored, and nothing of a run is done for it: no file is made, read or
// loaded, no device opened, no library started, no output written, no timer started, no driver
// started again. Every class that applies a setting changed during a run is walked, a driver
// beside them. And a user library whose dialog is confirmed untouched, in a run or at design time,
// stays loaded with what it holds: its count goes on, its record stays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "components/analog/BT_AD_Wandler.h"
#include "components/analog/BT_DA_Wandler.h"
#include "components/analog/BT_Festwert.h"
#include "components/analog/BT_SimStop.h"
#include "components/digital/BT_Bustreiber.h"
#include "components/digital/BT_Power_On_Reset.h"
#include "components/digital/BT_Str_Konstante.h"
#include "components/digital/Bt_ram.h"
#include "components/digital/Bt_rom.h"
#include "components/digital/ui/DigitalDialogs.h"
#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/Bt_sound.h"
#include "core/model/RunSettingsChange.h"
#include "core/run/RunWindow.h"
#include "core/stream/Codepage.h"
#include "core/text/formats.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/RunWindowTest.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "platform/Clock.h"
#include "platform/FileName.h"
#include "platform/LibraryApproval.h"
#include "platform/Sound.h"
#include "platform/WaveInput.h"
#include "uikit/ui/KitFileOpenEdit.h"

namespace nemrix {
namespace {

using test::SpinUntil;
using TAct = test::TDialogStep;

// The sounds played, by name.
class TRecordingPlayer : public platform::SoundPlayer {
public:
    void PlayFile(const QString& fileName) override { Played.push_back(fileName); }
    void StopPlayback() override {}
    std::vector<QString> Played;
};

// A copy of the counting user library (CountingLib.c) under the name, approved.
std::string CountingLibrary(const QTemporaryDir& folder, const char* name) {
    const QString target = folder.filePath(QLatin1String(name));
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QStringLiteral(NEMRIX_USERLIB_DIR "libUserCounting.so"), target));
    EXPECT_TRUE(platform::LibraryApprovals().Approve(PathFromQ(target)));
    return PathFromQ(target);
}

// The text typed into the row with that caption (clicked into, its text selected with Ctrl+A), OK.
TAct TypeIntoRow(QWidget* modal, const QString& caption, const QString& text) {
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return TAct::NotMine;
    for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text() != caption || row->Controls().empty()) continue;
        QWidget* control = row->Controls().front();
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        QWidget* typing = QApplication::focusWidget();
        EXPECT_TRUE(typing == control || (typing != nullptr && control->isAncestorOf(typing)));
        if (typing == nullptr) return TAct::NotMine;
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, text);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return TAct::Confirmed;
    }
    ADD_FAILURE() << "no row " << caption.toStdString();
    return TAct::NotMine;
}

// The row's next choice (a list moved on by a key, a check box clicked), OK.
TAct NextInRow(QWidget* modal, const QString& caption) {
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return TAct::NotMine;
    for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text() != caption || row->Controls().empty()) continue;
        QWidget* control = row->Controls().front();
        auto* check = qobject_cast<QCheckBox*>(control);
        if (check == nullptr) check = control->findChild<QCheckBox*>();
        if (check != nullptr) {
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        } else {
            control->setFocus(Qt::MouseFocusReason);
            QWidget* typing = QApplication::focusWidget();
            EXPECT_TRUE(typing == control || (typing != nullptr && control->isAncestorOf(typing)));
            if (typing == nullptr) return TAct::NotMine;
            QTest::keyClick(typing, Qt::Key_Down);
        }
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return TAct::Confirmed;
    }
    ADD_FAILURE() << "no row " << caption.toStdString();
    return TAct::NotMine;
}

// The OK of a dialog of its own (a memory's editor, a user library's dialog), clicked once the
// click that led there has returned.
TAct ClickOk(QPushButton* ok) {
    if (ok == nullptr) return TAct::NotMine;
    QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
    return TAct::Confirmed;
}

class SettingsAfterTheRun : public test::RunWindowTest {
protected:
    void SetUp() override {
        test::RunWindowTest::SetUp();
        clock_ = std::make_unique<platform::ScopedClock>(fake);
        platform::SetLibraryApprovals(platform::LibraryApproval(std::string()));
    }
    void TearDown() override {
        test::RunWindowTest::TearDown();
        platform::SetLibraryApprovals(platform::LibraryApproval(std::string()));
        clock_.reset();
    }

    void Wire(const TBauteilPin& output, const TBauteilPin& input) {
        Board().CreateSegment(QPoint(output.StubX, output.StubY), QPoint(input.StubX, input.StubY));
    }

    // The run has taken at least n more steps.
    bool StepsPass(int n) {
        const int64_t from = Board().StepCounter;
        return SpinUntil([&] { return Board().StepCounter >= from + n; }, 30000);
    }

    // The panel's "Anwendung" button, a double click on the one entry, `act` in its dialog, the
    // window closed with its button.
    void InEntryDialog(const std::function<TAct(QWidget* modal)>& act) {
        auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
        ASSERT_NE(button, nullptr);
        ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(act, [&] { ClickInPanel(*button); }));
    }

    platform::FakeClock fake;

private:
    std::unique_ptr<platform::ScopedClock> clock_;
};

// The OK of a user library's dialog.
QPushButton* UserLibraryOk(QWidget* modal) {
    if (modal->objectName() != QLatin1String("DLLDlg")) return nullptr;
    return modal->findChild<QPushButton*>(QStringLiteral("OKBtn"));
}

TEST_F(SettingsAfterTheRun, ASettingConfirmedAfterTheRunEndedIsStoredAndDoesNothingOfTheRun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    Panel()->Options.InternalBtn = true;
    const QString data = FromCp1252(DataWriteFolder());
    ASSERT_TRUE(QDir().mkpath(data));
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(data + QLatin1String(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write("alt.txt", "a\r\nb\r\n"));
    ASSERT_TRUE(write("neu.txt", "x\r\ny\r\n"));
    ASSERT_TRUE(write("speicher.txt", "11\r\n22\r\n"));
    ASSERT_TRUE(write("anderer.txt", "44\r\n55\r\n"));
    const std::string folder = ToCp1252(data);
    const auto files = [&] { return QDir(data).entryList(QDir::Files, QDir::Name); };

    TRecordingPlayer player;
    platform::SetSoundPlayer(&player);
    platform::FakeWaveInputSystem sound;
    sound.Names = {QStringLiteral("Mikrofon"), QStringLiteral("Line-In")};
    QTemporaryDir libraries;
    const std::string library = CountingLibrary(libraries, "libZaehler.so");
    const std::string otherLibrary = CountingLibrary(libraries, "libAnderer.so");
    const TScopeExit restore([] { platform::SetSoundPlayer(nullptr); });

    // The file dialog a user library's dialog opens, answered with the other library as soon as it
    // shows (the user's choice of the file and the dialog's own accept, as its button calls it).
    QTimer fileAnswer;
    fileAnswer.setInterval(10);
    int filesChosen = 0;
    QObject::connect(&fileAnswer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        fileAnswer.stop();
        ++filesChosen;
        dialog->selectFile(PathToQ(otherLibrary));
        static_cast<QDialog*>(dialog)->accept();
    });

    struct TCase {
        const char* name;
        std::function<TIOBauteil*()> place;
        // Its change, made once the run has ended.
        std::function<TAct(QWidget* modal)> change;
        // Takes what it holds as the run ended; after the OK: the setting is stored, and nothing
        // was done.
        std::function<void()> atTheEnd;
        std::function<bool()> stored;
        std::function<std::string()> nothingDone;
    };
    TIOBauteil* component = nullptr;
    std::vector<long double> values;  // the outputs as the run ended
    std::vector<std::string> texts;
    QStringList filesAtTheEnd;
    std::size_t callsAtTheEnd = 0;
    int libraryStep = 0;
    const auto keepOutputs = [&] {
        values.clear();
        texts.clear();
        for (const auto& pin : component->Outputs) {
            values.push_back(pin->Value);
            texts.emplace_back(pin->GetText());
        }
    };
    // Every output that stayed holds what the run left, a new one nothing.
    const auto outputsKept = [&]() -> std::string {
        for (std::size_t i = 0; i < component->Outputs.size(); ++i) {
            const TBauteilPin& pin = *component->Outputs[i];
            const long double value = i < values.size() ? values[i] : 0.0L;
            const std::string text = i < texts.size() ? texts[i] : std::string(pin.GetText());
            if (pin.Value != value || pin.GetText() != text) {
                return "output " + std::to_string(i) + " holds " + std::to_string(static_cast<double>(pin.Value)) +
                       " \"" + std::string(pin.GetText()) + "\"";
            }
        }
        return {};
    };
    const auto nothing = [] {};
    long double step = 0.0L;  // a converter's value of one code as the run ended
    const auto keepConverter = [&] {
        keepOutputs();
        step = dynamic_cast<const TConverterBT&>(*component).Step;
    };
    const auto converterKept = [&]() -> std::string {
        const long double now = dynamic_cast<const TConverterBT&>(*component).Step;
        if (now != step) return "its step became " + std::to_string(static_cast<double>(now));
        return outputsKept();
    };
    const TCase cases[] = {
        {"fixed value 10 to 7",
         [&]() -> TIOBauteil* {
             auto* value = Paste<TBTFest>(3000, 3000);
             value->Value = 10.0L;
             return value;
         },
         [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Wert"), QStringLiteral("7")); }, keepOutputs,
         [&] { return static_cast<TBTFest*>(component)->Value == 7.0L; }, outputsKept},
        {"text constant a to b",
         [&]() -> TIOBauteil* {
             auto* text = Paste<TBT_Str_Fest>(3000, 3000);
             text->Text = "a";
             return text;
         },
         [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("String"), QStringLiteral("b")); }, keepOutputs,
         [&] { return static_cast<TBT_Str_Fest*>(component)->Text == "b"; }, outputsKept},
        {"bus driver given another number of lines",
         [&]() -> TIOBauteil* { return Paste<TBTBustreiber>(3000, 3000); },
         [](QWidget* modal) { return NextInRow(modal, QStringLiteral("Kan\u00E4le")); }, keepOutputs,
         [&] { return component->Outputs.size() != values.size(); }, outputsKept},
        {"DA converter's range",
         [&]() -> TIOBauteil* {
             auto* converter = Paste<TBTDAC>(3000, 3000);
             converter->Minimum = 0.0L;
             converter->Maximum = 5.0L;
             return converter;
         },
         [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Bereich [min/max]"), QStringLiteral("1")); },
         keepConverter, [&] { return static_cast<TBTDAC*>(component)->Minimum == 1.0L; }, converterKept},
        {"AD converter's range",
         [&]() -> TIOBauteil* {
             auto* converter = Paste<TBTADC>(3000, 3000);
             converter->Minimum = 0.0L;
             converter->Maximum = 5.0L;
             return converter;
         },
         [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Bereich [min/max]"), QStringLiteral("1")); },
         keepConverter, [&] { return static_cast<TBTADC*>(component)->Minimum == 1.0L; }, converterKept},
        {"sound given another file",
         [&]() -> TIOBauteil* {
             auto* sound = Paste<TBTSound>(3000, 3000);
             sound->FileName = folder + "alt.wav";
             return sound;
         },
         [&](QWidget* modal) {
             return TypeIntoRow(modal, QStringLiteral("Datei [*.wav]"), data + QStringLiteral("neu.wav"));
         },
         [&] { player.Played.clear(); },
         [&] { return static_cast<TBTSound*>(component)->FileName == folder + "neu.wav"; },
         [&]() -> std::string {
             const auto& sound = static_cast<const TBTSound&>(*component);
             if (sound.PlayName != folder + "alt.wav") return "it names " + sound.PlayName + " to play";
             return player.Played.empty() ? std::string() : "it played";
         }},
        {"line reader given another file",
         [&]() -> TIOBauteil* {
             auto* lines = Paste<TBTFileReadLine>(3000, 3000);
             lines->FileName = folder + "alt.txt";
             return lines;
         },
         [&](QWidget* modal) {
             return TypeIntoRow(modal, QStringLiteral("Datei [*.*]"), data + QStringLiteral("neu.txt"));
         },
         keepOutputs, [&] { return static_cast<TBTFileReadLine*>(component)->FileName == folder + "neu.txt"; },
         [&]() -> std::string {
             if (static_cast<const TBTFileReadLine&>(*component).Lines != std::vector<std::string>{"a", "b"}) {
                 return "it read the new file";
             }
             return outputsKept();
         }},
        {"ROM with its file read at the start given another file",
         [&]() -> TIOBauteil* {
             auto* rom = Paste<TBTROM>(3000, 3000);
             rom->AutoLoad = true;
             rom->FileName = "speicher.txt";
             return rom;
         },
         [](QWidget* modal) {
             auto* editor = qobject_cast<THexEditorForm*>(modal);
             if (editor == nullptr) return TAct::NotMine;
             QWidget* file = editor->FileEdit();
             QTest::mouseClick(file, Qt::LeftButton, {}, QPoint(4, file->height() / 2));
             QWidget* typing = QApplication::focusWidget();
             if (typing == nullptr) return TAct::NotMine;
             QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(typing, QStringLiteral("anderer.txt"));
             return ClickOk(editor->findChild<QPushButton*>(QStringLiteral("Button1")));
         },
         nothing, [&] { return static_cast<TBTROM*>(component)->FileName == "anderer.txt"; },
         [&]() -> std::string {
             const auto& rom = static_cast<const TBTROM&>(*component);
             if (rom.Content[0] != 0x11 || rom.Content[1] != 0x22) return "it read the new file";
             return {};
         }},
        {"RAM with its file read at the start given another file",
         [&]() -> TIOBauteil* {
             auto* ram = Paste<TBTRAM>(3000, 3000);
             ram->AutoLoad = true;
             ram->FileName = "speicher.txt";
             return ram;
         },
         [](QWidget* modal) {
             auto* editor = qobject_cast<THexEditorForm*>(modal);
             if (editor == nullptr) return TAct::NotMine;
             QWidget* file = editor->FileEdit();
             QTest::mouseClick(file, Qt::LeftButton, {}, QPoint(4, file->height() / 2));
             QWidget* typing = QApplication::focusWidget();
             if (typing == nullptr) return TAct::NotMine;
             QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(typing, QStringLiteral("anderer.txt"));
             return ClickOk(editor->findChild<QPushButton*>(QStringLiteral("Button1")));
         },
         nothing, [&] { return static_cast<TBTRAM*>(component)->FileName == "anderer.txt"; },
         [&]() -> std::string {
             const auto& ram = static_cast<const TBTRAM&>(*component);
             if (ram.Content[0] != 0x11 || ram.Content[1] != 0x22) return "it read the new file";
             return {};
         }},
        {"data recorder given another file prefix",
         [&]() -> TIOBauteil* {
             auto* recorder = Paste<TBTMesswertRecorder>(3000, 3000);
             recorder->FilePrefix = "LAUF";
             recorder->Overwrite = false;
             return recorder;
         },
         [](QWidget* modal) {
             return TypeIntoRow(modal, QStringLiteral("Dateipr\u00E4" "fix"), QStringLiteral("NEU"));
         },
         [&] { filesAtTheEnd = files(); },
         [&] { return static_cast<TBTMesswertRecorder*>(component)->FilePrefix == "NEU"; },
         [&]() -> std::string {
             if (files() != filesAtTheEnd) return "the files became " + files().join(QLatin1Char(' ')).toStdString();
             return {};
         }},
        {"audio input given another device",
         [&]() -> TIOBauteil* {
             auto* input = Paste<TBTAudioTrigger>(3000, 3000);
             input->InputSelection = 0;
             return input;
         },
         [](QWidget* modal) { return NextInRow(modal, QStringLiteral("Eingang")); },
         [&] { callsAtTheEnd = sound.Calls.size(); },
         [&] { return static_cast<TBTAudioTrigger*>(component)->InputSelection == 1; },
         [&]() -> std::string {
             std::string calls;
             for (std::size_t i = callsAtTheEnd; i < sound.Calls.size(); ++i) calls += sound.Calls[i] + "; ";
             return calls;
         }},
        {"Y(t) recorder given playback",
         [&]() -> TIOBauteil* {
             auto* recorder = Paste<TBTGraf>(3000, 3000);
             recorder->SetAllowPlayback(false);
             return recorder;
         },
         [](QWidget* modal) { return NextInRow(modal, QStringLiteral("Wiedergabe")); },
         keepOutputs, [&] { return static_cast<TBTGraf*>(component)->AllowPlayback; },
         [&]() -> std::string {
             for (QWidget* play : Panel()->findChildren<QWidget*>(QStringLiteral("SB_Play"))) {
                 if (!play->isHidden()) return "its play button shows";
             }
             auto& recorder = static_cast<TBTGraf&>(*component);
             if (recorder.Recording) return "it records";
             return outputsKept();
         }},
        {"user library given another file",
         [&]() -> TIOBauteil* {
             auto* user = Paste<TBTDLL>(3000, 3000);
             user->LoadDLL(library);
             libraryStep = 0;
             return user;
         },
         [&](QWidget* modal) {
             // "DLL importieren...", the other file chosen in the file dialog, OK.
             if (libraryStep == 0) {
                 auto* choose = modal->findChild<QPushButton*>(QStringLiteral("Button1"));
                 if (UserLibraryOk(modal) == nullptr || choose == nullptr) return TAct::NotMine;
                 libraryStep = 1;
                 fileAnswer.start();
                 QTimer::singleShot(0, choose, [choose] { QTest::mouseClick(choose, Qt::LeftButton); });
                 return TAct::Wait;
             }
             if (filesChosen == 0 || UserLibraryOk(modal) == nullptr) return TAct::Wait;
             return ClickOk(UserLibraryOk(modal));
         },
         keepOutputs,
         [&] {
             auto& user = static_cast<TBTDLL&>(*component);
             return user.DllPath == otherLibrary && user.LoadedFile() == otherLibrary;
         },
         // The library loaded anew counts from 0: a start would have shown 1 start.
         [&]() -> std::string {
             for (const auto& pin : component->Outputs) {
                 if (pin->Value != 0.0L) return "an output holds " + std::to_string(static_cast<double>(pin->Value));
             }
             return component->Outputs.size() == 2 ? std::string() : "it has no library's outputs";
         }},
    };

    // Every class that applies a setting changed during a run has its case.
    std::set<std::string> walked;
    std::set<std::string> withHook;
    for (const std::string& name : test::PlaceableClasses()) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        if (dynamic_cast<TRunSettingsChange*>(object.get()) != nullptr) withHook.insert(name);
    }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedErrorReports errors;
        const std::size_t objects = Board().Objects.size();
        // The circuit's simulation stop at the reset's falling edge, which the clock brings.
        auto* reset = Paste<TBTPowerOnReset>(1000, 1000);
        auto* stop = Paste<TBTStop>(1000, 3000);
        ASSERT_NE(reset, nullptr);
        ASSERT_NE(stop, nullptr);
        reset->RuntimeAdjustable = false;
        Wire(*reset->Outputs[0], *stop->Inputs[0]);
        component = c.place();
        ASSERT_NE(component, nullptr);
        walked.insert(component->ClassType().Name());
        component->RuntimeAdjustable = true;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return reset->Started; }, 30000));
        ASSERT_TRUE(StepsPass(3));
        const int restarts = form->RestartsByRunWindows();

        bool stopping = false;
        bool ended = false;
        ASSERT_NO_FATAL_FAILURE(InEntryDialog([&](QWidget* modal) {
            if (!stopping) {
                stopping = true;
                fake.AdvanceMs(20);
                return TAct::Wait;
            }
            if (!ended) {
                if (form->Run().Running()) return TAct::Wait;
                ended = true;
                c.atTheEnd();
            }
            return c.change(modal);
        }));
        EXPECT_TRUE(ended);
        EXPECT_FALSE(form->Run().Running());
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(c.nothingDone(), "");
        EXPECT_EQ(form->RestartsByRunWindows(), restarts);
        EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
        while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
    }
    for (const std::string& name : withHook) EXPECT_EQ(walked.count(name), 1U) << name << " is not walked";
    Panel()->Options.InternalBtn = false;
}

// A user library counting its steps in a run: its dialog confirmed untouched ("Anwendung", a
// double click on its entry, OK) leaves it loaded, the count goes on and it does not start again;
// a second start shows only where a library is loaded anew. At design time a double click on it
// and an untouched OK leave its record as it was, with a stored user value its load would set
// back and an inverted pin.
TEST_F(SettingsAfterTheRun, AUserLibraryConfirmedUntouchedKeepsCounting) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    Panel()->Options.InternalBtn = true;
    QTemporaryDir libraries;
    const std::string path = CountingLibrary(libraries, "libZaehler.so");
    auto* user = Paste<TBTDLL>(3000, 3000);
    ASSERT_NE(user, nullptr);
    user->LoadDLL(path);
    ASSERT_EQ(user->Outputs.size(), 2U);
    user->RuntimeAdjustable = true;
    // DLL output 0 (the steps) is the upper pin, the last of the list; output 1 (the starts) the first.
    const auto steps = [&] { return user->Outputs[1]->Value; };
    const auto starts = [&] { return user->Outputs[0]->Value; };

    // At design time: a double click on its body, OK as it came up.
    TBTDLL::SetExtValue(user->ExtUser, 1, 7.0L);
    // Its instance number in user value 100, as every dialog and run writes it.
    TBTDLL::SetExtValue(user->ExtUser, TBTDLL::kInstanceValue, user->Number);
    user->Outputs[1]->Inverted = true;
    const QByteArray record = TRunWindow::Record(*user);
    {
        bool confirmed = false;
        handler = [&](QWidget* modal) {
            if (QPushButton* ok = UserLibraryOk(modal); ok != nullptr && !confirmed && test::Ready(modal)) {
                confirmed = true;
                ClickOk(ok);
            } else if (!test::Ready(modal) && modal->isVisible()) {
                QApplication::setActiveWindow(modal);
            }
            return true;
        };
        QWidget* port = form->BoardView().viewport();
        const QPoint at = Board().BoardToDevice(QPoint((user->BodyRect.Left + user->BodyRect.Right) / 2,
                                                       (user->BodyRect.Top + user->BodyRect.Bottom) / 2));
        QTest::mouseClick(port, Qt::LeftButton, {}, at);
        QTest::mouseDClick(port, Qt::LeftButton, {}, at);
        QTest::mouseRelease(port, Qt::LeftButton, {}, at);
        ASSERT_TRUE(SpinUntil([&] { return confirmed && QApplication::activeModalWidget() == nullptr; }, 30000));
        handler = nullptr;
    }
    EXPECT_EQ(TRunWindow::Record(*user), record);
    user->Outputs[1]->Inverted = false;

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return steps() >= 5.0L; }, 30000));
    EXPECT_EQ(starts(), 1.0L);
    long double lowest = 0.0L;
    ASSERT_NO_FATAL_FAILURE(InEntryDialog([&](QWidget* modal) {
        if (UserLibraryOk(modal) == nullptr) return TAct::NotMine;
        lowest = steps();
        return ClickOk(UserLibraryOk(modal));
    }));
    EXPECT_TRUE(form->Run().Running());
    // From the window on the count only rises, and the library started once.
    std::vector<long double> seen;
    const int64_t from = Board().StepCounter;
    ASSERT_TRUE(SpinUntil([&] {
        seen.push_back(steps());
        return Board().StepCounter >= from + 5;
    }, 30000));
    for (long double value : seen) EXPECT_GE(value, lowest);
    EXPECT_GT(steps(), lowest);
    EXPECT_EQ(starts(), 1.0L);
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    Panel()->Options.InternalBtn = false;
}

// A user library counting its steps and starts in a run, loaded anew there through its dialog
// ("Anwendung", a double click on its entry, OK), its approval question answered Yes: the file it
// names built anew at the same path with the dialog confirmed untouched, and another file chosen
// with "DLL importieren...". The library loaded anew starts in the run once (its start count 1)
// and counts its steps from there; the record of the first road is the same as before.
TEST_F(SettingsAfterTheRun, AUserLibraryLoadedAnewInARunStartsThere) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    Panel()->Options.InternalBtn = true;
    QTemporaryDir libraries;
    const std::string path = CountingLibrary(libraries, "libZaehler.so");
    const std::string otherLibrary = CountingLibrary(libraries, "libAnderer.so");
    int asked = 0;
    platform::SetLibraryApprovals(platform::LibraryApproval(std::string(), [&](const std::string&, const std::string&) {
        ++asked;
        return true;
    }));
    // The file dialog of "DLL importieren...", answered with the other library once it shows.
    QTimer fileAnswer;
    fileAnswer.setInterval(10);
    int filesChosen = 0;
    QObject::connect(&fileAnswer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        fileAnswer.stop();
        ++filesChosen;
        dialog->selectFile(PathToQ(otherLibrary));
        static_cast<QDialog*>(dialog)->accept();
    });
    // The library at the path built anew: a file of other bytes in its place (a new file, as a
    // linker writes it).
    const auto buildAnew = [&] {
        const QString target = PathToQ(path);
        ASSERT_TRUE(QFile::remove(target));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NEMRIX_USERLIB_DIR "libUserCounting.so"), target));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write("built anew"), 10);
    };

    struct TCase {
        const char* name;
        bool otherFile;
    };
    for (const TCase& c : {TCase{"the same file built anew, OK untouched", false}, TCase{"another file chosen", true}}) {
        SCOPED_TRACE(c.name);
        auto* user = Paste<TBTDLL>(3000, 3000);
        ASSERT_NE(user, nullptr);
        user->LoadDLL(path);
        ASSERT_EQ(user->Outputs.size(), 2U);
        user->RuntimeAdjustable = true;
        // DLL output 0 (the steps) is the upper pin, the last of the list; output 1 (the starts) the first.
        const auto steps = [&] { return user->Outputs[1]->Value; };
        const auto starts = [&] { return user->Outputs[0]->Value; };

        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return steps() >= 20.0L; }, 30000));
        ASSERT_EQ(starts(), 1.0L);
        const QByteArray record = TRunWindow::Record(*user);
        if (!c.otherFile) {
            ASSERT_NO_FATAL_FAILURE(buildAnew());
        }
        const int askedBefore = asked;
        int stage = 0;
        filesChosen = 0;
        ASSERT_NO_FATAL_FAILURE(InEntryDialog([&](QWidget* modal) {
            if (UserLibraryOk(modal) == nullptr) return stage == 1 ? TAct::Wait : TAct::NotMine;
            if (!c.otherFile) return ClickOk(UserLibraryOk(modal));
            if (stage == 0) {
                auto* choose = modal->findChild<QPushButton*>(QStringLiteral("Button1"));
                if (choose == nullptr) return TAct::NotMine;
                stage = 1;
                fileAnswer.start();
                QTimer::singleShot(0, choose, [choose] { QTest::mouseClick(choose, Qt::LeftButton); });
                return TAct::Wait;
            }
            if (filesChosen == 0) return TAct::Wait;
            return ClickOk(UserLibraryOk(modal));
        }));
        EXPECT_TRUE(form->Run().Running());
        EXPECT_EQ(user->LoadedFile(), c.otherFile ? otherLibrary : path);
        if (!c.otherFile) {
            EXPECT_EQ(asked, askedBefore + 1) << "the library built anew is asked for";
            EXPECT_TRUE(TRunWindow::Record(*user) == record);
        }
        // The new library started once in the run and counts its steps from there.
        ASSERT_TRUE(StepsPass(3));
        EXPECT_EQ(starts(), 1.0L);
        const long double counted = steps();
        EXPECT_GE(counted, 1.0L);
        ASSERT_TRUE(StepsPass(3));
        EXPECT_GT(steps(), counted);
        EXPECT_EQ(starts(), 1.0L);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        Board().SelectAll(false);
        Board().RemoveObject(user);
    }
    Panel()->Options.InternalBtn = false;
}

}  // namespace
}  // namespace nemrix
