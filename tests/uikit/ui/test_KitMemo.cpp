// The kit memo's lines: adding, replacing and deleting lines (the last one too), clearing and the
// whole text with CR LF breaks, as the text area shows them.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "uikit/ui/KitMemo.h"

namespace nemrix {
namespace {

TEST(KitMemoTest, LinesAndText) {
    TKitMemo memo;
    TKitMemoStrings& lines = memo.GetLines();
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_EQ(lines.Add(QStringLiteral("one")), 1);
    EXPECT_EQ(lines.Add(QStringLiteral("two")), 2);
    EXPECT_EQ(lines.Add(QStringLiteral("three")), 3);
    lines.SetLine(1, QStringLiteral("TWO"));
    lines.SetLine(7, QStringLiteral("none"));
    EXPECT_EQ(memo.GetText(), QStringLiteral("one\r\nTWO\r\nthree"));
    lines.Delete(2);  // the last line takes the break before it
    EXPECT_EQ(memo.Editor().toPlainText(), QStringLiteral("one\nTWO"));
    lines.Delete(0);
    EXPECT_EQ(memo.Editor().toPlainText(), QStringLiteral("TWO"));
    EXPECT_EQ(lines.GetLine(0), QStringLiteral("TWO"));
    EXPECT_EQ(lines.GetLine(1), QString());
    memo.SetText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(memo.Editor().toPlainText(), QStringLiteral("a\nb\n"));
    lines.Clear();
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_EQ(memo.Editor().toPlainText(), QString());
}

TEST(KitMemoTest, ReadOnlyScrollBarsAndWrapping) {
    TKitMemo memo;
    memo.SetReadOnly(true);
    EXPECT_TRUE(memo.Editor().isReadOnly());
    memo.SetScrollBars(TKitMemoScrollBarKind::skAuto);
    EXPECT_EQ(memo.Editor().verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(memo.Editor().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);  // lines wrap
    memo.SetBoolProp(0, false);
    EXPECT_EQ(memo.Editor().horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(memo.Editor().lineWrapMode(), QPlainTextEdit::NoWrap);
    memo.SetBoolProp(1, true);
    EXPECT_FALSE(memo.Editor().tabChangesFocus());
    EXPECT_EQ(memo.size(), QSize(185, 89));
}

}  // namespace
}  // namespace nemrix
