// The ASCII display: what bytes do to its lines and memo, the clocked component with its latch
// and clear input, the web details, the record and the dialog.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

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
#include "uikit/ui/KitMemo.h"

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
        EXPECT_TRUE(d.Memo().ReadOnly());
        ASSERT_EQ(d.Memo().GetLines().GetCount(), static_cast<int>(c.lines.size()));
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(d.Memo().GetLines().GetLine(static_cast<int>(i)), FromCp1252(c.lines[i]));
        }
    }
    TASCII_Display d;
    Feed(d, {'H', 'i', 13, '!'});
    EXPECT_EQ(d.Memo().Editor().toPlainText(), QStringLiteral("Hi\n!"));
    EXPECT_EQ(d.Memo().GetText(), QStringLiteral("Hi\r\n!"));
}

TEST_F(AsciiDisplayTest, KeepsAtMost500Lines) {
    TASCII_Display d;
    for (int i = 0; i < 600; ++i) {
        d.PutChar(static_cast<uint8_t>('0' + i % 10));
        d.PutChar(13);
    }
    ASSERT_EQ(d.Lines().size(), 500u);
    EXPECT_EQ(d.Lines().front(), "1");  // the lines of the first 101 returns are gone
    EXPECT_EQ(d.Memo().GetLines().GetCount(), 500);
    EXPECT_EQ(d.Memo().Editor().document()->blockCount(), 500);
    EXPECT_EQ(d.Memo().GetLines().GetLine(0), QStringLiteral("1"));
    THotkey clear;
    clear.Action = 1;
    d.HotkeyAction(&clear);
    EXPECT_TRUE(d.Lines().empty());
    EXPECT_EQ(d.Memo().Editor().toPlainText(), QString());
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
        EXPECT_EQ(k.element.Memo().GetLines().GetLine(0), QString(QChar(0xFF)));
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
    EXPECT_EQ(k.element.Memo().Editor().toPlainText(), QString());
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
    EXPECT_TRUE(r.Memo().font().bold());
    EXPECT_EQ(r.FontColor(), 0x0000FF);
    EXPECT_EQ(r.Memo().Color(), 0x112233);
    EXPECT_EQ(r.size(), QSize(200, 90));
    EXPECT_EQ(RecordBytes(r), bytes);

    // Negative (system) colours in a record are not applied.
    QByteArray system = bytes;
    system.replace(system.size() - 8, 8, QByteArray("\x0F\0\0\x80\x05\0\0\x80", 8));
    TASCII_Display s;
    ReadRecord(s, system, 255);
    EXPECT_EQ(s.FontColor(), 0x808000);
    EXPECT_EQ(s.Memo().Color(), 0x09EAB7);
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
