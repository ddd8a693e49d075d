// What the user confirms in an element's dialog between two runs is what the next run starts
// with, while the project's panel settings are kept from run to run ("Letzte Einstellung merken",
// on in a new project): the element is double-clicked on the panel, a value is changed in the real
// dialog and confirmed with its OK button, and the run is started with F9 and stopped with Esc.
// What a run leaves (a knob's position) still comes back at the next start, also when a dialog of
// the element was confirmed in between.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Iobt.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/ui/DrawnWidget.h"
#include "frontpanel/elements/BT_Poti_analog.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/instruments/BT_Schaltuhr.h"
#include "frontpanel/instruments/BT_TagesSchaltuhr.h"
#include "frontpanel/instruments/BT_WochenSchaltuhr.h"
#include "frontpanel/instruments/BT_XY_Schreiber.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/DLG_WochenSchaltuhr.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/TimeSwitchElement.h"
#include "frontpanel/ui/Sizer.h"
#include "platform/FileName.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// Selects what the control holds and types the text over it, as the user does after a click.
void TypeOver(QWidget* control, const QString& text) {
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(6, control->height() / 2));
    QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : control;
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys, text);
}

// The row of the shown property dialog with this caption (the n-th of that caption), or nullptr.
TPropRowWidget* Row(QWidget* dialog, const QString& caption, int n = 0) {
    for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel->text() == caption && n-- == 0) return row;
    }
    return nullptr;
}

// In the shown property dialog: the text typed into the n-th row of the caption, then OK.
std::function<bool(QWidget*)> TypeIntoRow(QString caption, int n, QString text) {
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
        if (dialog == nullptr) return false;
        TPropRowWidget* row = Row(dialog, caption, n);
        EXPECT_NE(row, nullptr) << caption.toStdString();
        if (row == nullptr || row->Controls().empty()) return false;
        TypeOver(row->Controls()[0], text);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return true;
    };
}

// In the shown switching-time dialog: the hour typed into the hour field, then a click on "Neu"
// (a new entry) or, with `line`, a click on that line of the list first (the entry edited in
// place); then OK.
std::function<bool(QWidget*)> SwitchingHour(int line, int hour) {
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<TWochenUhr_Dlg*>(modal);
        if (dialog == nullptr) return false;
        if (line >= 0) {
            QListWidgetItem* item = dialog->ZeitenListbox->item(line);
            EXPECT_NE(item, nullptr);
            if (item == nullptr) return false;
            QTest::mouseClick(dialog->ZeitenListbox->viewport(), Qt::LeftButton, Qt::NoModifier,
                              dialog->ZeitenListbox->visualItemRect(item).center());
        }
        TypeOver(dialog->STD, QString::number(hour));
        if (line < 0) QTest::mouseClick(dialog->NeuBtn, Qt::LeftButton);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        return true;
    };
}

std::string HourOfFirstEntry(TFP_Element& e) {
    const auto& times = static_cast<TTimeSwitchElement&>(e).Times();
    return times.empty() ? "none" : std::to_string(times.front().Hour);
}

