// Every component class the program registers (the drivers aside: their settings make their
// devices, and they start again, as the walk of the untouched windows and the drivers' own tests
// show) runs with a probe before it, its inputs open and steady, the clock standing, all of them in
// one run. Their dialogs are opened in the configuration window during the run (F9, the panel's
// "Anwendung" button, a double click on each entry), every component's next row a user can change
// there changed in each opening, that row alone, the way a user changes it (a check box clicked, a
// list moved on by a key, a number stepped up, a text typed on), and confirmed with its OK. After
// every window no output a probe watches shows a value or a text in any step that neither the old
// nor the new setting gives it (what it showed before the window, what it settles at after it),
// and the run goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/board/Bt_pin.h"
#include "core/model/Props.h"
#include "core/run/RunWindow.h"
#include "core/stream/Codepage.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/DialogRows.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/RunWindowTest.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/Io_ports.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::ChangeRow;
using test::RowsOf;
using test::SpinUntil;
using test::TakesTheKeys;
using test::TRow;

constexpr int kWatched = 8;  // outputs the probe watches, from the first

// Made before the component it watches, it steps before it: it sees what every step of the
// component left, also what a start of the component put out that its next step put right.
class TWalkProbe : public TGrundBT {
    NEMRIX_CLASS(TWalkProbe, TGrundBT)

public:
    TWalkProbe() {
        TypeTag = "WPRB";
        SetInputCount(kWatched);
        SetOutputCount(0);
    }
    std::string GetTypeName() const override { return "Sonde"; }
    void Calculate() override {
        ++Steps;
        for (std::size_t i = 0; i < Seen.size(); ++i) {
            const TBauteilPin* source = Inputs[i]->Source;
            if (source == nullptr) continue;
            Seen[i].insert({source->Value, source->IsTextPin() ? std::string(source->GetText()) : std::string()});
        }
    }
    void Clear() {
        for (auto& seen : Seen) seen.clear();
    }

    int64_t Steps = 0;
    std::array<std::set<std::pair<long double, std::string>>, kWatched> Seen;
};

// The classes whose dialog is no row dialog, or that are left out, with why.
const std::map<std::string, std::string>& LeftOut() {
    static const std::map<std::string, std::string> left = {
        {"TBoardTestGate", "the fixture's"},
        {"TBoardTestLamp", "the fixture's"},
    };
    return left;
}

// The rows whose change is walked but not judged, with why.
const std::map<std::pair<std::string, std::string>, std::string>& RowsLeftOut() {
    static const std::map<std::pair<std::string, std::string>, std::string> left = {
        {{"TBTTaktgeber", "Intervall [x100ms]"},
         "it toggles on its own at the display's 100 ms refresh, which the fake clock does not hold"},
    };
    return left;
}

class RunWindowChangedRows : public test::BoardClickTest {
protected:
    void ClickInPanel(QToolButton& button) {
        QWidget& window = *button.window();
        EXPECT_TRUE(SpinUntil([&] { return button.isVisible(); }, 30000));
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(SpinUntil([&] { return test::Ready(&window); }, 30000));
        QTest::mouseClick(&button, Qt::LeftButton);
    }
};

// One walked component, the probe stepping before it, and what its walk has come to.
struct TWalked {
    std::string name;
    TIOBauteil* component = nullptr;
    TWalkProbe* probe = nullptr;
    int watched = 0;
    std::string entry;  // its entry in the configuration window
    std::vector<TRow> rows;
    bool learnt = false;
    bool changed = false;
    QByteArray record;
    std::array<std::set<std::pair<long double, std::string>>, kWatched> steadyBefore;
};

