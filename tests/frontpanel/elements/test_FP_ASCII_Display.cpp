// The ASCII display: what bytes do to its lines and text field (scrolling, following the end,
// selecting and copying), the clocked component with its latch and clear input, the web details,
// the record and the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/ui/SystemBeep.h"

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

// Everything in the field, as the copy keys give it.
QString AllText(TASCII_Display& d) {
    TFP_Element::RefreshChangedElements();
    d.View().SelectAll();
    return d.View().SelectedText();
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
    EXPECT_EQ(d.View().FirstLine(), 0u);
    EXPECT_TRUE(d.View().ScrollBar().isHidden());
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
    void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget& view = d.View();
        QMouseEvent e(type, QPointF(at), QPointF(view.mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QApplication::sendEvent(&view, &e);
    }
    TASCII_Display d;

private:
    bool automatic_ = true;
};

TEST_F(AsciiFieldTest, FollowsTheEndUntilTheUserScrollsAway) {
    TAsciiLinesView& v = d.View();
    Feed(d, {'a', 13, 'b'});
    Refresh();
    EXPECT_TRUE(v.ScrollBar().isHidden());  // two lines fit
    EXPECT_EQ(v.FirstLine(), 0u);

    FeedLines(d, 0, 40);
    Refresh();
    ASSERT_FALSE(v.ScrollBar().isHidden());
    EXPECT_GT(v.FirstLine(), 30u);
    EXPECT_EQ(v.FirstLine(), v.LastFirstLine());
    EXPECT_EQ(v.ScrollBar().value(), static_cast<int>(v.FirstLine()));
    EXPECT_EQ(v.ScrollBar().maximum(), static_cast<int>(v.LastFirstLine()));
    EXPECT_TRUE(v.FollowsEnd());

    // Scrolled up by the bar: new lines leave the place alone.
    v.ScrollBar().setValue(5);
    EXPECT_EQ(v.FirstLine(), 5u);
    EXPECT_FALSE(v.FollowsEnd());
    FeedLines(d, 40, 10);
    Refresh();
    EXPECT_EQ(v.FirstLine(), 5u);

    // Lines dropped at the top take the place along; it stops at the first line.
    FeedLines(d, 50, 452);  // 503 returns: 504 lines, four dropped
    Refresh();
    EXPECT_EQ(d.DroppedLines(), 4);
    EXPECT_EQ(v.FirstLine(), 1u);
    FeedLines(d, 0, 10);
    Refresh();
    EXPECT_EQ(v.FirstLine(), 0u);

    // Back at the end (the wheel, then the key), it follows again.
    QWheelEvent down(QPointF(20, 20), QPointF(d.View().mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(0, -120 * 200),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&v, &down);
    EXPECT_EQ(v.FirstLine(), v.LastFirstLine());
    EXPECT_TRUE(v.FollowsEnd());
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    QApplication::sendEvent(&v, &home);
    EXPECT_EQ(v.FirstLine(), 0u);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&v, &end);
    FeedLines(d, 10, 3);
    Refresh();
    EXPECT_EQ(v.FirstLine(), v.LastFirstLine());
    EXPECT_TRUE(v.FollowsEnd());

    // A long line wraps at the field's width; it still fits in two rows.
    Feed(d, {18});
    Feed(d, std::vector<int>(30, 'w'));
    Refresh();
    EXPECT_EQ(d.Lines().size(), 1u);
    EXPECT_TRUE(v.ScrollBar().isHidden());
    Feed(d, std::vector<int>(200, 'w'));
    Refresh();
    EXPECT_EQ(v.FirstLine(), 0u);  // one line taller than the field: shown from its top
}

TEST_F(AsciiFieldTest, TheMouseSelectsAndTheCopyKeyCopies) {
    Feed(d, {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 13, 's', 'e', 'c', 'o', 'n', 'd', 0xE9});
    Refresh();
    const int row = QFontMetrics(d.TextFont()).height();
    const struct {
        QPoint from, to;
        QString text;
    } cases[] = {
        {{2, row / 2}, {150, row * 3 / 2}, QString::fromUtf8("Hello world\nsecond\u00e9")},
        {{2, row / 2}, {150, row / 2}, QStringLiteral("Hello world")},
        {{150, row * 3 / 2}, {2, row * 3 / 2}, QString::fromUtf8("second\u00e9")},  // dragged backwards
        {{150, 50}, {150, 52}, QString()},  // below the text: nothing
    };
    for (const auto& c : cases) {
        Mouse(QEvent::MouseButtonPress, c.from);
        Mouse(QEvent::MouseMove, c.to);
        Mouse(QEvent::MouseButtonRelease, c.to);
        EXPECT_EQ(d.View().SelectedText(), c.text);
    }
    Mouse(QEvent::MouseButtonPress, {2, row / 2});
    Mouse(QEvent::MouseButtonRelease, {2, row / 2});
    Mouse(QEvent::MouseButtonPress, {150, row / 2}, Qt::ShiftModifier);  // shift extends
    Mouse(QEvent::MouseButtonRelease, {150, row / 2}, Qt::ShiftModifier);
    EXPECT_EQ(d.View().SelectedText(), QStringLiteral("Hello world"));
    QApplication::clipboard()->clear();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&d.View(), &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello world"));

    // The selection stays on its text while lines above it are dropped, and goes with a clearing.
    FeedLines(d, 0, 499);
    Refresh();
    EXPECT_EQ(d.View().SelectedText(), QString());  // its line is gone
    d.View().SelectAll();
    EXPECT_TRUE(d.View().SelectedText().startsWith(QString::fromUtf8("second\u00e90\n1\n2\n")));
    Feed(d, {18});
    Refresh();
    EXPECT_EQ(d.View().SelectedText(), QString());
}

TEST_F(AsciiFieldTest, ANewCharacterRepaintsItsRowOnly) {
    FeedLines(d, 0, 2);
    Feed(d, {'x'});
    Refresh();
    const QImage before = d.View().grab().toImage();
    QRegion painted;
    struct TRecorder : QObject {
        QRegion* Region;
        explicit TRecorder(QRegion* r) : Region(r) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) *Region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } recorder(&painted);
    d.View().installEventFilter(&recorder);
    Feed(d, {'y'});
    Refresh();
    const QRect rows = painted.boundingRect();
    d.View().removeEventFilter(&recorder);
    EXPECT_GT(rows.top(), QFontMetrics(d.TextFont()).height());  // the first two lines stay
    EXPECT_NE(d.View().grab().toImage(), before);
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
