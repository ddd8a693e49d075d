// A row that gives a component other pins, changed in the configuration window of a running
// circuit (F9, the panel's "Anwendung" button, a double click on the component's entry, the row
// changed as a user changes it, OK): every wire on the component works from the next step as after
// a run start. The rows are found by trying every row of every component class's dialog on the
// board (a double click, the row changed, OK) and keeping those after which the component has other
// pins; in the run each such component has a wire on every pin, driven from a probe before it into
// every input and read by a probe after it from every output, and its run-time setting on (also
// where its dialog has no row for it). After its window every wire's input reads the output at its
// other end, and what the probes and components read then is what a new run start gives. Pins
// freed are kept aside holding a mark (TRemovedPins), so a read of a removed pin shows, and so does
// a write. Each row also on the board, the component wired up likewise: there and in the run the
// pins that remain keep their wires, each wire end following its pin (PinWires.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/model/BauteilPin.h"
#include "core/stream/Codepage.h"
#include "common/WireChecks.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/PinProbes.h"
#include "core/ui/PinWires.h"
#include "core/ui/DialogRows.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_Tree.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/Io_ports.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::ConfirmAny;
using test::PinsOf;
using test::SpinUntil;
using test::TPinDriveProbe;
using test::TPinReadProbe;

constexpr long double kMoving = -1.0e300L;  // a read that moves on its own, not judged

// The classes left out, with why.
const std::map<std::string, std::string>& LeftOut() {
    static const std::map<std::string, std::string> left = {
        {"TBoardTestGate", "the fixture's"},
        {"TBoardTestLamp", "the fixture's"},
        {"TPinDriveProbe", "the test's"},
        {"TPinReadProbe", "the test's"},
    };
    return left;
}

// One component walked in the run with the row that changes its pins.
struct TWalked {
    std::string name;
    test::TRow row;
    TIOBauteil* component = nullptr;
    TPinDriveProbe* drive = nullptr;
    TPinReadProbe* read = nullptr;
    std::vector<const TBauteilPin*> pinsBefore;
    bool offered = false;  // the dialog offers the row during a run
};

class RunWindowPinChanges : public test::BoardClickTest {
protected:
    void SetUp() override {
        test::BoardClickTest::SetUp();
        TRemovedPins::Keep(true);
    }
    void TearDown() override {
        test::BoardClickTest::TearDown();
        TRemovedPins::Keep(false);
    }

    void ClickInPanel(QToolButton& button) {
        QWidget& window = *button.window();
        EXPECT_TRUE(SpinUntil([&] { return button.isVisible(); }, 30000));
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(SpinUntil([&] { return test::Ready(&window); }, 30000));
        QTest::mouseClick(&button, Qt::LeftButton);
    }

    // The component's dialog opened by a double click on the board, `step` done in it (true: it
    // was a row dialog), closed.
    bool InDialog(TIOBauteil& component, const std::function<void(TDefault_Dlg&)>& step) {
        bool rowDialog = false;
        bool done = false;
        handler = [&](QWidget* modal) {
            if (!test::Ready(modal)) {
                if (modal->isVisible()) QApplication::setActiveWindow(modal);
                return true;
            }
            if (done) return ConfirmAny(modal);
            done = true;
            if (auto* dialog = qobject_cast<TDefault_Dlg*>(modal)) {
                rowDialog = true;
                step(*dialog);
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                return true;
            }
            return ConfirmAny(modal);
        };
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([&] { return done && QApplication::activeModalWidget() == nullptr; }, 60000))
            << component.ClassName();
        handler = nullptr;
        return rowDialog;
    }

    // What every walked component's inputs and its read probe read now.
    std::vector<std::vector<long double>> Reads(const std::vector<TWalked>& walked) {
        std::vector<std::vector<long double>> reads;
        for (const TWalked& w : walked) {
            std::vector<long double> r = w.read->Last;
            for (int k = 0; k < static_cast<int>(w.component->Inputs.size()); ++k) {
                r.push_back(w.component->GetInputValue(k));
            }
            reads.push_back(std::move(r));
        }
        return reads;
    }
};

