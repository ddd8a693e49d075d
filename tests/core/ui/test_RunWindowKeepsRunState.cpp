// What the run and the user made stays when a component's dialog is confirmed in the configuration
// window during a run (F9, the front panel's "Anwendung" button, a double click on the entry, the
// dialog's own OK). A memory takes back only the cells the user changed and keeps what the circuit
// wrote meanwhile; what the user typed or filled stays although the memory reads a file at the
// run's start. The timing components go on in place with a changed setting: a monoflop's pulse
// lasts the new duration from its start, a switch delay keeps its pending switch, a delay line its
// values, a fast clock its grid. An untouched OK changes no record, so nothing starts again. Any
// other component given a new setting goes on from the state its run gave it, and only what the
// setting means changes: a probe that steps before it sees no value the old or the new setting
// would not give, and nothing is written, read, played or sent that the new setting alone does not
// cause. Time comes from a fake clock the test moves, so every instant is exact.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/LocalSocketPeers.h"
#include "components/analog/BT_DA_Wandler.h"
#include "components/analog/BT_Festwert.h"
#include "components/analog/BT_Formel.h"
#include "components/analog/BT_Gain.h"
#include "components/analog/BT_Offset.h"
#include "components/digital/BT_Delay.h"
#include "components/digital/BT_Ein_Aus_Verzoegerung.h"
#include "components/digital/BT_Monoflop.h"
#include "components/digital/BT_Power_On_Reset.h"
#include "components/digital/BT_Str_Konstante.h"
#include "components/digital/BT_Taktgeber_fast.h"
#include "components/digital/Bt_ram.h"
#include "components/digital/Bt_rom.h"
#include "components/digital/ui/DigitalDialogs.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/Bt_sendmessage.h"
#include "components/system/Bt_sound.h"
#include "core/run/RunWindow.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/RunWindowTest.h"
#include "frontpanel/instruments/BT_Trigger.h"
#include "platform/Clock.h"
#include "platform/LocalEndpoint.h"
#include "platform/Sound.h"
#include "platform/WindowMessages.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace {

using test::SpinUntil;

using TAct = test::TDialogStep;

// Watches the outputs wired to its inputs: made before the component it watches, it steps before
// it, so it sees what every step of the component left, also what a start of the component put out
// that its next step put right. Once armed it notes every value and text its inputs show.
class TRunProbe : public TGrundBT {
    NEMRIX_CLASS(TRunProbe, TGrundBT)

public:
    TRunProbe() {
        TypeTag = "PRB";
        SetInputCount(2);
        SetOutputCount(0);
    }
    std::string GetTypeName() const override { return "Sonde"; }
    void Calculate() override {
        if (!Armed) return;
        for (int i = 0; i < 2; ++i) {
            Values[static_cast<std::size_t>(i)].insert(GetInputValue(i));
            Texts[static_cast<std::size_t>(i)].insert(GetInputText(i));
        }
    }
    void Arm() {
        for (auto& seen : Values) seen.clear();
        for (auto& seen : Texts) seen.clear();
        Armed = true;
    }

    bool Armed = false;
    std::array<std::set<long double>, 2> Values;
    std::array<std::set<std::string>, 2> Texts;
};

// The sounds played, by name.
class TRecordingPlayer : public platform::SoundPlayer {
public:
    void PlayFile(const QString& fileName) override { Played.push_back(QFileInfo(fileName).fileName()); }
    void StopPlayback() override {}
    std::vector<QString> Played;
};

class RunWindowKeepsRunState : public test::RunWindowTest {
protected:
    void SetUp() override {
        test::RunWindowTest::SetUp();
        clock_ = std::make_unique<platform::ScopedClock>(fake);
    }
    void TearDown() override {
        test::RunWindowTest::TearDown();
        clock_.reset();
    }

