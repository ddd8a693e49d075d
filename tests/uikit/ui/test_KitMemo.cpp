// The kit memo offscreen: its lines on the one CR LF text, the display rows (word wrap, bare LF
// repair, tabs), the view with its kit scroll bars, the memo keys, the mouse and the wheel, and
// the ruling and margin as pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <functional>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "uikit/ui/KitMemo.h"

using namespace nemrix;

namespace {

void Pump() { QCoreApplication::processEvents(); }

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

void Click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

void Wheel(QWidget* w, int delta) {
    const QPoint at(20, 20);
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

QImage Grab(QWidget* w) {
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    w->render(&image);
    return image;
}

class KitMemoTest : public ::testing::Test {
protected:
    KitMemoTest() {
        KitLoadClassicColors();
        window.resize(500, 400);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    TKitMemo* Make(int width = 185, int height = 89) {
        auto* memo = new TKitMemo(&window);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        memo->setFont(f);
        memo->setGeometry(10, 10, width, height);
        memo->show();
        return memo;
    }
    // Words of five characters and a space, about the given pixel width.
    static QString WordsOf(const TKitMemo& memo, int pixels) {
        QString text;
        for (int w = 0; w < pixels;) {
            const QChar c = text.size() % 6 == 5 ? QLatin1Char(' ') : QLatin1Char('x');
            text += c;
            w += memo.CharWidth(c);
        }
        if (text.endsWith(QLatin1Char(' '))) text += QLatin1Char('x');
        return text;
    }
    void Focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        Pump();
    }

    FakeTickSource source{nullptr, 1, 1000000};
    ScopedTickSource scopedSource{source};
    QWidget window;
};

QString Lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("line %1").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

TEST_F(KitMemoTest, LinesOnTheText) {
    TKitMemo* memo = Make();
    TKitMemoStrings& lines = memo->GetLines();
    int changes = 0;
    memo->OnChange = [&](QObject*) { ++changes; };
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_EQ(lines.Add(QStringLiteral("one")), 1);
    EXPECT_EQ(memo->GetText(), QStringLiteral("one"));
    EXPECT_EQ(lines.Add(QStringLiteral("two")), 2);
    EXPECT_EQ(memo->GetText(), QStringLiteral("one\r\ntwo"));
    lines.Add(QStringLiteral("three"));
    lines.SetLine(1, QStringLiteral("TWO"));
    lines.SetLine(7, QStringLiteral("none"));
    EXPECT_EQ(memo->GetText(), QStringLiteral("one\r\nTWO\r\nthree"));
    lines.Insert(0, QStringLiteral("zero"));
    lines.Insert(2, QStringLiteral("half"));
    EXPECT_EQ(memo->GetText(), QStringLiteral("zero\r\none\r\nhalf\r\nTWO\r\nthree"));
    lines.Delete(0);
    lines.Delete(1);
    EXPECT_EQ(memo->GetText(), QStringLiteral("one\r\nTWO\r\nthree"));
    lines.Delete(2);  // the last line takes the break before it
    EXPECT_EQ(memo->GetText(), QStringLiteral("one\r\nTWO"));
    EXPECT_EQ(lines.GetLine(1), QStringLiteral("TWO"));
    EXPECT_EQ(lines.GetLine(2), QString());
    memo->SetText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines.GetLine(2), QString());
    changes = 0;
    lines.Clear();
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_GT(changes, 0);

    // A read-only memo still takes its lines from the program.
    memo->SetReadOnly(true);
    lines.Add(QStringLiteral("shown"));
    EXPECT_EQ(memo->GetText(), QStringLiteral("shown"));
    EXPECT_EQ(memo->size(), QSize(185, 89));
}

TEST_F(KitMemoTest, RowsWrapRepairBareLineFeedsAndExpandTabs) {
    TKitMemo* memo = Make();
    const QString longLine = WordsOf(*memo, memo->TextRect().Width() * 3 / 2);
    memo->SetText(longLine + QStringLiteral("\r\nsecond"));
    EXPECT_EQ(memo->GetLineCount(), 3);  // two display rows for the first line
    EXPECT_EQ(memo->GetLines().GetCount(), 2);
    EXPECT_EQ(memo->GetLines().GetLine(1), QStringLiteral("second"));
    EXPECT_EQ(memo->GetLines().GetLine(0), longLine);
    // Cut after the last word-break character inside the row.
    const int firstEnd = memo->RowEnd(1);
    EXPECT_EQ(longLine[firstEnd - 2], QLatin1Char(' '));
    EXPECT_LE(memo->WidthOf(1, firstEnd - 1), memo->TextRect().Width());

    // The row count follows the edits piece by piece, and matches a full count.
    int rowEvents = 0;
    memo->OnRowCountChanged = [&](QObject*) { ++rowEvents; };
    memo->GetLines().Add(longLine);
    EXPECT_EQ(memo->RowCount(), 4);
    EXPECT_EQ(rowEvents, 1);
    memo->GetLines().Delete(0);
    EXPECT_EQ(memo->RowCount(), 2);
    memo->SetBoolProp(0, false);
    EXPECT_EQ(memo->RowCount(), 1);
    EXPECT_GT(memo->HorizontalRange(), 0);

    memo->SetText(QStringLiteral("a\nb"));
    EXPECT_EQ(memo->GetText(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(memo->GetLineCount(), 2);

    // A TAB advances to the next multiple of the tab width: 8 average character widths.
    const int tab = memo->TabWidth();
    EXPECT_EQ(tab, 8 * QFontMetrics(memo->font()).averageCharWidth());
    memo->SetText(QStringLiteral("ab\tc"));
    EXPECT_EQ(memo->WidthOf(1, 4), tab);
    EXPECT_EQ(memo->WidthOf(1, 5), tab + memo->CharWidth(QLatin1Char('c')));
    for (int refused : {0, 129}) {
        memo->SetTabChars(refused);
        EXPECT_EQ(memo->TabChars(), 8);
    }
    memo->SetTabChars(4);
    EXPECT_EQ(memo->TabWidth(), 4 * QFontMetrics(memo->font()).averageCharWidth());
}

TEST_F(KitMemoTest, AutomaticBarsFollowTheRows) {
    TKitMemo* memo = Make();
    memo->SetScrollBars(TKitMemoScrollBarKind::skAuto);
    ASSERT_NE(memo->VerticalBar(), nullptr);
    memo->GetLines().Add(QStringLiteral("short"));
    EXPECT_TRUE(memo->VerticalBar()->isHidden());
    EXPECT_TRUE(memo->HorizontalBar()->isHidden());
    const int capacity = memo->RowCapacity();
    const int wide = memo->TextArea().Width();
    for (int i = 0; i < capacity; ++i) memo->GetLines().Add(QStringLiteral("more"));
    EXPECT_FALSE(memo->VerticalBar()->isHidden());
    EXPECT_EQ(memo->TextArea().Width(), wide - 16);
    // The view followed the end.
    EXPECT_GT(memo->TopRow(), 1);
    EXPECT_EQ(memo->VerticalBar()->Position(), memo->TopRow());
    // A line above the view that grows keeps the view on the last rows.
    memo->GetLines().SetLine(0, WordsOf(*memo, memo->TextRect().Width() * 5 / 2));
    EXPECT_EQ(memo->TopRow(), memo->RowCount() + 2 - memo->RowCapacity());
    EXPECT_EQ(memo->VerticalBar()->Position(), memo->TopRow());

    // The horizontal bar works only for unwrapped left-aligned text.
    memo->SetScrollBars(TKitMemoScrollBarKind::skBoth);
    EXPECT_FALSE(memo->HorizontalBar()->isEnabled());
    memo->SetBoolProp(0, false);
    EXPECT_TRUE(memo->HorizontalBar()->isEnabled());
    memo->SetAlignment(TAlignment::taCenter);
    EXPECT_FALSE(memo->HorizontalBar()->isEnabled());
    memo->SetScrollBars(TKitMemoScrollBarKind::skNone);
    EXPECT_EQ(memo->VerticalBar(), nullptr);
    EXPECT_EQ(memo->HorizontalBar(), nullptr);
    EXPECT_EQ(memo->TextArea().Width(), wide);
}

TEST_F(KitMemoTest, KeysWheelAndMouse) {
    TKitMemo* memo = Make(185, 120);
    memo->SetText(Lines(30));
    Focus(memo);
    ASSERT_TRUE(memo->hasFocus());
    // Up on the first row does nothing.
    Key(memo, Qt::Key_Up);
    EXPECT_EQ(memo->CaretPos(), 1);
    Key(memo, Qt::Key_Right);
    Key(memo, Qt::Key_Down);
    EXPECT_EQ(memo->CaretPos(), 10);  // "line 1\r\n" and one column
    EXPECT_EQ(memo->CurrentRow(), 2);

    // Page Down scrolls by the visible rows - 2 and keeps the caret's screen row.
    const int capacity = memo->RowCapacity();
    ASSERT_GT(capacity, 3);
    Key(memo, Qt::Key_PageDown);
    EXPECT_EQ(memo->TopRow(), 1 + capacity - 2);
    EXPECT_EQ(memo->CurrentRow(), 2 + capacity - 2);

    // The wheel scrolls one row and leaves the caret; a caret out of view is hidden.
    const int caret = memo->CaretPos();
    Wheel(memo, -120);
    EXPECT_EQ(memo->TopRow(), capacity);
    EXPECT_EQ(memo->CaretPos(), caret);
    for (int i = 0; i < 3; ++i) Wheel(memo, -120);
    EXPECT_FALSE(memo->Caret()->Visible());
    for (int i = 0; i < 4; ++i) Wheel(memo, 120);
    EXPECT_TRUE(memo->Caret()->Visible());

    // Down on the last row goes to the end; Ctrl+End too.
    Key(memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(memo->CaretPos(), memo->TextLength() + 1);
    EXPECT_EQ(memo->TopRow(), 30 - capacity + 1);  // the last rows fill the view
    Key(memo, Qt::Key_Home);
    Key(memo, Qt::Key_Down);
    EXPECT_EQ(memo->CaretPos(), memo->TextLength() + 1);

    // A click on the third row at the right half of its second character puts the caret after it.
    memo->SetText(Lines(5));
    const int left = memo->TextRect().Left, top = memo->TextRect().Top;
    const int first = memo->CharWidth(QLatin1Char('l'));
    const int second = memo->CharWidth(QLatin1Char('i'));
    Click(memo, QPoint(left + first + second / 2 + 1, top + 2 * memo->TextHeight() + 2));
    EXPECT_EQ(memo->CaretPos(), memo->LineIndex(2) + 1 + 2);
    EXPECT_EQ(memo->CurrentRow(), 3);

    // Enter inserts a line break, Tab only when wanted.
    Key(memo, Qt::Key_Return);
    EXPECT_EQ(memo->GetLines().GetLine(2), QStringLiteral("li"));
    memo->SetBoolProp(1, true);
    Key(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->GetLines().GetLine(3), QStringLiteral("\tne 3"));
    EXPECT_TRUE(memo->hasFocus());
}

TEST_F(KitMemoTest, TheLinesFollowEveryEditByKeysPasteAndUndo) {
    // The memo carries its count of line breaks over each change: after every edit the lines are
    // those of the text, counted afresh.
    TKitMemo* memo = Make(185, 120);
    TKitMemoStrings& lines = memo->GetLines();
    memo->SetText(Lines(6));
    Focus(memo);
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"count before any edit", [] {}},
        {"typed letters", [&] { Type(memo, QStringLiteral("ab")); }},
        {"Enter", [&] { Key(memo, Qt::Key_Return); }},
        {"Backspace at a line's start", [&] { Key(memo, Qt::Key_Backspace); }},
        {"two lines selected and typed over", [&] {
             Key(memo, Qt::Key_Down, Qt::ShiftModifier);
             Key(memo, Qt::Key_Down, Qt::ShiftModifier);
             Type(memo, QStringLiteral("x"));
         }},
        {"three lines pasted", [&] {
             QApplication::clipboard()->setText(QStringLiteral("p\r\nq\r\nr"));
             Key(memo, Qt::Key_V, Qt::ControlModifier);
         }},
        {"bare line feeds pasted", [&] {
             QApplication::clipboard()->setText(QStringLiteral("s\nt\n"));
             Key(memo, Qt::Key_V, Qt::ControlModifier);
         }},
        {"undone", [&] { memo->Undo(); }},
        {"Delete at a line's end", [&] {
             Key(memo, Qt::Key_End);
             Key(memo, Qt::Key_Delete);
         }},
        {"a line added by the program", [&] { lines.Add(QStringLiteral("added")); }},
        {"the first line deleted by the program", [&] { lines.Delete(0); }},
        {"everything selected and deleted", [&] {
             Key(memo, Qt::Key_A, Qt::ControlModifier);
             Key(memo, Qt::Key_Delete);
         }},
        {"a letter into the empty memo", [&] { Type(memo, QStringLiteral("z")); }},
        {"Enter at the end", [&] {
             Key(memo, Qt::Key_End, Qt::ControlModifier);
             Key(memo, Qt::Key_Return);
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        const QString text = memo->GetText();
        const QStringList parts = text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.GetCount(), text.isEmpty() ? 0 : int(parts.size())) << text.toStdString();
        if (!text.isEmpty()) {
            EXPECT_EQ(lines.GetLine(int(parts.size()) - 1), parts.last());
        }
    }
}

TEST_F(KitMemoTest, PlainRowsShowEachCharacterWhereTheCaretAndSelectionPutIt) {
    // Rows without 3D effects show each character's glyph at the memo's own character widths, the
    // widths its caret, selection and wrapping go by (text laid out as a whole may put glyphs at
    // fractions of a pixel and drift from them along a row). With an accented capital, a euro
    // sign and a tab, and with a selection.
    TKitMemo* memo = Make(300, 60);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(13);
    memo->setFont(font);
    memo->SetBoolProp(0, false);
    memo->SetText(QStringLiteral("Wag \u00C5ngstr\u00F6m \u20AC 12\tjy_\r\nline two"));
    Pump();
    auto expected = [&](int selFrom, int selTo) {
        QImage image = Grab(memo);
        QPainter p(&image);
        p.fillRect(memo->TextArea().ToQRect(), KitColor(clWindow));
        p.setFont(font);
        const int ascent = QFontMetrics(font).ascent();
        const int left = memo->TextRect().Left, top = memo->TextRect().Top;
        auto draw = [&](QColor colour) {
            p.setPen(colour);
            for (int row = 0; row < 2; ++row) {
                const int start = memo->LineIndex(row) + 1;
                const QString text = memo->GetLines().GetLine(row);
                for (int i = 0; i < text.size(); ++i) {
                    if (text[i] == QLatin1Char('\t')) continue;
                    const int x = left + memo->WidthOf(start, start + i);
                    p.drawText(QPoint(x, top + row * memo->TextHeight() + ascent), QString(text[i]));
                }
            }
        };
        // The selection's ground, the text, and the selected text over it in its own colour.
        const QRect sel(QPoint(left + memo->WidthOf(1, selFrom), top),
                        QPoint(left + memo->WidthOf(1, selTo) - 1, top + memo->LineHeight() - 1));
        if (selTo > selFrom) p.fillRect(sel, KitColor(clHighlight));
        draw(KitColor(clWindowText));
        if (selTo > selFrom) {
            p.setClipRect(sel);
            draw(KitColor(clHighlightText));
        }
        return image;
    };
    EXPECT_EQ(Grab(memo), expected(0, 0));
    Focus(memo);
    Key(memo, Qt::Key_Home, Qt::ControlModifier);
    Key(memo, Qt::Key_Right);
    for (int i = 0; i < 5; ++i) Key(memo, Qt::Key_Right, Qt::ShiftModifier);
    Pump();
    memo->Caret()->Hide();
    Pump();
    EXPECT_EQ(Grab(memo), expected(2, 7));
}

TEST_F(KitMemoTest, RulingAndMarginAsPixels) {
    TKitMemo* memo = Make(185, 89);
    memo->SetText(QStringLiteral("one\r\ntwo"));
    memo->SetBoolProp(3, true);
    const int rh = memo->TextHeight();
    EXPECT_EQ(rh, memo->LineHeight() + 1);
    QImage image = Grab(memo);
    const int top = memo->TextRect().Top;
    for (int row = 1; row * rh < memo->TextRect().Height(); ++row)
        EXPECT_EQ(image.pixel(40, top + row * rh - 1) & 0xFFFFFF, 0x000000u) << row;
    EXPECT_NE(image.pixel(40, top + rh - 3) & 0xFFFFFF, 0x000000u);

    const int wide = memo->TextArea().Width();
    std::vector<std::pair<int, int>> painted;
    memo->OnMarginRowPaint = [&](QObject*, QPainter&, const TRect&, int firstChar, int length) {
        painted.emplace_back(firstChar, length);
    };
    memo->Margin()->SetAlignment(TKitMarginAlignment::maRight);
    memo->Margin()->SetWidth(20);
    EXPECT_EQ(memo->TextArea().Width(), wide - 20);
    painted.clear();
    image = Grab(memo);
    const TRect m = memo->MarginRect();
    EXPECT_EQ(m.Width(), 20);
    EXPECT_EQ(image.pixel(m.Left, m.Top + 5) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(image.pixel(m.Left + 1, m.Top + 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(painted, (std::vector<std::pair<int, int>>{{1, 3}, {6, 3}}));
}
