// Page editing: selection frames, resizing through the handles, moving in grid steps, the rubber
// band, right clicks, the context menu's enabling and actions, and alignment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <functional>

#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "core/model/Iobt.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "frontpanel/ui/Sizer.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::TTenKeys;

class TSquare : public fptest::THotkeyElement<0> {
public:
    long double AspectRatio() const override { return 1.0L; }
};

// Standard dialog only; OK.
class TDialogElement : public fptest::THotkeyElement<0> {
public:
    int EditProperties() override { return FinishPropertyDialog(BeginPropertyDialog(0)); }
};

class TOkPresenter : public TPropDialogPresenter {
public:
    TOkPresenter() : previous_(PropDialogPresenter()) { SetPropDialogPresenter(this); }
    ~TOkPresenter() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog&) override { return 1; }

private:
    TPropDialogPresenter* previous_;
};

class FPEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        saved_ = FrontPanelState();
        savedCascade_ = DefaultPositionCascade();
        FrontPanelState() = TFrontPanelState{};
        FrontPanelState().SetModified = [this] { ++modified; };
        page.resize(400, 300);
    }
    void TearDown() override {
        FrontPanelState() = saved_;
        DefaultPositionCascade() = savedCascade_;
    }

    template <class T = TTenKeys>
    T* Add(QRect bounds) {
        auto* e = static_cast<T*>(page.AddElement(NewObject<T>()));
        e->setGeometry(bounds);
        return e;
    }
    void Select(TFP_Element* e) { page.SelectElement(page.IndexOfElement(e)); }
    TSizer* FrameOf(TFP_Element* e) { return page.FrameOfCell(page.Elements[std::size_t(page.IndexOfElement(e))].get()); }
    QPoint PagePos(TFP_Element* e) { return e->mapTo(&page, QPoint(0, 0)); }
    QPoint Centre(TFP_Element* e) { return e->mapTo(&page, e->rect().center()); }

    // The page shown as a window of its own, as the panel window shows it.
    void ShowPage() {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // A right click at the page point, as the user makes it: while the menu it opens is up,
    // `whileOpen` gets it (and may choose an item); what is still open then is closed.
    void RightClick(QPoint at, const std::function<void(QMenu&)>& whileOpen) {
        ASSERT_TRUE(test::RightClickMenu(&page, at, whileOpen));
    }

    static void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, modifiers);
        QApplication::sendEvent(w, &event);
    }
    // The widget a click at the page point reaches: disabled elements pass it to their parent.
    QWidget* Target(QPoint p) {
        QWidget* w = page.childAt(p);
        while (w != nullptr && w != &page && (!w->isEnabled() || dynamic_cast<TSizer*>(w) == nullptr)) {
            w = w->parentWidget();
        }
        return w != nullptr ? w : &page;
    }
    // A drag in frame coordinates from a to b.
    void Drag(TSizer* f, QPoint a, QPoint b, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Send(f, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, modifiers);
        Send(f, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, modifiers);
        Send(f, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, modifiers);
    }

    TDesign page;
    int modified = 0;

private:
    TFrontPanelState saved_;
    QPoint savedCascade_;
};

