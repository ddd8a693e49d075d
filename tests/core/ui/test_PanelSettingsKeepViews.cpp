// OK in the panel window's settings dialog during a run leaves the panel's scrolled elements as
// the user sees them: a text display fed with more lines than it shows, also while the dialog is
// open, goes on following the last line, or keeps the rows the user scrolled it to, and the field
// below stays filled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>

#include "core/ui/Dlg_Default.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "uikit/ui/KitMemo.h"
#include "uikit/ui/KitScrollBar.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class PanelSettingsKeepViews : public test::MainFormTest {
protected:
    void ActivatePanel(TFrontplatte& panel) {
        panel.show();
        panel.raise();
        panel.activateWindow();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(SpinUntil([&] { return panel.isActiveWindow(); }, 30000));
    }
    // The panel's settings opened with its tool button and confirmed untouched with OK; whileOpen
    // runs while the dialog is open (the run goes on meanwhile).
    void ConfirmSettings(TFrontplatte& panel, int& dialogs, const std::function<void()>& whileOpen = {}) {
        handler = [&](QWidget* modal) {
            auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
            if (dialog == nullptr) return false;
            if (!modal->isActiveWindow()) return true;
            ++dialogs;
            if (whileOpen) whileOpen();
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(ActivatePanel(panel));
        QToolButton* button = panel.Button("DlgBtn");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(SpinUntil([&] { return dialogs > 0 && QApplication::activeModalWidget() == nullptr; }, 30000));
        handler = nullptr;
        QApplication::processEvents();
    }
    // A click as the user makes it: to the widget of the panel window under the point of w.
    static void ClickAt(TFrontplatte& panel, QWidget& w, QPoint at) {
        const QPoint inWindow = w.mapTo(&panel, at);
        QWidget* under = panel.childAt(inWindow);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(&panel, inWindow));
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    }
};

TEST_F(PanelSettingsKeepViews, OkInThePanelSettingsDuringARunKeepsTheTextDisplaysView) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    auto* component = Paste<TBTASCII_Display>(600, 600);
    ASSERT_NE(component, nullptr);
    auto* display = dynamic_cast<TASCII_Display*>(component->FrontElement);
    ASSERT_NE(display, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    // Written as the circuit writes: line by line, shown at the panel's refresh.
    int written = 0;
    const auto feed = [&](int lines) {
        for (int i = 0; i < lines; ++i, ++written) {
            for (char c : "line " + std::to_string(written)) display->PutChar(static_cast<uint8_t>(c));
            display->PutChar(13);
        }
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    };
    feed(60);
    TKitMemo& memo = display->Memo();
    TKitScrollBar* bar = memo.VerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const int rows = memo.VisibleRows();
    ASSERT_GT(rows, 2);
    // The view filled down to its last row (the field has no empty part below the text).
    const auto filled = [&] { return memo.TopRow() + memo.RowCapacity() - 1 <= memo.RowCount() + 1; };

    struct TCase {
        const char* name;
        int upClicks;  // on the bar's upper arrow before the dialog
    } cases[] = {{"following the last line", 0}, {"scrolled up by the user", 7}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        feed(5);
        const TRect track = bar->TrackRect();
        const QPoint upperArrow(track.Left + track.Width() / 2, track.Top + bar->ButtonWidth() / 2);
        for (int i = 0; i < c.upClicks; ++i) ASSERT_NO_FATAL_FAILURE(ClickAt(*panel, *bar, upperArrow));
        const int top = memo.TopRow();
        // The harness scrolls: the view is where the clicks left it.
        EXPECT_EQ(top, bar->Max() - c.upClicks);
        ASSERT_TRUE(filled());
        const QString topText = memo.GetLine(top - 1);
        int dialogs = 0;
        // The circuit writes on while the dialog is open.
        ASSERT_NO_FATAL_FAILURE(ConfirmSettings(*panel, dialogs, [&] { feed(2); }));
        EXPECT_EQ(dialogs, 1);
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
        // Following the last line, the view went on with the two new ones; scrolled up, it
        // shows the rows it showed.
        const int shown = c.upClicks == 0 ? top + 2 : top;
        EXPECT_EQ(memo.TopRow(), shown);
        EXPECT_EQ(bar->Position(), shown);
        if (c.upClicks != 0) {
            EXPECT_EQ(memo.GetLine(memo.TopRow() - 1), topText);
        }
        EXPECT_TRUE(filled()) << memo.TopRow() << " " << memo.RowCount();
        EXPECT_EQ(memo.VisibleRows(), rows);
        if (c.upClicks == 0) {
            // Text written after it: the view still follows the last line.
            feed(3);
            EXPECT_EQ(memo.TopRow(), shown + 3);
            EXPECT_TRUE(filled()) << memo.TopRow() << " " << memo.RowCount();
        }
    }
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(SpinUntil([&] { return !form->Run().Running(); }, 30000));
}

}  // namespace
}  // namespace nemrix