TEST_F(RunWindowPinChanges, EveryWireOnAComponentWhosePinsARunsWindowChangedWorksAsAfterARunStart) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    RegisterClass<TPinDriveProbe>();
    RegisterClass<TPinReadProbe>();
    platform::FakeClock clock;
    const platform::ScopedClock clockScope(clock);
    // The windows are answered as soon as they are up.
    QTimer quick;
    quick.setInterval(1);
    QObject::connect(&quick, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) handler(modal);
    });
    quick.start();

    // The rows that give a component other pins, found on the board.
    std::vector<std::pair<std::string, test::TRow>> pinRows;
    for (const std::string& name : test::PlaceableClasses()) {
        if (LeftOut().count(name) != 0 || FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) continue;
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        if (component->HasDialog) {
            std::vector<test::TRow> rows;
            if (InDialog(*component, [&](TDefault_Dlg& dialog) { rows = test::RowsOf(dialog); })) {
                for (const test::TRow& row : rows) {
                    const std::vector<const TBauteilPin*> before = PinsOf(*component);
                    InDialog(*component, [&](TDefault_Dlg& dialog) { test::ChangeRow(dialog, row); });
                    if (PinsOf(*component) != before) pinRows.emplace_back(name, row);
                }
            }
        }
        Remove(component);
    }
    // The gates' inputs, the multiplexers' and the bus driver's channels, the recorder's playback,
    // the LED's sensor outputs at least.
    EXPECT_GE(pinRows.size(), 8U);

    // On the board, each with a wire on every pin: the pins that remain keep theirs.
    const auto clearBoard = [&] {
        Board().SelectAll(false);
        std::vector<TBauteil*> objects;
        for (const auto& object : Board().Objects) objects.push_back(object.get());
        Board().RemoveObjects(objects);
    };
    for (const auto& [name, row] : pinRows) {
        SCOPED_TRACE(name + ": " + row.caption.toStdString() + ", on the board");
        auto* drive = dynamic_cast<TPinDriveProbe*>(PasteByName("TPinDriveProbe"));
        TIOBauteil* component = PasteByName(name);
        auto* read = dynamic_cast<TPinReadProbe*>(PasteByName("TPinReadProbe"));
        ASSERT_TRUE(drive != nullptr && component != nullptr && read != nullptr);
        test::WireUp(Board(), *drive, *component, *read, component->X, component->Y);
        const std::vector<test::TPinWires> wires = test::NotePinWires(Board(), *component);
        InDialog(*component, [&](TDefault_Dlg& dialog) { test::ChangeRow(dialog, row); });
        test::ExpectRemainingPinsKeepTheirWires(Board(), *component, wires, false);
        clearBoard();
    }

    // Each with a probe driving every input and one reading every output, far enough apart that
    // no wire meets another group.
    Panel()->Options.InternalBtn = true;
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);
    std::vector<TWalked> walked;
    for (const auto& [name, row] : pinRows) {
        TWalked w;
        w.name = name;
        w.row = row;
        w.drive = dynamic_cast<TPinDriveProbe*>(PasteByName("TPinDriveProbe"));
        w.component = PasteByName(name);
        w.read = dynamic_cast<TPinReadProbe*>(PasteByName("TPinReadProbe"));
        ASSERT_TRUE(w.drive != nullptr && w.component != nullptr && w.read != nullptr) << name;
        w.component->RuntimeAdjustable = true;
        test::WireUp(Board(), *w.drive, *w.component, *w.read, 3000 + 9000 * static_cast<int>(walked.size() % 6),
                     300 + 6000 * static_cast<int>(walked.size() / 6));
        walked.push_back(std::move(w));
    }
    ASSERT_FALSE(walked.empty());
    const auto stepsPass = [&](int n) {
        const int64_t from = Board().StepCounter;
        return SpinUntil([&] { return Board().StepCounter >= from + n; }, 60000);
    };
    const auto answer = [](QWidget* modal) { return ConfirmAny(modal); };
    handler = answer;
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    ASSERT_TRUE(stepsPass(5));
    test::ExpectWiresJoinTheirPins(Board());

    std::size_t changed = 0;
    for (TWalked& w : walked) {
        SCOPED_TRACE(w.name + ": " + w.row.caption.toStdString());
        w.pinsBefore = PinsOf(*w.component);
        const std::vector<test::TPinWires> wires = test::NotePinWires(Board(), *w.component);
        const std::string entry = w.component->GetCaption() + " (" + w.component->TypeTag +
                                  std::to_string(w.component->Number) + ")";
        int stage = 0;
        handler = [&](QWidget* modal) {
            if (auto* tree = qobject_cast<TObjektliste*>(modal)) {
                if (!test::TakesTheKeys(tree)) return true;
                if (stage == 0) {
                    QTreeWidget* view = tree->VTree();
                    QTreeWidgetItem* item = nullptr;
                    for (int i = 0; i < view->topLevelItemCount(); ++i) {
                        if (ToCp1252(view->topLevelItem(i)->text(0)) == entry) item = view->topLevelItem(i);
                    }
                    if (item == nullptr) {
                        ADD_FAILURE() << "no entry " << entry;
                        stage = 2;
                        return true;
                    }
                    view->scrollToItem(item);
                    const QPoint at = view->visualItemRect(item).center();
                    if (view->itemAt(at) != item) return true;
                    stage = 1;
                    QWidget* port = view->viewport();
                    QTimer::singleShot(0, tree, [port, at] {
                        QTest::mouseClick(port, Qt::LeftButton, {}, at);
                        QTest::mouseDClick(port, Qt::LeftButton, {}, at);
                        QTest::mouseRelease(port, Qt::LeftButton, {}, at);
                    });
                } else if (stage == 2) {
                    stage = 3;
                    QTimer::singleShot(0, tree, [tree] { QTest::mouseClick(tree->Button1(), Qt::LeftButton); });
                }
                return true;
            }
            if (!test::Ready(modal)) {
                if (modal->isVisible()) QApplication::setActiveWindow(modal);
                return true;
            }
            auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
            if (stage != 1 || dialog == nullptr) return ConfirmAny(modal);
            w.offered = test::ChangeRow(*dialog, w.row);
            stage = 2;
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            return true;
        };
        ClickInPanel(*configuration);
        ASSERT_TRUE(SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 60000))
            << "stage " << stage;
        handler = answer;
        ASSERT_TRUE(form->Run().Running());
        if (PinsOf(*w.component) != w.pinsBefore) ++changed;
        // A row the dialog does not offer during a run changes nothing.
        if (!w.offered) {
            EXPECT_EQ(PinsOf(*w.component), w.pinsBefore);
        }
        // The next steps.
        ASSERT_TRUE(stepsPass(2));
        test::ExpectWiresJoinTheirPins(Board());
        test::ExpectRemainingPinsKeepTheirWires(Board(), *w.component, wires, true);
    }
    // The gates' inputs, the multiplexers' and the bus driver's channels, the recorder's playback,
    // the LED's sensor outputs at least (a dialog leaves out some rows that give other pins while
    // the run is on).
    EXPECT_GE(changed, 8U);
    // What they read, where it stays from step to step.
    const auto steadyReads = [&] {
        EXPECT_TRUE(stepsPass(3));
        std::vector<std::vector<long double>> reads = Reads(walked);
        EXPECT_TRUE(stepsPass(3));
        const std::vector<std::vector<long double>> again = Reads(walked);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            for (std::size_t k = 0; k < reads[i].size() && k < again[i].size(); ++k) {
                if (reads[i][k] != again[i][k]) reads[i][k] = kMoving;
            }
        }
        return reads;
    };
    const std::vector<std::vector<long double>> afterTheWindows = steadyReads();
    for (const TWalked& w : walked) EXPECT_EQ(w.read->MarkReads, 0) << w.name;

    // A new run start reads the same.
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    ASSERT_TRUE(stepsPass(5));
    const std::vector<std::vector<long double>> afterAStart = steadyReads();
    for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(afterTheWindows[i].size(), afterAStart[i].size());
        for (std::size_t k = 0; k < afterAStart[i].size(); ++k) {
            if (afterTheWindows[i][k] == kMoving || afterAStart[i][k] == kMoving) continue;
            EXPECT_EQ(afterTheWindows[i][k], afterAStart[i][k])
                << walked[i].name << ": " << walked[i].row.caption.toStdString() << ", read " << k;
        }
    }
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    handler = nullptr;
    EXPECT_EQ(TRemovedPins::Written(), 0U);
    Panel()->Options.InternalBtn = false;
}

}  // namespace
}  // namespace nemrix