class PanelSettingsBetweenRuns : public test::MainFormTest {
protected:
    // The key typed into the widget of the window that has the keys (the window when none has).
    static void Type(QWidget& window, int key) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus != nullptr && focus->window() == &window ? focus : &window;
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        QApplication::processEvents();
    }
    void Activate(QWidget& window) {
        window.show();
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(SpinUntil([&] { return window.isActiveWindow(); }, 30000));
    }
    void F9() {
        ASSERT_NO_FATAL_FAILURE(Activate(*form));
        Type(*form, Qt::Key_F9);
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }, 30000));
    }
    void Esc() {
        ASSERT_NO_FATAL_FAILURE(Activate(*Panel()));
        Type(*Panel(), Qt::Key_Escape);
        ASSERT_TRUE(SpinUntil([&] { return !form->Run().Running(); }, 30000));
    }
    // A double click through the panel window (its events find their widget as the user's do)
    // on a place where the window shows the element, with the dialog that opens answered.
    void DoubleClick(TFP_Element& element, std::function<bool(QWidget*)> answer) {
        TFrontplatte& panel = *Panel();
        ASSERT_NO_FATAL_FAILURE(Activate(panel));
        std::optional<QPoint> at;
        for (int y = 1; y < element.height() && !at; y += 3) {
            for (int x = 1; x < element.width() && !at; x += 3) {
                const QPoint inPanel = element.mapTo(&panel, QPoint(x, y));
                QWidget* under = test::DrawnWidgetAt(panel, inPanel);
                if (under == &element || element.isAncestorOf(under)) at = inPanel;
            }
        }
        ASSERT_TRUE(at.has_value()) << element.metaObject()->className();
        bool answered = false;
        handler = [&](QWidget* modal) {
            if (answered) return false;
            // The user acts in the dialog once it has the keys: its activation may still be on
            // its way when it first shows.
            if (!modal->isActiveWindow()) return true;
            answered = answer(modal);
            return answered;
        };
        QTest::mouseDClick(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier, *at);
        EXPECT_TRUE(SpinUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 30000))
            << element.metaObject()->className();
        handler = nullptr;
    }
};

TEST_F(PanelSettingsBetweenRuns, ADialogsChangeBetweenRunsIsWhatTheNextRunStartsWith) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(Panel(), nullptr);
    // Every element kind whose dialog sets what its settings keep: the value shown before, the
    // change made in its dialog, the value shown after.
    struct TCase {
        const char* name;
        TIOBauteil* component;
        std::function<bool(QWidget*)> prepare;  // before the first run, when the value needs one
        std::function<bool(QWidget*)> change;
        std::function<std::string(TFP_Element&)> read;
        std::string before, after;
    };
    const auto unitOf = [](TFP_Element& e) { return static_cast<TFPGraf&>(e).YUnit; };
    const auto xUnitOf = [](TFP_Element& e) { return static_cast<TFPXY&>(e).XUnit; };
    const auto channelName = [](TFP_Element& e) {
        auto& analyser = static_cast<TFP_Analyser&>(e);
        return analyser.Analyser != nullptr ? analyser.Analyser->ChannelName(0) : std::string("no window");
    };
    const auto alarmHour = [](TFP_Element& e) {
        const double days = static_cast<TSchaltUhr&>(e).AlarmTime();
        return std::to_string(std::lround((days - std::floor(days)) * 86400.0) / 3600);
    };
    std::vector<TCase> cases = {
        {"weekly time switch", Paste<TBTWochenSchaltuhr>(600, 600), SwitchingHour(-1, 9), SwitchingHour(0, 17),
         HourOfFirstEntry, "9", "17"},
        {"daily time switch", Paste<TBTTagesSchaltuhr>(1200, 600), SwitchingHour(-1, 9), SwitchingHour(0, 17),
         HourOfFirstEntry, "9", "17"},
        {"alarm clock", Paste<TBTSchaltUhr>(1800, 600), nullptr, TypeIntoRow(QStringLiteral("Zeit"), 0, "6"),
         alarmHour, "0", "6"},
        {"Y(t) recorder", Paste<TBTGraf>(600, 1400), nullptr, TypeIntoRow(QStringLiteral("Einheit"), 0, "kPa"),
         unitOf, "mV", "kPa"},
        {"X/Y recorder", Paste<TBTXY>(1200, 1400), nullptr, TypeIntoRow(QStringLiteral("Einheit"), 0, "Hz"),
         xUnitOf, "mV", "Hz"},
        {"logic analyser", Paste<TBT_Analyser>(1800, 1400), nullptr,
         TypeIntoRow(QStringLiteral("Kanal 0"), 0, "Takt"), channelName, "Data 0", "Takt"},
    };
    const auto element = [](const TCase& c) -> TFP_Element& { return *c.component->FrontElement; };
    for (const TCase& c : cases) {
        ASSERT_NE(c.component, nullptr) << c.name;
        ASSERT_NE(c.component->FrontElement, nullptr) << c.name;
    }
    EXPECT_TRUE(Panel()->Options.AutoSave);

    // A first run and its stop write the panel's settings as they are.
    ASSERT_NO_FATAL_FAILURE(F9());
    ASSERT_NO_FATAL_FAILURE(Esc());
    for (const TCase& c : cases) {
        if (c.prepare) {
            ASSERT_NO_FATAL_FAILURE(DoubleClick(element(c), c.prepare)) << c.name;
        }
    }
    ASSERT_NO_FATAL_FAILURE(F9());
    ASSERT_NO_FATAL_FAILURE(Esc());
    for (const TCase& c : cases) EXPECT_EQ(c.read(element(c)), c.before) << c.name;

    // Between two runs each value is changed in its dialog and confirmed.
    for (const TCase& c : cases) {
        ASSERT_NO_FATAL_FAILURE(DoubleClick(element(c), c.change)) << c.name;
        EXPECT_EQ(c.read(element(c)), c.after) << c.name;
    }
    // The next run starts with it, and so does the one after.
    ASSERT_NO_FATAL_FAILURE(F9());
    for (const TCase& c : cases) EXPECT_EQ(c.read(element(c)), c.after) << c.name << ", first run";
    ASSERT_NO_FATAL_FAILURE(Esc());
    ASSERT_NO_FATAL_FAILURE(F9());
    for (const TCase& c : cases) EXPECT_EQ(c.read(element(c)), c.after) << c.name << ", second run";
    ASSERT_NO_FATAL_FAILURE(Esc());
    // The time switches switch at the new time: their lists hold the one entry at 17 o'clock.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(static_cast<TTimeSwitchElement&>(element(cases[i])).Times().size(), 1u);
}

