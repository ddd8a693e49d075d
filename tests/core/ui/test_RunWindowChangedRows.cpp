// Every component class the program registers (the drivers aside: their settings make their
// devices, and they start again, as the walk of the untouched windows and the drivers' own tests
// show) runs alone with a probe before it, its inputs open and steady, the clock standing. Its
// dialog is opened in the configuration window during the run (F9, the panel's "Anwendung" button,
// a double click on its entry) once for every row a user can change there, that row alone changed
// the way a user changes it (a check box clicked, a list moved on by a key, a number stepped up, a
// text typed on), and confirmed with its OK. After every OK no output the probe watches shows a
// value or a text in any step that neither the old nor the new setting gives it (what it showed
// before the window, what it settles at after it), and the run goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

#include "core/model/Props.h"
#include "core/run/RunWindow.h"
#include "core/stream/Codepage.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/RunWindowTest.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/Io_ports.h"
#include "platform/Clock.h"
#include "uikit/ui/KitCustomEdit.h"
#include "uikit/ui/KitCustomExtSpinEdit.h"

namespace nemrix {
namespace {

using test::SpinUntil;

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

class RunWindowChangedRows : public test::BoardClickTest {
protected:
    // The run has taken at least n more steps.
    bool StepsPass(int n) {
        const int64_t from = Board().StepCounter;
        return SpinUntil([&] { return Board().StepCounter >= from + n; }, 30000);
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
};

// The rows a user can change in a row dialog: those with a caption and a control of a kind below.
enum class TRowKind { Check, List, Number, Text };

struct TRow {
    QString caption;
    TRowKind kind;
};

bool KindOf(QWidget* control, TRowKind& kind) {
    if (!control->isVisible() || !control->isEnabled()) return false;
    if (qobject_cast<QCheckBox*>(control) != nullptr || control->findChild<QCheckBox*>() != nullptr) {
        kind = TRowKind::Check;
    } else if (qobject_cast<QComboBox*>(control) != nullptr) {
        kind = TRowKind::List;
    } else if (dynamic_cast<TKitCustomExtSpinEdit*>(control) != nullptr) {
        kind = TRowKind::Number;
    } else if (dynamic_cast<TKitCustomEdit*>(control) != nullptr) {
        kind = TRowKind::Text;
    } else {
        return false;
    }
    return true;
}

std::vector<TRow> RowsOf(TDefault_Dlg& dialog) {
    std::vector<TRow> rows;
    for (TPropRowWidget* row : dialog.findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text().isEmpty() || row->Controls().empty()) continue;
        TRowKind kind = TRowKind::Check;
        if (KindOf(row->Controls().front(), kind)) rows.push_back({row->NameLabel->text(), kind});
    }
    return rows;
}

// The row changed as a user changes it; false when the dialog has no such row.
bool ChangeRow(TDefault_Dlg& dialog, const TRow& wanted) {
    for (TPropRowWidget* row : dialog.findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text() != wanted.caption || row->Controls().empty()) continue;
        QWidget* control = row->Controls().front();
        switch (wanted.kind) {
            case TRowKind::Check: {
                auto* check = qobject_cast<QCheckBox*>(control);
                if (check == nullptr) check = control->findChild<QCheckBox*>();
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
                return true;
            }
            case TRowKind::List: {
                auto* list = qobject_cast<QComboBox*>(control);
                list->setFocus(Qt::TabFocusReason);
                const bool last = list->currentIndex() + 1 >= list->count();
                QTest::keyClick(QApplication::focusWidget(), last ? Qt::Key_Up : Qt::Key_Down);
                return true;
            }
            case TRowKind::Number:
            case TRowKind::Text: {
                QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
                QWidget* typing = QApplication::focusWidget();
                if (typing == nullptr) return false;
                if (wanted.kind == TRowKind::Number) {
                    QTest::keyClick(typing, Qt::Key_Up);
                } else {
                    QTest::keyClick(typing, Qt::Key_End);
                    QTest::keyClicks(typing, QStringLiteral("1"));
                }
                return true;
            }
        }
    }
    return false;
}

// The whole walk takes longer than a suite of the run may (every class, a run and a window for each
// of its rows): it is run on its own with --gtest_also_run_disabled_tests.
TEST_F(RunWindowChangedRows, DISABLED_EveryRowChangedDuringARunGoesOnFromTheRunsStateWithoutAStepOfNeither) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    RegisterClass<TWalkProbe>();
    platform::FakeClock clock;
    const platform::ScopedClock clockScope(clock);
    Panel()->Options.InternalBtn = true;
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);
    // The boxes a start or a window tells are closed with their OK.
    handler = [](QWidget* modal) {
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                return true;
            }
        }
        return false;
    };
    const auto answer = handler;

    std::size_t walked = 0;
    std::size_t rowsChanged = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (LeftOut().count(name) != 0 || FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) continue;
        SCOPED_TRACE(name);
        const std::size_t objects = Board().Objects.size();
        auto* probe = dynamic_cast<TWalkProbe*>(PasteByName("TWalkProbe"));
        ASSERT_NE(probe, nullptr);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        ++walked;
        if (!component->HasDialog) {
            Board().SelectAll(false);
            while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
            continue;
        }
        component->RuntimeAdjustable = true;
        component->MoveBy(300 - component->X, 300 - component->Y);
        probe->MoveBy(2000 - probe->X, 300 - probe->Y);
        const int watched = std::min<int>(kWatched, static_cast<int>(component->Outputs.size()));
        for (int k = 0; k < watched; ++k) {
            const TBauteilPin& output = *component->Outputs[static_cast<std::size_t>(k)];
            const TBauteilPin& input = *probe->Inputs[static_cast<std::size_t>(k)];
            Board().CreateSegment(QPoint(output.StubX, output.StubY), QPoint(input.StubX, input.StubY));
        }
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        ASSERT_TRUE(StepsPass(5));

        // The rows, learnt as the dialog first comes up; one changed each time.
        std::vector<TRow> rows;
        bool learnt = false;
        for (std::size_t r = 0; !learnt || r < rows.size(); ++r) {
            // What the outputs show while nothing changes: one value each (an output that moves
            // on its own is not judged).
            probe->Clear();
            ASSERT_TRUE(StepsPass(3));
            const auto steadyBefore = probe->Seen;
            probe->Clear();
            bool changed = false;
            int stage = 0;
            handler = [&](QWidget* modal) {
                if (auto* tree = qobject_cast<TObjektliste*>(modal)) {
                    if (!test::Ready(tree)) return true;
                    QTreeWidget* view = tree->VTree();
                    if (stage == 0) {
                        QTreeWidgetItem* entry = nullptr;
                        for (int i = 0; i < view->topLevelItemCount() && entry == nullptr; ++i) {
                            QTreeWidgetItem* item = view->topLevelItem(i);
                            if (!item->text(0).contains(QStringLiteral("->"))) entry = item;
                        }
                        if (entry == nullptr) return true;
                        stage = 1;
                        QWidget* port = view->viewport();
                        const QPoint at = view->visualItemRect(entry).center();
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
                if (stage != 1) return answer(modal);
                if (!test::Ready(modal)) {
                    if (modal->isVisible()) QApplication::setActiveWindow(modal);
                    return true;
                }
                auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
                if (dialog == nullptr) {
                    // A dialog of its own: confirmed as it came up, no row walked.
                    learnt = true;
                    stage = 2;
                    return answer(modal);
                }
                if (!learnt) {
                    rows = RowsOf(*dialog);
                    learnt = true;
                }
                if (r < rows.size()) changed = ChangeRow(*dialog, rows[r]);
                stage = 2;
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                return true;
            };
            const QByteArray record = TRunWindow::Record(*component);
            ClickInPanel(*configuration);
            const bool closed =
                SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 30000);
            handler = answer;
            ASSERT_TRUE(closed) << "stage " << stage;
            if (r >= rows.size()) break;
            SCOPED_TRACE(rows[r].caption.toStdString());
            EXPECT_TRUE(changed);
            ASSERT_TRUE(form->Run().Running());
            ASSERT_TRUE(StepsPass(5));
            // What it settles at with the new setting.
            const auto seenAfterOk = probe->Seen;
            probe->Clear();
            ASSERT_TRUE(StepsPass(3));
            const auto steadyAfter = probe->Seen;
            if (TRunWindow::Record(*component) != record) ++rowsChanged;
            for (int k = 0; k < watched; ++k) {
                const auto i = static_cast<std::size_t>(k);
                if (steadyBefore[i].size() != 1 || steadyAfter[i].size() != 1) continue;
                const auto text = [](const std::pair<long double, std::string>& seen) {
                    return std::to_string(static_cast<double>(seen.first)) + " \"" + seen.second + "\"";
                };
                for (const auto& seen : seenAfterOk[i]) {
                    EXPECT_TRUE(seen == *steadyBefore[i].begin() || seen == *steadyAfter[i].begin())
                        << "output " << k << " showed " << text(seen) << " between " << text(*steadyBefore[i].begin())
                        << " and " << text(*steadyAfter[i].begin());
                }
            }
        }
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        Board().SelectAll(false);
        while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
    }
    handler = nullptr;
    EXPECT_GT(walked, 100U);
    EXPECT_GT(rowsChanged, 100U);
    Panel()->Options.InternalBtn = false;
}

}  // namespace
}  // namespace nemrix