TEST_F(FPEditingTest, ResizingThroughTheHandles) {
    FrontPanelState().GridStep = 1;
    struct Case {
        int handle;
        QPoint grab;  // a point of the handle (frame 52 x 52)
        QPoint drag;
        bool square;
        QRect result;  // element bounds on the page afterwards
    };
    const Case cases[] = {
        {8, {48, 48}, {10, 20}, false, {100, 100, 40, 60}},
        {8, {48, 48}, {20, 10}, false, {100, 100, 60, 50}},
        {3, {2, 48}, {-10, 20}, false, {90, 100, 50, 60}},
        {8, {48, 48}, {10, 20}, true, {100, 100, 60, 60}},
        {1, {2, 2}, {-20, -5}, true, {80, 80, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        TFP_Element* e = c.square ? static_cast<TFP_Element*>(Add<TSquare>({100, 100, 40, 40}))
                                  : static_cast<TFP_Element*>(Add({100, 100, 40, 40}));
        Select(e);
        TSizer* f = FrameOf(e);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->HandleAt(c.grab), c.handle);
        Drag(f, c.grab, c.grab + c.drag);
        EXPECT_EQ(QRect(PagePos(e), e->size()), c.result);
        EXPECT_EQ(f->size(), e->size() + QSize(12, 12));
        EXPECT_TRUE(FrontPanelState().EditPending);
        page.DeleteElement(e);
    }
    EXPECT_GT(modified, 0);
}

TEST_F(FPEditingTest, MovesInGridSteps) {
    FrontPanelState().GridStep = 8;
    TFP_Element* e = Add({104, 96, 40, 40});
    Select(e);
    TSizer* f = FrameOf(e);
    Drag(f, {26, 26}, {39, 26});
    EXPECT_EQ(PagePos(e), QPoint(112, 96));
    Drag(f, {26, 26}, {39, 26}, Qt::ControlModifier);
    EXPECT_EQ(PagePos(e), QPoint(125, 96));

    // Shift carries the edge onto the grid in small steps.
    page.Deselect(-1);
    e->move(13, 96);
    Select(e);
    f = FrameOf(e);
    Send(f, QEvent::MouseButtonPress, {26, 26}, Qt::LeftButton, Qt::LeftButton);
    std::vector<int> lefts;
    for (int i = 0; i < 4; ++i) {
        Send(f, QEvent::MouseMove, QPoint(27, 26), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        lefts.push_back(PagePos(e).x());
    }
    Send(f, QEvent::MouseButtonRelease, {27, 26}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(lefts, (std::vector<int>{18, 20, 24, 24}));
}

TEST_F(FPEditingTest, SelectionStaysNearThePage) {
    TFP_Element* a = Add({10, 10, 40, 40});
    TFP_Element* b = Add({340, 200, 40, 40});
    Select(a);
    Select(b);
    page.Nudge(-40, -40);  // a stops 6 pixels beyond the left and top edges
    EXPECT_EQ(PagePos(a), QPoint(0, 0));
    EXPECT_EQ(PagePos(b), QPoint(330, 190));
    page.Nudge(31, 0);  // b would pass the right edge by more than 6: dropped
    EXPECT_EQ(PagePos(b), QPoint(330, 190));
    page.Nudge(0, 20);
    EXPECT_EQ(PagePos(b), QPoint(330, 210));
}

TEST_F(FPEditingTest, SeveralSelectedMoveTogetherAndCannotResize) {
    FrontPanelState().GridStep = 1;
    TFP_Element* a = Add({100, 100, 40, 40});
    TFP_Element* b = Add({200, 100, 40, 40});
    Select(a);
    Select(b);
    TSizer* f = FrameOf(a);
    EXPECT_FALSE(f->Sizeable());
    EXPECT_FALSE(FrameOf(b)->Sizeable());
    EXPECT_EQ(f->grab().toImage().pixelColor(2, 2), QColor(0x80, 0x80, 0x80));  // grey handles
    Drag(f, {48, 48}, {58, 68});  // on handle 8: a move
    EXPECT_EQ(QRect(PagePos(a), a->size()), QRect(110, 120, 40, 40));
    EXPECT_EQ(PagePos(b), QPoint(210, 120));
}

TEST_F(FPEditingTest, ClicksRubberBandAndRightClicks) {
    TFP_Element* a = Add({20, 20, 40, 40});
    TFP_Element* b = Add({100, 20, 40, 40});
    TFP_Element* parked = Add({60, 100, 40, 40});
    parked->FrontplattenNR = 1;
    page.SetAktiveFrontplatte(0);
    ASSERT_TRUE(parked->IsParked());

    // A band from empty space that touches b (and the parked element's place) selects b only.
    Send(&page, QEvent::MouseButtonPress, {90, 55}, Qt::LeftButton, Qt::LeftButton);
    Send(&page, QEvent::MouseMove, {100, 105}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(page.RubberBandShown());
    Send(&page, QEvent::MouseButtonRelease, {100, 105}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(page.RubberBandShown());
    ASSERT_EQ(page.Selection.size(), 1u);
    EXPECT_EQ(page.Selection[0]->Element(), b);

    // Shift adds a; a right click on a selected element keeps both.
    Send(Target({30, 30}), QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Send(&page, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(page.Selection.size(), 2u);
    QWidget* target = Target({110, 30});
    Send(target, QEvent::MouseButtonPress, target->mapFrom(&page, QPoint(110, 30)), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(page.Selection.size(), 2u);

    // Writing a selected element writes its place on the page; it stays selected.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        page.WriteElementData(a, &buffer, writer);
    }
    buffer.seek(0);
    {
        TReader reader(&buffer);
        EXPECT_EQ(reader.ReadInteger(), 20);
        EXPECT_EQ(reader.ReadInteger(), 20);
    }
    EXPECT_NE(FrameOf(a), nullptr);

    // A right click on an unselected element selects it alone.
    TFP_Element* c = Add({200, 200, 30, 30});
    Send(Target({210, 210}), QEvent::MouseButtonPress, {210, 210}, Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(page.Selection.size(), 1u);
    EXPECT_EQ(page.Selection[0]->Element(), c);

    // A drag starting on an unselected element moves it.
    FrontPanelState().GridStep = 1;
    Send(Target({30, 30}), QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    Send(&page, QEvent::MouseMove, {31, 30}, Qt::NoButton, Qt::LeftButton);
    Send(&page, QEvent::MouseMove, {41, 35}, Qt::NoButton, Qt::LeftButton);
    Send(&page, QEvent::MouseButtonRelease, {41, 35}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(PagePos(a), QPoint(31, 25));
}

// A drag through the page's window, as the user makes it: the button pressed on an element, the
// pointer moved once or several times with the button held, the button released. The elements
// move, and a handle resizes, by the pointer's whole way (cut to the grid's steps), whether the
// element was selected before or not, alone or with others.
TEST_F(FPEditingTest, DragsTakeThePointersWholeWay) {
    ShowPage();
    QWindow* window = page.windowHandle();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* name;
        int grid;
        bool selected;       // the dragged element is selected before the press
        bool another;        // a second element (at 200, 100) is selected too
        QPoint press;        // page point
        std::vector<QPoint> way;  // pointer positions after the press, relative to it
        Qt::KeyboardModifiers modifiers;
        QRect result;        // the dragged element's bounds afterwards (it starts at 100, 100, 40 x 40)
    };
    const std::vector<QPoint> once = {{13, 7}};
    const std::vector<QPoint> severalTimes = {{1, 0}, {4, 2}, {9, 5}, {13, 7}};
    const Case cases[] = {
        {"unselected, one move", 1, false, false, {120, 120}, once, {}, {113, 107, 40, 40}},
        {"unselected, several moves", 1, false, false, {120, 120}, severalTimes, {}, {113, 107, 40, 40}},
        {"selected, one move", 1, true, false, {120, 120}, once, {}, {113, 107, 40, 40}},
        {"selected, several moves", 1, true, false, {120, 120}, severalTimes, {}, {113, 107, 40, 40}},
        {"unselected, grid 8, one move", 8, false, false, {120, 120}, {{13, 17}}, {}, {108, 116, 40, 40}},
        {"unselected, grid 8, several moves", 8, false, false, {120, 120}, {{3, 2}, {9, 9}, {13, 17}}, {},
         {108, 116, 40, 40}},
        {"selected, grid 8, one move", 8, true, false, {120, 120}, {{13, 17}}, {}, {108, 116, 40, 40}},
        {"selected, grid 8, several moves", 8, true, false, {120, 120}, {{3, 2}, {9, 9}, {13, 17}}, {},
         {108, 116, 40, 40}},
        // The pointer passes the new frame's handle on its way left.
        {"unselected, over a handle", 1, false, false, {102, 120}, {{-6, 0}}, {}, {94, 100, 40, 40}},
        {"unselected, over a handle, several moves", 1, false, false, {102, 120}, {{-3, 0}, {-6, 0}, {-9, 1}}, {},
         {91, 101, 40, 40}},
        {"two selected, one move", 1, true, true, {120, 120}, once, {}, {113, 107, 40, 40}},
        {"two selected, several moves", 1, true, true, {120, 120}, severalTimes, {}, {113, 107, 40, 40}},
        {"added with Shift to a selected one, one move", 1, false, true, {120, 120}, once, Qt::ShiftModifier,
         {113, 107, 40, 40}},
        {"added with Shift to a selected one, several moves", 1, false, true, {120, 120}, severalTimes,
         Qt::ShiftModifier, {113, 107, 40, 40}},
        // Handle 8 (the bottom right corner of the frame at 94, 94, 52 x 52).
        {"resized, one move", 1, true, false, {142, 142}, {{10, 20}}, {}, {100, 100, 40, 60}},
        {"resized, several moves", 1, true, false, {142, 142}, {{2, 3}, {6, 11}, {10, 20}}, {}, {100, 100, 40, 60}},
        {"resized, grid 8, one move", 8, true, false, {142, 142}, {{20, 10}}, {}, {100, 100, 56, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontPanelState().GridStep = c.grid;
        TFP_Element* e = Add({100, 100, 40, 40});
        TFP_Element* other = c.another ? Add({200, 100, 40, 40}) : nullptr;
        if (other != nullptr) Select(other);
        if (c.selected) Select(e);
        QApplication::processEvents();
        QTest::mousePress(window, Qt::LeftButton, c.modifiers, c.press);
        ASSERT_NE(FrameOf(e), nullptr);
        for (const QPoint& to : c.way) {
            const QPoint at = c.press + to;
            qt_handleMouseEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                                QEvent::MouseMove, c.modifiers, ++QTest::lastMouseTimestamp);
            QApplication::processEvents();
        }
        QTest::mouseRelease(window, Qt::LeftButton, c.modifiers, c.press + c.way.back());
        EXPECT_EQ(QRect(PagePos(e), e->size()), c.result);
        if (other != nullptr) {
            EXPECT_EQ(PagePos(other), QPoint(200, 100) + c.result.topLeft() - QPoint(100, 100));
            EXPECT_EQ(page.Selection.size(), 2u);
        }
        EXPECT_NE(FrameOf(e), nullptr);
        page.Deselect(-1);
        page.DeleteElement(e);
        if (other != nullptr) page.DeleteElement(other);
    }
}

TEST_F(FPEditingTest, MenuEnabling) {
    test::ScopedLanguage german(0);
    auto component = NewObject<TIOBauteil>();
    TBeschriftung* label = Add<TBeschriftung>({10, 10, 20, 20});
    TTenKeys* coupled = Add({40, 10, 20, 20});
    coupled->LinkedComponent = component.get();
    component->FrontElement = coupled;
    TTenKeys* other = Add({70, 10, 20, 20});
    auto* nested = static_cast<TDesign*>(page.AddNestedPage());
    nested->setGeometry(100, 10, 30, 30);

    struct Case {
        const char* name;
        std::vector<TFP_Element*> selected;
        bool props, frame, web, front, del;
    };
    const Case cases[] = {
        {"nothing", {}, true, true, false, false, false},
        {"one decoration", {label}, true, true, false, true, true},
        {"one coupled", {coupled}, true, true, true, true, false},
        {"two of one class", {coupled, other}, true, false, false, true, false},
        {"a page", {nested}, false, true, false, true, false},
    };
    ShowPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.Deselect(-1);
        for (TFP_Element* e : c.selected) Select(e);
        // The menu of a right click on a selected element (on an empty spot when none is).
        const QPoint at = c.selected.empty() ? QPoint(300, 250) : Centre(c.selected.back());
        bool opened = false;
        RightClick(at, [&](QMenu& menu) {
            opened = true;
            const auto actions = menu.actions();
            ASSERT_EQ(actions.size(), 17);
            EXPECT_EQ(actions[0]->isEnabled(), c.props);
            EXPECT_EQ(actions[1]->isEnabled(), c.frame);
            EXPECT_EQ(actions[2]->isEnabled(), c.web);
            EXPECT_EQ(actions[4]->isEnabled(), c.front);
            EXPECT_EQ(actions[5]->isEnabled(), c.front);
            EXPECT_EQ(actions[13]->isEnabled(), c.del);
            EXPECT_EQ(actions[15]->isEnabled(), c.del);
            EXPECT_EQ(actions[13]->text(), QStringLiteral("Löschen"));
            // The five decorations' items.
            for (int item = 7; item <= 11; ++item) EXPECT_TRUE(actions[item]->isEnabled()) << item;
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(page.Selection.size(), c.selected.size());
    }

    // The root page's tab items.
    QTabBar tabs;
    tabs.addTab(QStringLiteral("Frontplatte 1"));
    tabs.addTab(QStringLiteral("Frontplatte 2"));
    page.TabControl = &tabs;
    page.CanMoveToPanel = true;
    page.Deselect(-1);
    Select(other);
    bool chosen = false;
    RightClick(Centre(other), [&](QMenu& menu) {
        ASSERT_EQ(menu.actions().size(), 19);
        EXPECT_EQ(menu.actions()[17]->text(), QStringLiteral("Neue Frontplatte hinzufügen"));
        QAction* move = menu.actions()[18];
        EXPECT_TRUE(move->isEnabled());
        ASSERT_NE(move->menu(), nullptr);
        const auto entries = move->menu()->actions();
        ASSERT_EQ(entries.size(), 4);  // new panel, separator, two tabs
        // The item opens its menu; the second tab's entry is clicked there.
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(move).center());
        ASSERT_TRUE(test::WaitForShownPopup(move->menu()));
        QTest::mouseClick(move->menu(), Qt::LeftButton, Qt::NoModifier, move->menu()->actionGeometry(entries[3]).center());
        chosen = true;
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(other->FrontplattenNR, 1);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_TRUE(page.Selection.empty());
    // Made anew at the next opening, not added twice.
    RightClick(QPoint(300, 250), [](QMenu& menu) { EXPECT_EQ(menu.actions().size(), 19); });
    page.TabControl = nullptr;
    coupled->LinkedComponent = nullptr;
}

TEST_F(FPEditingTest, WebAndPropertiesOfTheSelection) {
    TOkPresenter presenter;
    FrontPanelState().AskYesNo = [](const std::string&, const std::string&) { return true; };
    TTenKeys* a = Add({10, 10, 20, 20});
    TTenKeys* b = Add({40, 10, 20, 20});
    TTenKeys* c = Add({70, 10, 20, 20});
    a->WebSortOrder = 1;
    b->WebSortOrder = 1;  // as the dialog set it: before a
    c->WebSortOrder = 3;
    Select(b);
    page.WebOfSelection();
    EXPECT_EQ(b->WebSortOrder, 1);
    EXPECT_EQ(a->WebSortOrder, 2);
    EXPECT_EQ(c->WebSortOrder, 3);
    EXPECT_TRUE(page.Selection.empty());

    auto* first = static_cast<TDialogElement*>(page.AddElement(NewObject<TDialogElement>()));
    auto* second = static_cast<TDialogElement*>(page.AddElement(NewObject<TDialogElement>()));
    first->Hint = "Motor";
    first->SetBorderWidth(3);
    Select(first);
    Select(second);
    page.ApplyPropertiesToSelection();
    EXPECT_EQ(second->Hint, "Motor");
    EXPECT_EQ(second->BorderWidth(), 3);
    EXPECT_TRUE(page.Selection.empty());
}

TEST_F(FPEditingTest, Alignment) {
    FrontPanelState().GridStep = 16;
    TFP_Element* e = Add({24, 50, 30, 30});
    Select(e);
    page.AlignSelection(0);
    EXPECT_EQ(PagePos(e).x(), 32);  // 1.5 to even
    ASSERT_EQ(page.Selection.size(), 1u);
    page.Deselect(-1);
    e->move(40, 50);
    Select(e);
    page.AlignSelection(0);
    EXPECT_EQ(PagePos(e).x(), 32);  // 2.5 to even
    page.Deselect(-1);

    TFP_Element* a = Add({10, 10, 20, 20});
    TFP_Element* b = Add({50, 70, 40, 30});
    Select(a);
    Select(b);  // the reference
    page.AlignSelection(3);  // bottom edges
    EXPECT_EQ(a->y() + a->height(), 100);
    EXPECT_EQ(PagePos(b), QPoint(50, 70));
    EXPECT_TRUE(page.Selection.empty());
}

TEST_F(FPEditingTest, DeleteAndDuplicateTheSelection) {
    int undo = 0;
    FrontPanelState().SaveUndoStep = [&undo] { ++undo; };
    TBeschriftung* a = Add<TBeschriftung>({10, 10, 20, 20});
    TBeschriftung* b = Add<TBeschriftung>({40, 10, 20, 20});
    Select(a);
    Select(b);
    page.DuplicateSelected();
    EXPECT_EQ(page.Elements.size(), 4u);
    EXPECT_EQ(page.Elements[3]->Element->pos(), QPoint(44, 14));
    Select(a);
    page.DeleteSelected();
    EXPECT_EQ(page.Elements.size(), 3u);
    EXPECT_EQ(page.IndexOfElement(a), -1);
    EXPECT_EQ(undo, 2);
}

}  // namespace
}  // namespace nemrix
