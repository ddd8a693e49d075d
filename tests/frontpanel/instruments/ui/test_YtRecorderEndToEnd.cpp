// The Y(t) recorder in the program, offscreen: pasted from the palette's stream onto the main
// board it gets its element on the front panel, coupled so that the element's record and stop
// buttons run the component during a run, and the run's end stops the recording.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

#include "core/editor/BoardEditor.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"

namespace nemrix {
namespace {

class YtRecorderEndToEnd : public test::MainFormTest {};

TEST_F(YtRecorderEndToEnd, ButtonsRunTheComponentDuringARun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TBTGraf* recorder = Paste<TBTGraf>(1000, 1000);
    ASSERT_NE(recorder, nullptr);
    auto* element = dynamic_cast<TFPGraf*>(recorder->FrontElement);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->ElementName, "YT1");

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    element->Controls->SB_Start->click();
    EXPECT_TRUE(recorder->Recording);
    EXPECT_TRUE(element->HiTimer().Enabled());
    EXPECT_EQ(element->Controls->StatusLabel->text(), "REC");
    StopRunByKey();
    EXPECT_FALSE(recorder->Recording);
    EXPECT_FALSE(element->HiTimer().Enabled());
}

// Records the left presses that reach a button and keeps them from it (its dialogs stay shut).
class TPressCatcher : public QObject {
public:
    int Presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
        if (event->type() == QEvent::MouseButtonPress) ++Presses;
        return true;
    }
};

// A pointer event handed to the panel's window as the window system hands it: the window finds
// the widget under it.
void Pointer(QWidget* top, QEvent::Type type, const QPoint& at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(top->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(top->windowHandle(), &event);
}

void Click(QWidget* top, const QPoint& at) {
    Pointer(top, QEvent::MouseMove, at);
    Pointer(top, QEvent::MouseButtonPress, at);
    Pointer(top, QEvent::MouseButtonRelease, at);
}

// The pointer as the window system gives it: to the panel's window at the button's place there,
// found by the window's own look-up of the widget under it.
TEST_F(YtRecorderEndToEnd, ToolBarButtonsTakeThePointerDuringARun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TBTGraf* recorder = Paste<TBTGraf>(1000, 1000);
    ASSERT_NE(recorder, nullptr);
    auto* element = dynamic_cast<TFPGraf*>(recorder->FrontElement);
    ASSERT_NE(element, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    QApplication::processEvents();

    QWidget* top = element->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    ASSERT_TRUE(top->isVisible());
    const auto placeOf = [&](QWidget* button) { return button->mapTo(top, button->rect().center()); };

    const TYT_Control& c = *element->Controls;
    // Recording (the element's buttons partly locked): the record button by the pointer too.
    Click(top, placeOf(c.SB_Start));
    EXPECT_TRUE(recorder->Recording);
    EXPECT_FALSE(c.SB_Load->isEnabled());
    for (QToolButton* button : {c.SB_Print, c.SB_Save, c.SB_YRange, c.SB_ZoomPlus}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(button->isVisible());
        EXPECT_TRUE(button->isEnabled());
        const QPoint at = placeOf(button);
        EXPECT_EQ(top->childAt(at), button);
        Pointer(top, QEvent::MouseMove, at);
        EXPECT_TRUE(button->underMouse());
        TPressCatcher catcher;
        button->installEventFilter(&catcher);
        Click(top, at);
        button->removeEventFilter(&catcher);
        EXPECT_EQ(catcher.Presses, 1);
    }

    // The toggle hides the tool bar and shows it again.
    ASSERT_TRUE(element->BedienteilSichtbar());
    Click(top, placeOf(element->ToggleButton));
    EXPECT_FALSE(element->BedienteilSichtbar());
    Click(top, placeOf(element->ToggleButton));
    EXPECT_TRUE(element->BedienteilSichtbar());
    StopRunByKey();
}

// A run started while a placement from the palette still follows the mouse: the board, which
// holds the pointer for the placement, lets go of it, or every pointer event (on the front panel
// too) would go to the board, which takes none during a run.
TEST_F(YtRecorderEndToEnd, RunStartedDuringAPlacementLeavesThePointerFree) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(Paste<TBTGraf>(1000, 1000), nullptr);
    TBoardView& view = form->BoardView();
    view.Editor().PlacingStarted();
    ASSERT_TRUE(view.HoldsPointer());
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    EXPECT_FALSE(view.HoldsPointer());
    StopRunByKey();
}

// Every button an instrument's element shows during a run is the widget the panel's window finds
// under the pointer at the button's middle.
void ExpectButtonsOnTop(QWidget* element) {
    ASSERT_NE(element, nullptr);
    QApplication::processEvents();
    QWidget* top = element->window();
    int checked = 0;
    for (QAbstractButton* button : element->findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) continue;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(top->childAt(button->mapTo(top, button->rect().center())), button);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

class InstrumentButtonsEndToEnd : public test::MainFormTest {
protected:
    template <class TComponent>
    void Check() {
        ASSERT_NO_FATAL_FAILURE(Start());
        TComponent* component = Paste<TComponent>(1000, 1000);
        ASSERT_NE(component, nullptr);
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ExpectButtonsOnTop(component->FrontElement);
        StopRunByKey();
    }
};

TEST_F(InstrumentButtonsEndToEnd, YtRecorder) { Check<TBTGraf>(); }
TEST_F(InstrumentButtonsEndToEnd, Oscilloscope) { Check<TBT_Scope>(); }

}  // namespace
}  // namespace nemrix