    // The panel's "Anwendung" button opens the configuration window, a double click on its one
    // entry opens the entry's dialog, `act` works in it, and the window is closed with its button.
    void InEntryDialog(const std::function<TAct(QWidget* modal)>& act) {
        auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
        ASSERT_NE(button, nullptr);
        ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(act, [&] { ClickInPanel(*button); }));
        EXPECT_TRUE(form->Run().Running());
    }

    // The run has taken at least n more steps.
    bool StepsPass(int n) {
        const int64_t from = Board().StepCounter;
        return SpinUntil([&] { return Board().StepCounter >= from + n; }, 30000);
    }

    void Wire(const TBauteilPin& output, const TBauteilPin& input) {
        Board().CreateSegment(QPoint(output.StubX, output.StubY), QPoint(input.StubX, input.StubY));
    }

    // A power-on reset: its output falls once the clock has gone 10 ms past its first step and
    // rises again after 100 ms, so the edges come when the test moves the clock.
    TBTPowerOnReset* PlaceReset() { return Paste<TBTPowerOnReset>(1000, 1000); }
    // Its falling edge, after the run's first step.
    bool Fall(TBTPowerOnReset& reset) {
        if (!SpinUntil([&] { return reset.Started; }, 30000)) return false;
        fake.AdvanceMs(20);
        return SpinUntil([&] { return reset.Outputs[0]->Value == 0.0L; }, 30000);
    }
    // And its rising edge.
    bool Rise(TBTPowerOnReset& reset) {
        fake.AdvanceMs(200);
        return SpinUntil([&] { return !reset.Active && reset.Outputs[0]->Value == 5.0L; }, 30000);
    }

    platform::FakeClock fake;

private:
    std::unique_ptr<platform::ScopedClock> clock_;
};