// Every component in one run, each with its probe; in every round each of them has its next row
// changed in one opening of the configuration window.
TEST_F(RunWindowChangedRows, EveryRowChangedDuringARunGoesOnFromTheRunsStateWithoutAStepOfNeither) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    RegisterClass<TWalkProbe>();
    platform::FakeClock clock;
    const platform::ScopedClock clockScope(clock);
    Panel()->Options.InternalBtn = true;
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);
    // The boxes a start or a window tells are closed with their OK.
    const auto answer = [](QWidget* modal) {
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                return true;
            }
        }
        return false;
    };
    handler = answer;
    // The windows are answered as soon as they are up.
    QTimer quick;
    quick.setInterval(1);
    QObject::connect(&quick, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) handler(modal);
    });
    quick.start();

    // Each component with its probe made before it, in rows of pairs far enough apart that no
    // wire meets another pair.
    std::vector<TWalked> walked;
    std::size_t placed = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (LeftOut().count(name) != 0 || FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) continue;
        SCOPED_TRACE(name);
        ++placed;
        auto* probe = dynamic_cast<TWalkProbe*>(PasteByName("TWalkProbe"));
        ASSERT_NE(probe, nullptr);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        if (!component->HasDialog) {
            Remove(component);
            Remove(probe);
            continue;
        }
        const int x = 300 + 6000 * static_cast<int>(walked.size() % 8);
        const int y = 300 + 3000 * static_cast<int>(walked.size() / 8);
        component->RuntimeAdjustable = true;
        probe->RuntimeAdjustable = false;
        component->MoveBy(x - component->X, y - component->Y);
        probe->MoveBy(x + 1700 - probe->X, y - probe->Y);
        TWalked w;
        w.name = name;
        w.component = component;
        w.probe = probe;
        w.watched = std::min<int>(kWatched, static_cast<int>(component->Outputs.size()));
        for (int k = 0; k < w.watched; ++k) {
            const TBauteilPin& output = *component->Outputs[static_cast<std::size_t>(k)];
            const TBauteilPin& input = *probe->Inputs[static_cast<std::size_t>(k)];
            Board().CreateSegment(QPoint(output.StubX, output.StubY), QPoint(input.StubX, input.StubY));
        }
        walked.push_back(std::move(w));
    }
    ASSERT_FALSE(walked.empty());
    const TWalkProbe& clockProbe = *walked.front().probe;
    // The run has taken at least n more steps.
    const auto stepsPass = [&](int n) {
        const int64_t from = clockProbe.Steps;
        return SpinUntil([&] { return clockProbe.Steps >= from + n; }, 60000);
    };
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    ASSERT_TRUE(stepsPass(5));

    std::size_t rowsChanged = 0;
    for (std::size_t r = 0;; ++r) {
        // This round's components: those whose rows are not yet learnt or not yet all changed.
        std::vector<TWalked*> round;
        for (TWalked& w : walked) {
            if (!w.learnt || r < w.rows.size()) round.push_back(&w);
        }
        if (round.empty()) break;
        SCOPED_TRACE("row " + std::to_string(r));
        // What the outputs show while nothing changes: one value each (an output that moves on
        // its own is not judged).
        for (TWalked* w : round) w->probe->Clear();
        ASSERT_TRUE(stepsPass(3));
        for (TWalked* w : round) {
            // Its entry: its caption (a pin's name) and its tag (a row may change the caption).
            const auto* pin = dynamic_cast<const TBTPin*>(w->component);
            w->entry = (pin != nullptr ? "Pin " + pin->PinName : w->component->GetCaption()) + " (" +
                       w->component->TypeTag + std::to_string(w->component->Number) + ")";
            w->steadyBefore = w->probe->Seen;
            w->probe->Clear();
            w->changed = false;
            w->record = TRunWindow::Record(*w->component);
        }
        std::size_t next = 0;
        TWalked* current = nullptr;
        bool pending = false;
        bool closing = false;
        bool closed = false;
        std::string missing;
        handler = [&](QWidget* modal) {
            if (auto* tree = qobject_cast<TObjektliste*>(modal)) {
                if (pending || closing || !TakesTheKeys(tree)) return true;
                if (next == round.size()) {
                    closing = true;
                    QTimer::singleShot(0, tree, [tree, &closed] {
                        QTest::mouseClick(tree->Button1(), Qt::LeftButton);
                        closed = true;
                    });
                    return true;
                }
                TWalked& w = *round[next];
                QTreeWidget* view = tree->VTree();
                QTreeWidgetItem* item = nullptr;
                for (int i = 0; i < view->topLevelItemCount(); ++i) {
                    const std::string text = ToCp1252(view->topLevelItem(i)->text(0));
                    if (text == w.entry) {
                        if (item != nullptr) missing += w.name + " has two entries; ";
                        item = view->topLevelItem(i);
                    }
                }
                if (item == nullptr) {
                    missing += w.name + " has no entry; ";
                    w.learnt = true;
                    ++next;
                    return true;
                }
                // Scrolled to first; the click goes where the entry shows.
                view->scrollToItem(item);
                const QPoint at = view->visualItemRect(item).center();
                if (view->itemAt(at) != item) return true;
                ++next;
                current = &w;
                pending = true;
                QWidget* port = view->viewport();
                QTimer::singleShot(0, tree, [port, at, &pending] {
                    QTest::mouseClick(port, Qt::LeftButton, {}, at);
                    QTest::mouseDClick(port, Qt::LeftButton, {}, at);
                    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
                    pending = false;
                });
                return true;
            }
            if (current == nullptr) return answer(modal);
            if (!test::Ready(modal)) {
                if (modal->isVisible()) QApplication::setActiveWindow(modal);
                return true;
            }
            TWalked& w = *current;
            current = nullptr;
            auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
            if (dialog == nullptr) {
                // A dialog of its own: confirmed as it came up, no row walked.
                w.learnt = true;
                return answer(modal);
            }
            if (!w.learnt) {
                w.rows = RowsOf(*dialog);
                w.learnt = true;
            }
            if (r < w.rows.size()) w.changed = ChangeRow(*dialog, w.rows[r]);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            return true;
        };
        ClickInPanel(*configuration);
        const bool done = SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 600000);
        handler = answer;
        ASSERT_TRUE(done) << "entry " << next << " of " << round.size();
        EXPECT_EQ(missing, "");
        ASSERT_TRUE(form->Run().Running());
        ASSERT_TRUE(stepsPass(5));
        // What they showed since the window opened, and what they settle at with the new setting.
        std::vector<std::array<std::set<std::pair<long double, std::string>>, kWatched>> seenAfterOk;
        for (TWalked* w : round) {
            seenAfterOk.push_back(w->probe->Seen);
            w->probe->Clear();
        }
        ASSERT_TRUE(stepsPass(3));
        for (std::size_t j = 0; j < round.size(); ++j) {
            TWalked& w = *round[j];
            if (r >= w.rows.size()) continue;
            SCOPED_TRACE(w.name + ": " + w.rows[r].caption.toStdString());
            EXPECT_TRUE(w.changed);
            if (TRunWindow::Record(*w.component) != w.record) ++rowsChanged;
            if (RowsLeftOut().count({w.name, w.rows[r].caption.toStdString()}) != 0) continue;
            const auto& steadyAfter = w.probe->Seen;
            for (int k = 0; k < w.watched; ++k) {
                const auto i = static_cast<std::size_t>(k);
                if (w.steadyBefore[i].size() != 1 || steadyAfter[i].size() != 1) continue;
                const auto text = [](const std::pair<long double, std::string>& seen) {
                    return std::to_string(static_cast<double>(seen.first)) + " \"" + seen.second + "\"";
                };
                for (const auto& seen : seenAfterOk[j][i]) {
                    EXPECT_TRUE(seen == *w.steadyBefore[i].begin() || seen == *steadyAfter[i].begin())
                        << "output " << k << " showed " << text(seen) << " between "
                        << text(*w.steadyBefore[i].begin()) << " and " << text(*steadyAfter[i].begin());
                }
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    handler = nullptr;
    EXPECT_GT(placed, 100U);
    // The rows the dialogs show and let a user change (67 at this writing) reach the records.
    EXPECT_GT(rowsChanged, 60U);
    Panel()->Options.InternalBtn = false;
}

}  // namespace
}  // namespace nemrix