TEST_F(PanelSettingsBetweenRuns, AKnobsPositionALastRunLeftComesBackAfterItsDialogBetweenRuns) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* component = Paste<TBTPoti>(800, 800);
    ASSERT_NE(component, nullptr);
    auto* knob = dynamic_cast<TPoti*>(component->FrontElement);
    ASSERT_NE(knob, nullptr);
    // In a run the user turns the knob to its end (a click on it, then the End key).
    ASSERT_NO_FATAL_FAILURE(F9());
    ASSERT_NO_FATAL_FAILURE(Activate(*Panel()));
    QTest::mouseClick(knob, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(QApplication::focusWidget(), knob);
    QTest::keyClick(knob, Qt::Key_End);
    const double end = knob->GetValue();
    EXPECT_EQ(end, knob->MaxWert());
    EXPECT_NE(end, knob->DefaultValue);
    ASSERT_NO_FATAL_FAILURE(Esc());
    // Between runs its dialog is confirmed (the edited panel shows the preset afterwards).
    ASSERT_NO_FATAL_FAILURE(DoubleClick(*knob, [](QWidget* modal) {
        auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
        if (dialog == nullptr) return false;
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return true;
    }));
    EXPECT_EQ(knob->GetValue(), knob->DefaultValue);
    // The next run starts where the last one left the knob.
    ASSERT_NO_FATAL_FAILURE(F9());
    EXPECT_EQ(knob->GetValue(), end);
    ASSERT_NO_FATAL_FAILURE(Esc());
}

TEST_F(PanelSettingsBetweenRuns, ADialogBeforeTheFirstRunWritesNoSettingsFile) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* component = Paste<TBTGraf>(800, 800);
    ASSERT_NE(component, nullptr);
    auto& recorder = static_cast<TFPGraf&>(*component->FrontElement);
    ASSERT_NO_FATAL_FAILURE(Activate(*Panel()));
    ASSERT_NO_FATAL_FAILURE(DoubleClick(recorder, TypeIntoRow(QStringLiteral("Einheit"), 0, "bar")));
    EXPECT_EQ(recorder.YUnit, "bar");
    const QString file = PathToQ(TFrontplatte::DefaultSettingsFileName(std::string()));
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_NO_FATAL_FAILURE(F9());
    EXPECT_EQ(recorder.YUnit, "bar");
    ASSERT_NO_FATAL_FAILURE(Esc());
    EXPECT_TRUE(QFileInfo::exists(file));
}

}  // namespace
}  // namespace nemrix
