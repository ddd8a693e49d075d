// The ASCII display: what bytes do to its lines and to the kit memo that shows them (scroll bars,
// following the end, selecting, copying, the context menu), the clocked component with its latch
// and clear input, the web details, the record and the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

#include "common/CircuitHarness.h"
#include "common/MenuClicks.h"
#include "common/WheelAt.h"
#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/ui/FP_Designer.h"  // before Frontpl.h, whose inline members use it
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/ui/SystemBeep.h"
#include "uikit/ui/KitMemo.h"
#include "uikit/ui/KitScrollBar.h"
#include "uikit/ui/KitSpinButton.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

class AsciiDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayComponents();
        RegisterDisplayElements();
        platform::SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override { platform::SetBeepHook({}); }
    int beeps = 0;
};

void Feed(TASCII_Display& d, const std::vector<int>& codes) {
    for (int c : codes) d.PutChar(static_cast<uint8_t>(c));
}

void FeedLines(TASCII_Display& d, int from, int count) {
    for (int i = from; i < from + count; ++i) {
        for (char ch : std::to_string(i)) d.PutChar(static_cast<uint8_t>(ch));
        d.PutChar(13);
    }
}

// A click (press and release) of a mouse button at a point of a widget, and a key typed at one.
void Click(QWidget* w, Qt::MouseButton button, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
void Type(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

// Everything the memo shows, its lines apart by one line feed.
QString AllText(TASCII_Display& d) {
    TFP_Element::RefreshChangedElements();
    return d.Memo().GetText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TEST_F(AsciiDisplayTest, BytesBecomeLines) {
    const struct {
        std::vector<int> codes;
        std::vector<std::string> lines;
        int beeps;
    } cases[] = {
        {{'H', 'i', 13, '!'}, {"Hi", "!"}, 0},
        {{'a', 13, 8}, {"a", ""}, 0},
        {{'a', 'b', 8, 'c'}, {"ac"}, 0},
        {{10}, {""}, 0},
        {{'x', 13, 10, 'y'}, {"x", "y"}, 0},
        {{'x', 13, 'y', 18}, {}, 0},
        {{'x', 7, 'y'}, {"xy"}, 1},
        {{0xE9, 0xFF}, {"\xE9\xFF"}, 0},
    };
    for (const auto& c : cases) {
        beeps = 0;
        TASCII_Display d;
        Feed(d, c.codes);
        EXPECT_EQ(d.Lines(), c.lines) << c.codes.size();
        EXPECT_EQ(beeps, c.beeps);
        QStringList shown;
        for (const std::string& line : c.lines) shown << FromCp1252(line);
        EXPECT_EQ(AllText(d), shown.join(QLatin1Char('\n')));
    }
}

TEST_F(AsciiDisplayTest, KeepsAtMost500Lines) {
    TASCII_Display d;
    for (int i = 0; i < 600; ++i) {
        d.PutChar(static_cast<uint8_t>('0' + i % 10));
        d.PutChar(13);
    }
    ASSERT_EQ(d.Lines().size(), 500u);
    EXPECT_EQ(d.Lines().front(), "1");  // the lines of the first 101 returns are gone
    EXPECT_EQ(d.DroppedLines(), 101);
    EXPECT_TRUE(AllText(d).startsWith(QStringLiteral("1\n2\n")));
    EXPECT_EQ(AllText(d).count(QLatin1Char('\n')), 499);
    THotkey clear;
    clear.Action = 1;
    d.HotkeyAction(&clear);
    EXPECT_TRUE(d.Lines().empty());
    EXPECT_EQ(AllText(d), QString());
    EXPECT_EQ(d.Memo().TopRow(), 1);
    ASSERT_NE(d.Memo().VerticalBar(), nullptr);
    EXPECT_TRUE(d.Memo().VerticalBar()->isHidden());
}

class AsciiFieldTest : public AsciiDisplayTest {
protected:
    void SetUp() override {
        AsciiDisplayTest::SetUp();
        automatic_ = TFP_Element::AutomaticRefresh();
        TFP_Element::SetAutomaticRefresh(false);
        d.FontName = "Arial";
        d.FontHeight = -11;
        d.ApplyFont();
        d.resize(160, 64);
        d.setAttribute(Qt::WA_DontShowOnScreen);
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
    }
    void TearDown() override {
        TFP_Element::SetAutomaticRefresh(automatic_);
        AsciiDisplayTest::TearDown();
    }
    void Refresh() {
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    }
    // The middle of the memo's row k (0: the top row on view), x pixels into the memo.
    QPoint RowPoint(int k, int x) const {
        const TKitMemo& m = d.Memo();
        return QPoint(x, m.TextRect().Top + k * m.TextHeight() + m.TextHeight() / 2);
    }
    // The widget under a point of the memo, and the point in it.
    QWidget* Under(QPoint inMemo, QPoint& local) const {
        const QPoint inElement = d.Memo().mapTo(&d, inMemo);
        QWidget* w = d.childAt(inElement);
        if (w != nullptr) local = w->mapFrom(&d, inElement);
        return w;
    }
    void Mouse(QEvent::Type type, QPoint inMemo, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QPoint at;
        QWidget* under = Under(inMemo, at);
        ASSERT_NE(under, nullptr);
        QMouseEvent e(type, QPointF(at), QPointF(under->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QApplication::sendEvent(under, &e);
    }
    // The last row of the text is on view.
    bool EndOnView() {
        const TKitMemo& m = d.Memo();
        return m.TopRow() + m.VisibleRows() - 1 == m.RowCount() + 1;
    }
    TASCII_Display d;

private:
    bool automatic_ = true;
};

TEST_F(AsciiFieldTest, TheTextShowsInAReadOnlyKitMemoWithTheKitsScrollBars) {
    // The widget under the text is the kit's memo, read-only, with automatic scroll bars, in the
    // element's colours.
    QPoint at;
    QWidget* under = Under(RowPoint(0, 20), at);
    TKitMemo& m = d.Memo();
    ASSERT_EQ(under, &m);
    EXPECT_TRUE(m.ReadOnly());
    EXPECT_EQ(m.ScrollBars(), TKitMemoScrollBarKind::skAuto);
    EXPECT_TRUE(m.WantTabs());
    EXPECT_EQ(m.FontColor(), 0x808000);
    EXPECT_EQ(m.Color(), 0x09EAB7);
    EXPECT_EQ(m.font(), d.TextFont());
    ASSERT_NE(m.VerticalBar(), nullptr);
    ASSERT_NE(m.HorizontalBar(), nullptr);

    Feed(d, {'a', 13, 'b', 9, 'c'});
    Refresh();
    EXPECT_EQ(m.GetText(), QStringLiteral("a\r\nb\tc"));
    EXPECT_TRUE(m.VerticalBar()->isHidden());  // two lines fit
    EXPECT_TRUE(m.HorizontalBar()->isHidden());  // long lines wrap

    // More lines than fit: the vertical bar shows, at its end, with the last line on view.
    FeedLines(d, 0, 40);
    Refresh();
    TKitScrollBar* bar = m.VerticalBar();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(EndOnView());
    EXPECT_EQ(bar->Position(), m.TopRow());
    EXPECT_EQ(bar->Position(), bar->Max());
    // Keys typed at the memo change nothing.
    m.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &m);
    Type(QApplication::focusWidget(), Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    Type(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_TRUE(AllText(d).endsWith(QStringLiteral("\n39\n")));

    // The wheel over the text scrolls a row up, a click on the bar's upper arrow one more; the
    // bar follows.
    const int top = m.TopRow();
    QWheelEvent wheel(QPointF(RowPoint(0, 20)), QPointF(m.mapToGlobal(RowPoint(0, 20))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&m, &wheel);
    EXPECT_EQ(m.TopRow(), top - 1);
    EXPECT_EQ(bar->Position(), top - 1);
    const QPoint arrowInMemo = bar->geometry().topLeft() + QPoint(bar->width() / 2, 4);
    QWidget* arrow = Under(arrowInMemo, at);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow, &m);
    Click(arrow, Qt::LeftButton, at);
    EXPECT_EQ(m.TopRow(), top - 2);
    EXPECT_EQ(bar->Position(), top - 2);
    EXPECT_FALSE(EndOnView());

    // A new line leaves the rows the user scrolled to on view; scrolled back to the end (the
    // wheel down), the view follows the lines, also when more than 500 make the first ones go.
    FeedLines(d, 40, 1);
    Refresh();
    EXPECT_EQ(m.TopRow(), top - 2);
    EXPECT_FALSE(EndOnView());
    for (int i = 0; i < 5 && !EndOnView(); ++i) {
        QWheelEvent down(QPointF(RowPoint(0, 20)), QPointF(m.mapToGlobal(RowPoint(0, 20))), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m, &down);
    }
    EXPECT_TRUE(EndOnView());
    FeedLines(d, 41, 470);
    Refresh();
    EXPECT_EQ(m.GetLines().GetCount(), 500);
    EXPECT_EQ(m.GetLines().GetLine(0), QString::fromStdString(d.Lines().front()));
    EXPECT_TRUE(EndOnView());
    FeedLines(d, 511, 3);
    Refresh();
    EXPECT_EQ(m.GetLines().GetLine(499), QString());
    EXPECT_EQ(m.GetLines().GetLine(498), QStringLiteral("513"));
    EXPECT_TRUE(EndOnView());
    QStringList all;
    for (const std::string& line : d.Lines()) all << QString::fromStdString(line);
    EXPECT_EQ(AllText(d), all.join(QLatin1Char('\n')));
}

// On the running panel, 500 lines: clicks on the vertical bar's track page the text up and down,
// the bar showing the top row after every click; the bar's lower arrow then steps to the end,
// where the last line is on view and the bar stands at its end.
TEST_F(AsciiDisplayTest, TrackClicksPageTheTextWithTheBarAndTheArrowReachesTheLastLine) {
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    TDesign root;
    auto window = std::make_unique<TFrontplatte>();
    window->SetRootPage(&root);
    window->resize(600, 400);
    auto* d = dynamic_cast<TASCII_Display*>(root.AddElement("TASCII_Display"));
    ASSERT_NE(d, nullptr);
    d->setGeometry(20, 20, 200, 160);
    window->show();
    QApplication::setActiveWindow(window.get());
    window->SetRunning(true);
    FeedLines(*d, 0, 500);
    TFP_Element::RefreshChangedElements();
    QApplication::processEvents();
    TKitMemo& m = d->Memo();
    TKitScrollBar* bar = m.VerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isHidden());
    ASSERT_EQ(bar->Position(), bar->Max());
    ASSERT_EQ(m.TopRow(), bar->Position());
    const int rows = m.VisibleRows();
    ASSERT_GT(rows, 3);

    // A click as the user makes it: to the widget under the pointer, at a point of the bar.
    auto click = [&](QPoint inBar) {
        const QPoint inWindow = bar->mapTo(window.get(), inBar);
        QWidget* under = window->childAt(inWindow);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window.get(), inWindow));
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    };
    const TRect track = bar->TrackRect();
    const int middle = track.Left + track.Width() / 2;
    const QPoint lowerArrow(middle, track.Bottom - bar->ButtonWidth() / 2);
    // Up by the visible rows - 1 (a click above the thumb), down by the visible rows - 2 (below it).
    for (const bool up : {true, true, true, true, false, true, false, false}) {
        const QRect thumb = bar->Thumb()->geometry();
        const QPoint at(middle, up ? thumb.top() - 3 : thumb.bottom() + 3);
        const int top = m.TopRow();
        ASSERT_NO_FATAL_FAILURE(click(at));
        EXPECT_EQ(m.TopRow(), top + (up ? -(rows - 1) : rows - 2));
        EXPECT_EQ(bar->Position(), m.TopRow());
    }
    for (int i = 0; i < 100 && bar->Position() < bar->Max(); ++i) {
        const int top = m.TopRow();
        ASSERT_NO_FATAL_FAILURE(click(lowerArrow));
        EXPECT_EQ(m.TopRow(), top + 1);
        EXPECT_EQ(bar->Position(), m.TopRow());
    }
    EXPECT_EQ(bar->Position(), bar->Max());
    EXPECT_EQ(m.TopRow(), bar->Max());
    // The last line (the empty one after the last return) and the one before it are on view.
    EXPECT_EQ(m.TopRow() + m.VisibleRows() - 1, m.RowCount() + 1);
    EXPECT_EQ(m.GetLines().GetLine(m.TopRow() + m.VisibleRows() - 3), QStringLiteral("499"));
    window->SetRunning(false);
    window.reset();
    TFP_Element::SetAutomaticRefresh(automatic);
}

TEST_F(AsciiFieldTest, ARightClickOnTheTextShowsTheKitsMenuInEveryLanguage) {
    Feed(d, {'H', 'i', 13, 'y', 'o'});
    Refresh();
    std::vector<std::pair<QString, bool>> entries;
    QString choose;  // the entry the user then clicks
    // A right click on the text; its menu's entries are read and the one to choose is clicked.
    const auto rightClick = [&](QWidget* under, QPoint at) {
        const bool opened = test::WhileMenuOpen([&] { Click(under, Qt::RightButton, at); }, [&](QMenu& menu) {
            for (QAction* a : menu.actions()) {
                if (!a->isSeparator()) entries.emplace_back(a->text(), a->isEnabled());
            }
            for (QAction* a : menu.actions()) {
                if (!choose.isEmpty() && a->text() == choose) test::ClickMenuItem(menu, a);
            }
        });
        EXPECT_TRUE(opened);
    };
    using V = std::vector<std::pair<QString, bool>>;
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        test::ScopedLanguage scoped(language);
        entries.clear();
        QPoint at;
        QWidget* under = Under(RowPoint(0, 10), at);
        ASSERT_EQ(under, &d.Memo());
        rightClick(under, at);
        EXPECT_EQ(entries, (V{{QStringLiteral("&Undo"), false},
                              {QStringLiteral("&Cut"), false},
                              {QStringLiteral("&Copy"), false},
                              {QStringLiteral("&Paste"), false},
                              {QStringLiteral("&Delete"), false},
                              {QStringLiteral("Select all"), true}}));
    }
    // "Select all" from the menu, then "&Copy" from it: the text goes to the clipboard.
    QApplication::clipboard()->clear();
    QPoint at;
    QWidget* under = Under(RowPoint(0, 10), at);
    choose = QStringLiteral("Select all");
    rightClick(under, at);
    entries.clear();
    choose = QStringLiteral("&Copy");
    rightClick(under, at);
    EXPECT_EQ(entries[2], std::make_pair(QStringLiteral("&Copy"), true));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hi\r\nyo"));
}

TEST_F(AsciiFieldTest, TheMouseSelectsAndTheCopyKeyCopies) {
    Feed(d, {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 13, 's', 'e', 'c', 'o', 'n', 'd', 0xE9});
    Refresh();
    const struct {
        QPoint from, to;
        QString text;
    } cases[] = {
        {RowPoint(0, 1), RowPoint(1, 140), QString::fromUtf8("Hello world\r\nsecond\u00e9")},
        {RowPoint(0, 1), RowPoint(0, 140), QStringLiteral("Hello world")},
        {RowPoint(1, 140), RowPoint(1, 1), QString::fromUtf8("second\u00e9")},  // dragged backwards
    };
    for (const auto& c : cases) {
        Mouse(QEvent::MouseButtonPress, c.from);
        Mouse(QEvent::MouseMove, c.to);
        Mouse(QEvent::MouseButtonRelease, c.to);
        EXPECT_EQ(d.Memo().GetSelText(), c.text);
    }
    Mouse(QEvent::MouseButtonPress, RowPoint(0, 1));
    Mouse(QEvent::MouseMove, RowPoint(0, 140));
    Mouse(QEvent::MouseButtonRelease, RowPoint(0, 140));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(d.Memo().hasFocus());
    Type(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello world"));
}

TEST_F(AsciiDisplayTest, AViewScrolledUpStaysWhileLinesComeAndOneAtTheEndFollowsThem) {
    // As a terminal: the user scrolls the text up, with the wheel or the scroll bar, and the rows
    // on view stay while lines come (also while the oldest go); scrolled back to the end, the
    // view follows the new lines again.
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    TDesign root;
    auto window = std::make_unique<TFrontplatte>();
    window->SetRootPage(&root);
    window->resize(600, 400);
    auto* d = dynamic_cast<TASCII_Display*>(root.AddElement("TASCII_Display"));
    ASSERT_NE(d, nullptr);
    d->setGeometry(20, 20, 200, 160);
    window->show();
    QApplication::setActiveWindow(window.get());
    window->SetRunning(true);
    int written = 0;
    const auto feed = [&](int lines) {
        FeedLines(*d, written, lines);
        written += lines;
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    };
    feed(500);  // from here on every new line drops the oldest
    TKitMemo& m = d->Memo();
    TKitScrollBar* bar = m.VerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isHidden());
    const auto atEnd = [&] { return m.TopRow() == bar->Max() && m.TopRow() + m.VisibleRows() - 1 == m.RowCount() + 1; };
    ASSERT_TRUE(atEnd());
    // The user's events, to the widget of the window under the pointer.
    const auto under = [&](QWidget& w, QPoint at, QPoint& local) {
        const QPoint inWindow = w.mapTo(window.get(), at);
        QWidget* target = window->childAt(inWindow);
        if (target != nullptr) local = target->mapFrom(window.get(), inWindow);
        return target;
    };
    const auto wheel = [&](bool up) {
        QPoint local;
        QWidget* target = under(m, QPoint(m.width() / 3, m.height() / 2), local);
        ASSERT_NE(target, nullptr);
        QWheelEvent e(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    };
    const auto arrow = [&](bool up) {
        const TRect track = bar->TrackRect();
        const int middle = track.Left + track.Width() / 2;
        const QPoint at(middle, up ? track.Top + bar->ButtonWidth() / 2 : track.Bottom - bar->ButtonWidth() / 2);
        QPoint local;
        QWidget* target = under(*bar, at, local);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
        QApplication::processEvents();
    };
    const struct {
        const char* name;
        std::function<void(bool up)> scroll;
    } cases[] = {{"the wheel", wheel}, {"the scroll bar's arrows", arrow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At the end the view follows the lines.
        int top = m.TopRow();
        feed(3);
        EXPECT_EQ(m.TopRow(), top);  // the oldest lines went
        EXPECT_TRUE(atEnd());
        for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(c.scroll(true));
        // The harness scrolls: four rows up.
        EXPECT_EQ(m.TopRow(), top - 4);
        EXPECT_EQ(bar->Position(), m.TopRow());
        top = m.TopRow();
        const QString first = m.GetLine(top - 1);
        ASSERT_FALSE(first.isEmpty());
        // Lines come and as many go at the top: the rows on view keep their text.
        feed(5);
        EXPECT_EQ(m.GetLine(m.TopRow() - 1), first);
        EXPECT_EQ(m.TopRow(), top - 5);
        EXPECT_EQ(bar->Position(), m.TopRow());
        EXPECT_FALSE(atEnd());
        top = m.TopRow();
        feed(2);
        EXPECT_EQ(m.GetLine(m.TopRow() - 1), first);
        EXPECT_EQ(m.TopRow(), top - 2);
        // Back at the end, the view follows again.
        for (int i = 0; i < 20 && !atEnd(); ++i) ASSERT_NO_FATAL_FAILURE(c.scroll(false));
        ASSERT_TRUE(atEnd());
        feed(4);
        EXPECT_TRUE(atEnd());
        EXPECT_EQ(m.GetLines().GetLine(m.GetLines().GetCount() - 2), QString::number(written - 1));
    }
    window->SetRunning(false);
    window.reset();
    TFP_Element::SetAutomaticRefresh(automatic);
}

struct Circuit {
    test::CircuitHarness h;
    test::TTestSource& src = h.Add<test::TTestSource>(10);
    TBTASCII_Display& c = h.Add<TBTASCII_Display>();
    TASCII_Display element;
    explicit Circuit(bool connectData) {
        for (int k = connectData ? 0 : 8; k < 10; ++k) h.Connect(src, k, c, k);
        src.Set(9, 5.0L);  // "/CLR" inactive
        c.SetFrontElement(&element);
    }
    ~Circuit() { c.SetFrontElement(nullptr); }
    void Byte(int b) {
        for (int k = 0; k < 8; ++k) src.Set(k, ((b >> k) & 1) != 0 ? 5.0L : 0.0L);
    }
    void Pulse() {
        src.Set(8, 5.0L);
        h.Step();
        src.Set(8, 0.0L);
        h.Step();
    }
};

TEST_F(AsciiDisplayTest, ComponentLatchesOnTheRisingAndWritesOnTheFallingEdge) {
    {
        Circuit k(false);  // data inputs unconnected: they read high
        EXPECT_EQ(k.c.Inputs[9]->PinLabel.str(), "/CLR");
        k.h.Start();
        k.h.Step();
        k.Pulse();
        EXPECT_EQ(k.element.Lines(), std::vector<std::string>{"\xFF"});
        EXPECT_EQ(AllText(k.element), QString(QChar(0xFF)));
    }
    Circuit k(true);
    k.h.Start();
    k.Byte('A');
    k.src.Set(8, 5.0L);
    k.h.Step();
    EXPECT_TRUE(k.element.Lines().empty());  // latched, not yet written
    k.Byte('B');
    k.src.Set(8, 0.0L);
    k.h.Step();
    EXPECT_EQ(k.element.Lines(), std::vector<std::string>{"A"});
    k.Byte(0);
    k.Pulse();  // a latched 0 is never written
    EXPECT_EQ(k.element.Lines(), std::vector<std::string>{"A"});

    k.src.Set(9, 0.0L);  // "/CLR" low: cleared, the clock ignored
    k.Byte('C');
    k.h.Step();
    k.Pulse();
    k.Pulse();
    EXPECT_TRUE(k.element.Lines().empty());
    k.src.Set(9, 5.0L);
    k.Pulse();
    EXPECT_EQ(k.element.Lines(), std::vector<std::string>{"C"});
    k.h.Stop();

    k.h.Start();  // every run starts empty
    EXPECT_TRUE(k.element.Lines().empty());
    EXPECT_EQ(AllText(k.element), QString());
}

TEST_F(AsciiDisplayTest, EveryByteClockedInBetweenTwoRefreshesShows) {
    // Far more bytes than the element's step buffer holds, with line ends (more lines than are
    // kept), deletions, ignored line feeds, bells and a clearing, clocked in without a refresh:
    // the element shows exactly what a display that got each byte at once shows.
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    std::vector<int> bytes;
    for (int i = 0; i < 1500; ++i) {
        const int code = i % 3 == 2 ? 13 : 'a' + i % 26;
        bytes.push_back(code);
        if (i % 97 == 5) bytes.push_back(8);
        if (i % 211 == 7) bytes.push_back(10);
        if (i % 499 == 1) bytes.push_back(7);
        if (i == 300) bytes.push_back(18);
    }
    TASCII_Display reference;
    Feed(reference, bytes);
    const int referenceBeeps = beeps;
    beeps = 0;
    Circuit k(true);
    k.h.Start();
    for (const int b : bytes) {
        k.Byte(b);
        k.Pulse();
    }
    EXPECT_GT(k.element.StepBytes()->Value().Count, 0);  // the last bytes still wait for the refresh
    EXPECT_EQ(k.element.Lines(), reference.Lines());
    EXPECT_EQ(k.element.DroppedLines(), reference.DroppedLines());
    EXPECT_EQ(beeps, referenceBeeps);
    EXPECT_EQ(k.element.StepBytes()->Value().Count, 0);
    EXPECT_EQ(AllText(k.element), AllText(reference));
    k.h.Stop();
    TFP_Element::SetAutomaticRefresh(automatic);
}

TEST_F(AsciiDisplayTest, WebDetailsEscapeTheText) {
    TASCII_Display d;
    Feed(d, {'<', 'b', '>', 13, 'o', 'k'});
    TWebPage page;
    d.WriteWebDetails(page);
    ASSERT_GE(page.size(), 3u);
    EXPECT_EQ(page[page.size() - 3], "&lt;b&gt;</BR>");
    EXPECT_EQ(page[page.size() - 2], "ok</BR>");
    EXPECT_EQ(page.back(), "</BR>");
    TWebPage title;
    d.WriteWebTitle(title);
    EXPECT_TRUE(std::equal(title.begin(), title.end(), page.begin()));
}

TEST_F(AsciiDisplayTest, RecordKeepsTheLookButNotTheText) {
    TASCII_Display d;
    d.FontName = "Courier New";
    d.FontHeight = -14;
    d.FontStyle = 3;
    d.SetFontColor(0x0000FF);
    d.SetHintergrundFarbe(0x112233);
    d.resize(200, 90);
    Feed(d, {'x', 'y'});
    const QByteArray bytes = RecordBytes(d);
    TASCII_Display r;
    ReadRecord(r, bytes, 255);
    EXPECT_TRUE(r.Lines().empty());
    EXPECT_EQ(r.FontName, "Courier New");
    EXPECT_EQ(r.FontHeight, -14);
    EXPECT_EQ(r.FontStyle, 3);
    EXPECT_TRUE(r.TextFont().bold());
    EXPECT_EQ(r.FontColor(), 0x0000FF);
    EXPECT_EQ(r.FieldColor(), 0x112233);
    EXPECT_EQ(r.size(), QSize(200, 90));
    EXPECT_EQ(RecordBytes(r), bytes);

    // Negative (system) colours in a record are not applied.
    QByteArray system = bytes;
    system.replace(system.size() - 8, 8, QByteArray("\x0F\0\0\x80\x05\0\0\x80", 8));
    TASCII_Display s;
    ReadRecord(s, system, 255);
    EXPECT_EQ(s.FontColor(), 0x808000);
    EXPECT_EQ(s.FieldColor(), 0x09EAB7);
}

TEST_F(AsciiDisplayTest, DialogRows) {
    test::ScopedLanguage german(0);
    TASCII_Display d;
    int hotkeys = 0, help = -1;
    bool background = false;
    elemtest::ScopedPresenter presenter([&](TPropDialog& dialog) {
        help = dialog.HelpContext;
        for (TProp* row : dialog.Page().Rows()) hotkeys += row->Caption().rfind("Hotkey ", 0) == 0 ? 1 : 0;
        background = elemtest::FindRow<TColorProp>(dialog, "Hintergrund") != nullptr;
        if (auto* text = elemtest::FindRow<TColorProp>(dialog, "Text")) text->ColorEditor().SetColor(0x00FF00);
        return 1;
    });
    d.EditProperties();
    EXPECT_EQ(help, 0);
    EXPECT_EQ(hotkeys, 5);
    EXPECT_TRUE(background);
    EXPECT_EQ(d.FontColor(), 0x00FF00);
}

}  // namespace
}  // namespace nemrix

namespace nemrix {
namespace {

// On the running panel, a byte stream of lines wider than the field keeps coming while the user
// scrolls the text up and back down with the mouse: by clicks on the bar's arrows, by wheel
// notches and by dragging the thumb (held at the end of its track while the stream goes on, then
// released). Back at the last line the view follows the text again, the thumb at the end of its
// track; the stream never carries the view off the rows the user scrolled to.
TEST_F(AsciiDisplayTest, TheMouseBringsTheLastLineBackWhileTheStreamGoesOnAndTheViewFollowsAgain) {
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    TDesign root;
    auto window = std::make_unique<TFrontplatte>();
    window->SetRootPage(&root);
    window->resize(600, 400);
    auto* d = dynamic_cast<TASCII_Display*>(root.AddElement("TASCII_Display"));
    ASSERT_NE(d, nullptr);
    d->setGeometry(20, 20, 200, 160);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(test::SpinUntil([&] { return window->windowHandle() != nullptr && window->isActiveWindow(); }));
    window->SetRunning(true);
    QWindow* handle = window->windowHandle();
    TKitMemo& m = d->Memo();
    // The stream: lines of 50 letters (two or more rows each) and a return, fed a few bytes at a
    // time, each piece shown by a display refresh.
    long long sent = 0;
    const auto stream = [&](int bytes) {
        for (int i = 0; i < bytes; ++i, ++sent) d->PutChar(sent % 51 == 50 ? 13 : static_cast<uint8_t>('a' + (sent / 51) % 26));
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    };
    stream(51 * 40);
    TKitScrollBar* bar = m.VerticalBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isHidden());
    ASSERT_GT(m.RowCount(), 60);  // the lines wrap
    const auto lastLineOnView = [&] { return m.TopRow() + m.VisibleRows() - 1 == m.RowCount() + 1; };
    const auto thumbAtTheEnd = [&] {
        return bar->Position() == bar->Max() &&
               bar->ForwardButton()->geometry().top() - bar->Thumb()->geometry().bottom() <= 2;
    };
    ASSERT_TRUE(lastLineOnView());
    ASSERT_TRUE(thumbAtTheEnd());
    // A point of the bar in the window's coordinates, where the mouse goes.
    const auto inWindow = [&](QWidget& part, QPoint at) { return part.mapTo(window.get(), at); };
    const auto arrowClick = [&](bool up) {
        QWidget& arrow = *(up ? bar->BackwardButton() : bar->ForwardButton());
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, inWindow(arrow, arrow.rect().center()));
    };
    const auto wheelNotch = [&](bool up) { ASSERT_TRUE(test::WheelAt(&m, QPoint(m.width() / 3, m.height() / 2), up ? 120 : -120)); };
    // The thumb grabbed at its middle, moved in steps to `to` (bar coordinates), a piece of the
    // stream coming between the steps and while it is held there, then released.
    const auto dragThumb = [&](int toY) {
        const QPoint grab = inWindow(*bar->Thumb(), bar->Thumb()->rect().center());
        const QPoint to = inWindow(*bar, QPoint(bar->width() / 2, toY));
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grab);
        for (int k = 1; k <= 8; ++k) {
            QTest::mouseMove(handle, grab + (to - grab) * k / 8);
            stream(20);
        }
        for (int k = 0; k < 4; ++k) stream(40);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
    };
    const struct {
        const char* name;
        std::function<void(bool up)> scroll;  // one step up or down, the stream going on
    } ways[] = {
        {"the bar's arrows", arrowClick},
        {"the wheel", wheelNotch},
        {"the thumb", [&](bool up) { dragThumb(up ? bar->height() / 2 : bar->height() + 40); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Up, away from the end: the rows on view stay while the stream goes on.
        for (int i = 0; i < 6; ++i) {
            ASSERT_NO_FATAL_FAILURE(way.scroll(true));
            stream(7);
        }
        ASSERT_FALSE(lastLineOnView());
        const int top = m.TopRow();
        const QString row = m.GetLine(top - 1);
        stream(51 * 3);
        EXPECT_EQ(m.TopRow(), top);
        EXPECT_EQ(m.GetLine(top - 1), row);
        EXPECT_FALSE(lastLineOnView());
        // Down again until the last line is on view, a few bytes coming after every step.
        for (int i = 0; i < 300 && !lastLineOnView(); ++i) {
            ASSERT_NO_FATAL_FAILURE(way.scroll(false));
            if (!lastLineOnView()) stream(7);
        }
        ASSERT_TRUE(lastLineOnView());
        // From there the view follows the stream, the thumb at the end of its track.
        for (int i = 0; i < 6; ++i) {
            stream(51 + 17);
            EXPECT_TRUE(lastLineOnView()) << i;
            EXPECT_TRUE(thumbAtTheEnd()) << i;
        }
    }
    window->SetRunning(false);
    window.reset();
    TFP_Element::SetAutomaticRefresh(automatic);
}

}  // namespace
}  // namespace nemrix