// OK pressed in the entry's dialog as it opened.
TAct ConfirmUntouched(QWidget* modal) {
    if (auto* dialog = qobject_cast<TDefault_Dlg*>(modal)) {
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return TAct::Confirmed;
    }
    if (auto* editor = qobject_cast<THexEditorForm*>(modal)) {
        auto* ok = editor->findChild<QPushButton*>(QStringLiteral("Button1"));
        if (ok == nullptr) return TAct::NotMine;
        QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
        return TAct::Confirmed;
    }
    return TAct::NotMine;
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

// ---- memories

// A memory's dialog in the configuration window of a running circuit: the circuit's writes while it
// is open stay after an untouched OK; a byte typed into a cell, or the whole content filled, stays
// after OK although the memory reads its file at the run's start, also when the same OK switches
// that reading on (the memory does not read the file then); given another file, it reads that one.
TEST_F(RunWindowKeepsRunState, AMemorysOkTakesWhatTheUserChangedAndKeepsWhatTheCircuitWrote) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    const QString data = program.path() + QStringLiteral("/Data");
    ASSERT_TRUE(QDir().mkpath(data));
    {
        QFile file(data + QStringLiteral("/speicher.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("11\r\n22\r\n33\r\n");
        QFile other(data + QStringLiteral("/anderer.txt"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("44\r\n55\r\n");
    }
    Panel()->Options.InternalBtn = true;

    // The cell of address 0 clicked, the text typed into it.
    const auto typeIntoCell = [](THexEditorForm& editor, const QString& text) {
        QTableView* grid = editor.Grid();
        const QModelIndex cell = editor.GridModel()->index(0, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        EXPECT_EQ(QApplication::focusWidget(), grid);
        // The first key opens the cell's line, which takes the next ones.
        for (const QChar key : text) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    };
    const auto okOf = [](THexEditorForm& editor) { return editor.findChild<QPushButton*>(QStringLiteral("Button1")); };

    struct TCase {
        const char* name;
        bool ram;
        bool autoLoad;
        // The user's part in the editor; the run's part meanwhile (may be empty).
        std::function<TAct(QWidget* modal)> act;
        // What the content holds afterwards.
        std::function<bool(const TMemoryBT& memory)> holds;
        bool restarts;  // the record of its settings changed
    };
    TBTPowerOnReset* reset = nullptr;
    TMemoryBT* memory = nullptr;
    bool written = false;
    int fillStage = 0;
    const TCase cases[] = {
        {"RAM, untouched OK while the circuit writes", true, false,
         [&](QWidget* modal) {
             auto* editor = qobject_cast<THexEditorForm*>(modal);
             if (editor == nullptr) return TAct::NotMine;
             // The circuit writes 255 at address 255 while the dialog shows 0 there.
             if (!written) {
                 EXPECT_EQ(editor->GridModel()->data(editor->GridModel()->index(31, 7), Qt::DisplayRole).toString(),
                           QStringLiteral("00"));
                 written = true;
                 fake.AdvanceMs(20);
                 return TAct::Wait;
             }
             if (memory->Content[255] != 0xFF) return TAct::Wait;
             return ConfirmUntouched(modal);
         },
         [](const TMemoryBT& memory) { return memory.Content[255] == 0xFF && memory.Content[0] == 0; }, false},
        {"ROM with its file read at the start, a byte typed", false, true,
         [&](QWidget* modal) {
             auto* editor = qobject_cast<THexEditorForm*>(modal);
             if (editor == nullptr) return TAct::NotMine;
             typeIntoCell(*editor, QStringLiteral("a5"));
             QPushButton* ok = okOf(*editor);
             QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
             return TAct::Confirmed;
         },
         [](const TMemoryBT& memory) { return memory.Content[0] == 0xA5 && memory.Content[1] == 0x22; }, false},
        {"RAM with its file read at the start, filled", true, true,
         [&](QWidget* modal) {
             if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                 // "Soll der gesamte Inhalt gefüllt werden?" answered with OK.
                 QAbstractButton* yes = box->button(QMessageBox::Ok);
                 if (yes == nullptr) return TAct::NotMine;
                 QTimer::singleShot(0, yes, [yes] { QTest::mouseClick(yes, Qt::LeftButton); });
                 fillStage = 2;
                 return TAct::Wait;
             }
             auto* editor = qobject_cast<THexEditorForm*>(modal);
             if (editor == nullptr) return TAct::NotMine;
             if (fillStage == 0) {
                 fillStage = 1;
                 TKitSpinEdit* fill = editor->FillEdit();
                 QTest::mouseClick(fill, Qt::LeftButton, {}, QPoint(4, fill->height() / 2));
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                 QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("119"));
                 QPushButton* button = editor->FillButton();
                 QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                 return TAct::Wait;
             }
             if (fillStage != 2) return TAct::Wait;
             QPushButton* ok = okOf(*editor);
             QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
             return TAct::Confirmed;
         },
         [](const TMemoryBT& memory) {
             return std::all_of(memory.Content.begin(), memory.Content.begin() + memory.Size(),
                                [](uint8_t byte) { return byte == 119; });
         },
         false},
        {"ROM, a byte typed and the file's reading at the start switched on", false, false,
         [&](QWidget* modal) {
             auto* editor = qobject_cast<THexEditorForm*>(modal);
             if (editor == nullptr) return TAct::NotMine;
             typeIntoCell(*editor, QStringLiteral("5a"));
             QCheckBox* check = editor->AutoLoadCheck();
             QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
             EXPECT_TRUE(check->isChecked());
             QPushButton* ok = okOf(*editor);
             QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
             return TAct::Confirmed;
         },
         [](const TMemoryBT& memory) {
             return memory.AutoLoad && memory.Content[0] == 0x5A && memory.Content[1] == 0;
         },
         true},
        {"ROM with its file read at the start, given another file", false, true,
         [&](QWidget* modal) {
             auto* editor = qobject_cast<THexEditorForm*>(modal);
             if (editor == nullptr) return TAct::NotMine;
             QWidget* file = editor->FileEdit();
             QTest::mouseClick(file, Qt::LeftButton, {}, QPoint(4, file->height() / 2));
             QWidget* typing = QApplication::focusWidget();
             EXPECT_TRUE(typing == file || (typing != nullptr && file->isAncestorOf(typing)));
             if (typing == nullptr) return TAct::NotMine;
             QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(typing, QStringLiteral("anderer.txt"));
             QPushButton* ok = okOf(*editor);
             QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
             return TAct::Confirmed;
         },
         // That file, read into the content as the run's start reads it.
         [](const TMemoryBT& memory) {
             return memory.FileName == "anderer.txt" && memory.Content[0] == 0x44 && memory.Content[1] == 0x55;
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedErrorReports errors;
        const std::size_t objects = Board().Objects.size();
        written = false;
        fillStage = 0;
        reset = c.ram ? PlaceReset() : nullptr;
        memory = c.ram ? static_cast<TMemoryBT*>(Paste<TBTRAM>(3000, 1000))
                                  : static_cast<TMemoryBT*>(Paste<TBTROM>(3000, 1000));
        ASSERT_NE(memory, nullptr);
        memory->RuntimeAdjustable = true;
        memory->AutoLoad = c.autoLoad;
        memory->FileName = "speicher.txt";
        // The RAM writes at the reset's falling edge: its address and data inputs are open (high).
        if (reset != nullptr) Wire(*reset->Outputs[0], *memory->Inputs.back());
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        if (reset != nullptr) {
            ASSERT_TRUE(SpinUntil([&] { return reset->Started; }, 30000));
        }
        EXPECT_EQ(memory->Content[0], c.autoLoad ? 0x11 : 0x00);
        const QByteArray record = TRunWindow::Record(*memory);

        ASSERT_NO_FATAL_FAILURE(InEntryDialog(c.act));
        ASSERT_TRUE(StepsPass(3));
        EXPECT_TRUE(c.holds(*memory));
        EXPECT_EQ(TRunWindow::Record(*memory) != record, c.restarts);
        EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
    }
    Panel()->Options.InternalBtn = false;
}

// ---- timing components

// A timing component's setting changed in the configuration window during a run takes effect in
// place, and an untouched OK first changes nothing: a monoflop's running pulse (10 s) given 5 s
// ends when 5 s have passed since its edge, not before; a switch delay waiting to switch on keeps
// waiting when its off-delay changes and switches at the next tick when its on-delay is lowered
// below the ticks counted; a delay line given another depth goes on with the values it holds; a
// fast clock given another frequency goes on on the same grid, from the same reference.
TEST_F(RunWindowKeepsRunState, ATimingComponentsNewSettingTakesEffectInPlace) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    Panel()->Options.InternalBtn = true;
    constexpr int64_t kMs = 1000000;  // fake counter ticks

    struct TCase {
        const char* name;
        std::function<TIOBauteil*()> place;
        std::function<bool()> before;   // the run has brought it where the change matters
        std::function<bool()> goesOn;   // what it holds after the untouched OK, and after a change
        // The changes made one after the other, each with what must hold afterwards.
        std::vector<std::pair<std::function<TAct(QWidget*)>, std::function<bool()>>> changes;
    };
    TBTPowerOnReset* reset = nullptr;
    TBTMonoFlop* monoflop = nullptr;
    TBTOnOffDelay* delay = nullptr;
    TBTVerzoegerung* line = nullptr;
    TBTHiTakt* clock = nullptr;
    int64_t edge = 0;       // the monoflop's trigger, on the counter
    int ticks = 0;          // the switch delay's ticks before the window
    int64_t reference = 0;  // the fast clock's grid
    const auto high = [](const TIOBauteil& component, std::size_t output) {
        return component.Outputs[output]->Value == 5.0L;
    };
    const TCase cases[] = {
        {"monoflop",
         [&]() -> TIOBauteil* {
             reset = PlaceReset();
             monoflop = Paste<TBTMonoFlop>(3000, 1000);
             monoflop->Duration = 10.0L;
             monoflop->Retrigger = false;
             Wire(*reset->Outputs[0], *monoflop->Inputs[0]);
             return monoflop;
         },
         [&] {
             if (!Fall(*reset) || !SpinUntil([&] { return monoflop->Running; }, 30000)) return false;
             edge = monoflop->StartTime;
             if (!Rise(*reset)) return false;
             fake.AdvanceNs(edge + 3000 * kMs - fake.PerformanceCounter());
             return StepsPass(2) && monoflop->Running;
         },
         [&] { return monoflop->Running && monoflop->StartTime == edge && high(*monoflop, 1) && !high(*monoflop, 0); },
         {{[](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Dauer [s]"), QStringLiteral("5")); },
           [&] {
               if (!(monoflop->Running && high(*monoflop, 1) && monoflop->Duration == 5.0L)) return false;
               fake.AdvanceNs(edge + 5000 * kMs - 1 - fake.PerformanceCounter());
               if (!StepsPass(3) || !monoflop->Running) return false;
               fake.AdvanceNs(1);
               return SpinUntil([&] { return !monoflop->Running; }, 30000) && !high(*monoflop, 1) &&
                      high(*monoflop, 0);
           }}}},
        {"switch delay",
         [&]() -> TIOBauteil* {
             reset = PlaceReset();
             delay = Paste<TBTOnOffDelay>(3000, 1000);
             delay->OnDelay = TBTOnOffDelay::kMaxDelay;
             delay->OffDelay = 0;
             Wire(*reset->Outputs[0], *delay->Inputs[0]);
             return delay;
         },
         [&] {
             if (!Fall(*reset) || !SpinUntil([&] { return !high(*delay, 0); }, 30000) || !Rise(*reset)) return false;
             // Waiting to switch on, a few ticks counted.
             if (!SpinUntil([&] { return delay->PendingOn && delay->Previous && delay->Ticks >= 4; }, 30000)) return false;
             ticks = delay->Ticks;
             return !high(*delay, 0);
         },
         [&] { return delay->PendingOn && delay->Ticks >= ticks && !high(*delay, 0); },
         {{[](QWidget* modal) {
               return TypeIntoRow(modal, QStringLiteral("Ausschaltverz\u00F6gerung [x 50ms]"), QStringLiteral("7"));
           },
           [&] { return delay->OffDelay == 7 && delay->PendingOn && delay->Ticks >= ticks && !high(*delay, 0); }},
          {[](QWidget* modal) {
               return TypeIntoRow(modal, QStringLiteral("Einschaltverz\u00F6gerung [x 50ms]"), QStringLiteral("2"));
           },
           [&] { return delay->OnDelay == 2 && SpinUntil([&] { return high(*delay, 0); }, 30000); }}}},
        {"delay line",
         [&]() -> TIOBauteil* {
             line = Paste<TBTVerzoegerung>(3000, 1000);
             line->Depth = 50;  // its open input reads high
             return line;
         },
         [&] {
             return SpinUntil([&] {
                 return high(*line, 0) && std::all_of(line->Ring.begin(), line->Ring.begin() + 50,
                                                      [](long double value) { return value == 5.0L; });
             }, 30000);
         },
         [&] { return high(*line, 0) && line->Ring[49] == 5.0L; },
         {{[](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Systemtakte"), QStringLiteral("3")); },
           [&] {
               // The values beyond the new depth are the ones the run left: nothing was emptied.
               return line->Depth == 3 && StepsPass(2) && line->WritePosition <= 3 && high(*line, 0) &&
                      std::all_of(line->Ring.begin(), line->Ring.begin() + 50,
                                  [](long double value) { return value == 5.0L; });
           }}}},
        {"fast clock",
         [&]() -> TIOBauteil* {
             clock = Paste<TBTHiTakt>(3000, 1000);
             clock->Frequency = 1;
             return clock;
         },
         [&] {
             reference = clock->Reference;
             // Half periods of 0.5 s: the boundaries at 0.5, 1.0, 1.5 and 2.0 s have passed.
             fake.AdvanceNs(reference + 2200 * kMs - fake.PerformanceCounter());
             return SpinUntil([&] { return clock->HalfPeriods == 5; }, 30000) && !clock->State && !high(*clock, 0);
         },
         [&] { return clock->Reference == reference && clock->HalfPeriods == 5 && !high(*clock, 0); },
         {{[](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Frequenz [Hz]"), QStringLiteral("2")); },
           [&] {
               // Half periods of 0.25 s on the same grid: the boundaries up to 2.0 s are taken one
               // a step, the one at 2.25 s lies ahead.
               if (clock->Frequency != 2 || clock->Reference != reference) return false;
               if (!SpinUntil([&] { return clock->HalfPeriods == 9; }, 30000) || !StepsPass(3)) return false;
               if (clock->HalfPeriods != 9 || clock->State || high(*clock, 0)) return false;
               fake.AdvanceNs(reference + 2250 * kMs - fake.PerformanceCounter());
               return SpinUntil([&] { return clock->HalfPeriods == 10; }, 30000) && clock->State && high(*clock, 0);
           }}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedErrorReports errors;
        const std::size_t objects = Board().Objects.size();
        TIOBauteil* component = c.place();
        ASSERT_NE(component, nullptr);
        component->RuntimeAdjustable = true;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(c.before());

        // Untouched: its record is as it was, so it does not start again, and it goes on.
        const QByteArray record = TRunWindow::Record(*component);
        ASSERT_NO_FATAL_FAILURE(InEntryDialog(ConfirmUntouched));
        EXPECT_EQ(TRunWindow::Record(*component), record);
        ASSERT_TRUE(StepsPass(2));
        EXPECT_TRUE(c.goesOn());

        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NO_FATAL_FAILURE(InEntryDialog(c.changes[i].first));
            EXPECT_TRUE(c.changes[i].second());
        }
        EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
    }
    Panel()->Options.InternalBtn = false;
}

// ---- any component given a new setting

// The next entry of the row's drop-down list chosen with the keys (the row clicked into first), OK.
TAct NextInRow(QWidget* modal, const QString& caption) {
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return TAct::NotMine;
    for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text() != caption || row->Controls().empty()) continue;
        QWidget* control = row->Controls().front();
        control->setFocus(Qt::MouseFocusReason);
        QWidget* typing = QApplication::focusWidget();
        EXPECT_TRUE(typing == control || (typing != nullptr && control->isAncestorOf(typing)));
        if (typing == nullptr) return TAct::NotMine;
        QTest::keyClick(typing, Qt::Key_Down);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return TAct::Confirmed;
    }
    ADD_FAILURE() << "no row " << caption.toStdString();
    return TAct::NotMine;
}

// A component of every kind that works something out from its settings, or keeps a memory of its
// inputs, its outputs or its place in a file, given a new setting in its dialog during a run with
// steady inputs: the probe before it sees only what the old or the new setting gives (a gain 1 to 2
// on a steady 10 never shows 0; a trigger's threshold changed below its input never shows low), the
// new setting's value comes (at once, also for a fixed value and a text constant), and nothing is
// written, read, played or sent that the new setting alone does not cause (a byte writer whose
// clock stays high writes nothing into its new file; a byte reader keeps its byte and its place; a
// window message whose function changed sends nothing while its input stays).
TEST_F(RunWindowKeepsRunState, AComponentGivenANewSettingGoesOnFromTheStateItsRunGaveIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    RegisterClass<TRunProbe>();
    Panel()->Options.InternalBtn = true;
    const QString data = program.path() + QStringLiteral("/Data");
    ASSERT_TRUE(QDir().mkpath(data));
    const auto path = [&](const char* name) { return data + QLatin1Char('/') + QLatin1String(name); };
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto bytesOf = [&](const char* name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    ASSERT_TRUE(write("alt.bin", QByteArray("\x41\x42", 2)));
    ASSERT_TRUE(write("neu.bin", QByteArray("\x10\x20", 2)));
    ASSERT_TRUE(write("alt.txt", "a\r\nb\r\n"));
    ASSERT_TRUE(write("neu.txt", "x\r\ny\r\n"));
    const std::string folder = ToCp1252(data) + "/";

    TRecordingPlayer player;
    platform::SetSoundPlayer(&player);
    QTemporaryDir endpoints;
    platform::SetEndpointRoot(endpoints.path());
    const TScopeExit restore([] {
        platform::SetSoundPlayer(nullptr);
        platform::SetEndpointRoot(QString());
    });
    test::TMessageReceiver receiver(platform::WindowClassEndpoint("TSonivelta"));
    ASSERT_TRUE(receiver.Listening());

    constexpr long double kHigh = TIOBauteil::kPinHigh;
    using TValues = std::set<long double>;
    using TTexts = std::set<std::string>;
    struct TCase {
        const char* name;
        // Places the component (the probe is made first) and wires what the probe watches.
        std::function<TIOBauteil*(TRunProbe& probe)> place;
        // The run has brought it where the change matters.
        std::function<bool()> before;
        std::function<TAct(QWidget*)> change;
        // What the probe may see on its first input after the OK (empty: not looked at), and what
        // it must come to see.
        TValues values;
        long double comes;
        TTexts texts;
        std::string textComes;
        // What must hold afterwards besides.
        std::function<bool()> after;
    };
    TBTFest* source = nullptr;
    TBTFileWrite* writer = nullptr;
    TBTFileRead* reader = nullptr;
    TBTFileReadLine* lines = nullptr;
    TBTSound* sound = nullptr;
    TBTPowerOnReset* reset = nullptr;
    TRunProbe* probe = nullptr;
    std::size_t sent = 0;
    const auto fixed = [&](long double value) {
        source = Paste<TBTFest>(1000, 3000);
        source->Value = value;
        return source;
    };
    const auto watch = [&](TRunProbe& probe, const TBauteilPin& output, int input = 0) {
        Wire(output, *probe.Inputs[static_cast<std::size_t>(input)]);
    };
    const auto always = [] { return true; };
    const TCase cases[] = {
        {"gain 1 to 2 on a steady 10",
         [&](TRunProbe& probe) -> TIOBauteil* {
             auto* gain = Paste<TBTGain>(3000, 3000);
             gain->Value = 1.0L;
             Wire(*fixed(10.0L)->Outputs[0], *gain->Inputs[0]);
             watch(probe, *gain->Outputs[0]);
             return gain;
         },
         always,
         [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Verst\u00E4rkung"), QStringLiteral("2")); },
         {10.0L, 20.0L}, 20.0L, {}, {}, always},
        {"offset 0 to 5 on a steady 10",
         [&](TRunProbe& probe) -> TIOBauteil* {
             auto* offset = Paste<TBTOffset>(3000, 3000);
             offset->Value = 0.0L;
             Wire(*fixed(10.0L)->Outputs[0], *offset->Inputs[0]);
             watch(probe, *offset->Outputs[0]);
             return offset;
         },
         always, [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Offset"), QStringLiteral("5")); },
         {10.0L, 15.0L}, 15.0L, {}, {}, always},
        {"formula E0 to E0*2 on a steady 10",
         [&](TRunProbe& probe) -> TIOBauteil* {
             auto* formula = Paste<TBTFormel>(3000, 3000);
             formula->SetFormula("E0");
             Wire(*fixed(10.0L)->Outputs[0], *formula->Inputs[0]);
             watch(probe, *formula->Outputs[0]);
             return formula;
         },
         always, [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Formel"), QStringLiteral("E0*2")); },
         {10.0L, 20.0L}, 20.0L, {}, {}, always},
        {"trigger threshold 1 to 2 with 5 V at its input",
         [&](TRunProbe& probe) -> TIOBauteil* {
             auto* trigger = Paste<TBTTrigger>(3000, 3000);
             trigger->Threshold = 1.0L;
             Wire(*fixed(5.0L)->Outputs[0], *trigger->Inputs[0]);
             watch(probe, *trigger->Outputs[0]);
             return trigger;
         },
         always, [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Schwelle"), QStringLiteral("2")); },
         {kHigh}, kHigh, {}, {}, always},
        {"DA converter's minimum 0 to 1 with every input high",
         [&](TRunProbe& probe) -> TIOBauteil* {
             auto* converter = Paste<TBTDAC>(3000, 3000);
             converter->Minimum = 0.0L;
             converter->Maximum = 5.0L;
             watch(probe, *converter->Outputs[0]);
             return converter;
         },
         always,
         [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Bereich [min/max]"), QStringLiteral("1")); },
         {5.0L}, 5.0L, {}, {}, always},
        {"fixed value 10 to 7",
         [&](TRunProbe& probe) -> TIOBauteil* {
             TBTFest* value = fixed(10.0L);
             watch(probe, *value->Outputs[0]);
             return value;
         },
         always, [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("Wert"), QStringLiteral("7")); },
         {10.0L, 7.0L}, 7.0L, {}, {}, always},
        {"text constant a to b",
         [&](TRunProbe& probe) -> TIOBauteil* {
             auto* text = Paste<TBT_Str_Fest>(3000, 3000);
             text->Text = "a";
             watch(probe, *text->Outputs[0]);
             return text;
         },
         always, [](QWidget* modal) { return TypeIntoRow(modal, QStringLiteral("String"), QStringLiteral("b")); },
         {}, 0.0L, {"a", "b"}, "b", always},
        {"byte writer whose clock stays high given another file",
         [&](TRunProbe&) -> TIOBauteil* {
             // Its inputs are open: every one reads high, the clock's first step is its rising edge.
             writer = Paste<TBTFileWrite>(3000, 3000);
             writer->FileName = folder + "geschrieben.bin";
             return writer;
         },
         [&] { return SpinUntil([&] { return bytesOf("geschrieben.bin") == QByteArray("\xFF", 1); }, 30000); },
         [&](QWidget* modal) {
             return TypeIntoRow(modal, QStringLiteral("Datei [*.*]"), data + QStringLiteral("/anders.bin"));
         },
         {}, 0.0L, {}, {},
         [&] {
             return StepsPass(5) && bytesOf("geschrieben.bin") == QByteArray("\xFF", 1) &&
                    bytesOf("anders.bin") == QByteArray("(none)") && writer->LastClock;
         }},
        {"byte reader that read a byte given another file",
         [&](TRunProbe& probe) -> TIOBauteil* {
             reset = PlaceReset();
             reader = Paste<TBTFileRead>(3000, 3000);
             reader->FileName = folder + "alt.bin";
             Wire(*reset->Outputs[0], *reader->Inputs[0]);
             // D0 and D1 (outputs 8 and 7).
             watch(probe, *reader->Outputs[8], 0);
             watch(probe, *reader->Outputs[7], 1);
             return reader;
         },
         [&] {
             return Fall(*reset) && SpinUntil([&] { return reader->ReadPosition == 1; }, 30000) && Rise(*reset) &&
                    reader->Outputs[8]->Value == kHigh;
         },
         [&](QWidget* modal) {
             return TypeIntoRow(modal, QStringLiteral("Datei [*.*]"), data + QStringLiteral("/neu.bin"));
         },
         {kHigh}, kHigh, {}, {},
         [&] {
             // D0 high and D1 low as 0x41 left them, and the place after it.
             return StepsPass(5) && reader->ReadPosition == 1 && reader->Outputs[8]->Value == kHigh &&
                    probe->Values[1] == TValues{0.0L};
         }},
        {"line reader given another file",
         [&](TRunProbe& probe) -> TIOBauteil* {
             lines = Paste<TBTFileReadLine>(3000, 3000);
             lines->FileName = folder + "alt.txt";
             watch(probe, *lines->Outputs[TBTFileReadLine::kOutLine]);
             return lines;
         },
         [&] { return SpinUntil([&] { return lines->Outputs[TBTFileReadLine::kOutLine]->GetText() == "a"; }, 30000); },
         [&](QWidget* modal) {
             return TypeIntoRow(modal, QStringLiteral("Datei [*.*]"), data + QStringLiteral("/neu.txt"));
         },
         {}, 0.0L, {"a", "x"}, "x",
         [&] { return lines->Lines == std::vector<std::string>{"x", "y"}; }},
        {"window message given another function with its input steady",
         [&](TRunProbe&) -> TIOBauteil* {
             auto* message = Paste<TBtSendMessage>(3000, 3000);
             message->FunctionNumber = 33;
             Wire(*fixed(3.0L)->Outputs[0], *message->Inputs[0]);
             sent = receiver.Messages().size();
             return message;
         },
         [&] { return SpinUntil([&] { return receiver.Messages().size() == sent + 1; }, 30000); },
         [](QWidget* modal) { return NextInRow(modal, QStringLiteral("Funktion [wparam]")); },
         {}, 0.0L, {}, {},
         [&] {
             return StepsPass(5) && receiver.Messages().size() == sent + 1 &&
                    receiver.Messages().back() == test::TReceivedMessage{1024, 33, 3};
         }},
        {"sound given another file between two edges",
         [&](TRunProbe&) -> TIOBauteil* {
             reset = PlaceReset();
             sound = Paste<TBTSound>(3000, 3000);
             sound->FileName = folder + "alt.wav";
             Wire(*reset->Outputs[0], *sound->Inputs[0]);
             player.Played.clear();
             return sound;
         },
         [&] { return Fall(*reset) && SpinUntil([&] { return player.Played.size() == 1; }, 30000); },
         [&](QWidget* modal) {
             return TypeIntoRow(modal, QStringLiteral("Datei [*.wav]"), data + QStringLiteral("/neu.wav"));
         },
         {}, 0.0L, {}, {},
         [&] {
             // The edge that played stays seen: the OK plays nothing; the new name is the one played.
             return StepsPass(5) && player.Played == std::vector<QString>{QStringLiteral("alt.wav")} &&
                    sound->PlayName == folder + "neu.wav" && Rise(*reset) && StepsPass(2) &&
                    player.Played.size() == 1;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedErrorReports errors;
        const std::size_t objects = Board().Objects.size();
        probe = Paste<TRunProbe>(6000, 3000);
        ASSERT_NE(probe, nullptr);
        TIOBauteil* component = c.place(*probe);
        ASSERT_NE(component, nullptr);
        component->RuntimeAdjustable = true;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(StepsPass(3));
        ASSERT_TRUE(c.before());
        const QByteArray record = TRunWindow::Record(*component);
        probe->Arm();
        ASSERT_TRUE(StepsPass(2));
        const TValues valuesBefore = probe->Values[0];
        const TTexts textsBefore = probe->Texts[0];

        ASSERT_NO_FATAL_FAILURE(InEntryDialog(c.change));
        EXPECT_NE(TRunWindow::Record(*component), record);
        if (!c.values.empty()) {
            EXPECT_TRUE(SpinUntil([&] { return probe->Values[0].count(c.comes) != 0; }, 30000));
        }
        if (!c.texts.empty()) {
            EXPECT_TRUE(SpinUntil([&] { return probe->Texts[0].count(c.textComes) != 0; }, 30000));
        }
        EXPECT_TRUE(c.after());
        ASSERT_TRUE(StepsPass(3));
        if (!c.values.empty()) {
            for (long double value : probe->Values[0]) {
                EXPECT_TRUE(c.values.count(value) != 0) << static_cast<double>(value);
            }
            EXPECT_EQ(valuesBefore.size(), 1U);
        }
        if (!c.texts.empty()) {
            for (const std::string& text : probe->Texts[0]) EXPECT_TRUE(c.texts.count(text) != 0) << text;
            EXPECT_EQ(textsBefore.size(), 1U);
        }
        EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
    }
    Panel()->Options.InternalBtn = false;
}

}  // namespace
}  // namespace nemrix
