// The kit's list boxes: deleting, in-place editing, the looks of items as pixels, long texts,
// the item tool-tip, virtual mode and the image list box's images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "uikit/KitBitmapList.h"
#include "uikit/KitGlyphTextLayout.h"
#include "uikit/ui/KitCustomListBox.h"
#include "uikit/ui/KitImageListBox.h"

using namespace nemrix;

namespace {

// Drives list boxes in a shown window with synthetic key and mouse events, then compares their
// items, selection and grabbed pixels with expected values. The fixture activates the window, Make
// puts a list with a fixed font into it, and a test changes properties, sends input and reads the
// state back. Input goes straight to a widget, so its direct effects are there when the helper
// returns; pumping the event queue is for what Qt has posted, such as repaints, and comes before a
// picture is taken. Pixel positions count from the list's outer corner, with a 2-pixel border and
// rows 16 pixels high.
void Pump() { QCoreApplication::processEvents(); }

// Sends to the given widget whether or not it has the focus, so the editor and the list can be
// addressed separately. sendEvent is synchronous and does not take ownership, which is why the
// events can live on the stack.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

// A move with no button down, so it counts as hovering. The position is in the widget's own
// coordinates; the real cursor stays where it is.
void MoveMouse(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

QStringList List(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list.append(QString::fromLatin1(t));
    return list;
}

// Turns a kit colour into the form QImage::pixel returns, so that the two can be compared
// directly.
QRgb Rgb(TColor c) { return KitColor(c).rgb(); }

// A kit parent with a picture behind its children.
class Picture : public QWidget, public IKitBackground {
public:
    // The fill is one uniform colour, so a pixel that shows the picture has the same value
    // whichever part of it was copied. At 300 by 300 it lies behind the whole list that Make
    // places at (10, 10).
    explicit Picture(QWidget* parent) : QWidget(parent) {
        bitmap.fill(qRgb(250, 0, 250));
        setGeometry(0, 0, 300, 300);
    }
    QImage bitmap{300, 300, QImage::Format_RGB32};
    const QImage* GetBackgroundBitmap() const override { return &bitmap; }
    bool HasBackground() const override { return true; }
    bool PaintBackgroundPart(QPainter&, const TRect&, QPoint) override { return false; }
    bool IsSeeThrough() const override { return false; }
    // The bitmap starts at the widget's own origin, so positions need no shift.
    QPoint TranslateToBackground(QPoint p) const override { return p; }
    void RefreshBackgroundUsers() override {}
    int GetBackgroundChildCount() const override { return 0; }
    QObject* GetBackgroundChild(int) const override { return nullptr; }
};

class KitListTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(500, 400);
        window.show();
        // Qt gives keyboard focus only inside the active window, so without this the tests that
        // move the focus would not see it change.
        QApplication::setActiveWindow(&window);
        Pump();
    }
    // The list becomes a child of the window or the given parent, which deletes it; a test needs
    // to delete it only to be rid of it sooner. Font and geometry are set before the items, and
    // the font has a fixed pixel size so that text widths do not follow the system's default font.
    template <typename T = TKitExtListBox>
    T* Make(const QStringList& items, int width = 150, QWidget* parent = nullptr) {
        auto* list = new T(parent != nullptr ? parent : &window);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        list->setFont(f);
        list->setGeometry(10, 10, width, 120);
        list->SetItems(items);
        list->show();
        Pump();
        return list;
    }
    void Focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        Pump();
    }
    // Pending events run first so that the picture shows the latest properties. grab() takes the
    // whole widget, border included, so item 0 starts at y = 2.
    QImage Shot(QWidget* w) {
        Pump();
        return w->grab().toImage();
    }
    QWidget window;
};

}  // namespace

// ---- deleting

TEST_F(KitListTest, DeleteSelectedKeepsASensibleSelection) {
    // One deletion: the items and selected index before it, and the items and index expected after
    // it. An index of -1 means no selection.
    struct Case {
        QStringList items;
        int selected;
        QStringList left;
        int index;
    };
    // Removing item 2 of three leaves no item 2, so the selection steps back to 1; removing item 0
    // keeps index 0, which is now "b". With nothing selected the list stays as it was.
    const Case cases[] = {
        {List({"a", "b", "c"}), 2, List({"a", "b"}), 1},
        {List({"a", "b", "c"}), 0, List({"b", "c"}), 0},
        {List({"a"}), 0, QStringList(), -1},
        {List({"a", "b"}), -1, List({"a", "b"}), -1},
    };
    for (const Case& c : cases) {
        auto* list = Make(c.items);
        list->SetItemIndex(c.selected);
        list->DeleteSelected();
        EXPECT_EQ(list->Items(), c.left) << c.selected;
        EXPECT_EQ(list->ItemIndex(), c.index) << c.selected;
        delete list;
    }
    // A multi-select list loses every selected item; Delete does it with lboAllowDelete.
    auto* multi = Make(List({"a", "b", "c", "d"}));
    multi->SetMultiSelect(true);
    multi->SetSelected(0, true);
    multi->SetSelected(2, true);
    // Without the option the key must leave all four items, selected or not.
    Key(multi, Qt::Key_Delete);
    EXPECT_EQ(multi->Count(), 4);
    multi->SetEditOptions(lboAllowDelete);
    Key(multi, Qt::Key_Delete);
    // Items 0 and 2 go with a single key press. Deleting the first shifts the second from 2 to 1,
    // so a loop with stale indexes would remove the wrong one.
    EXPECT_EQ(multi->Items(), List({"b", "d"}));
}

// ---- editing in place

TEST_F(KitListTest, InsertEditAndCancelInPlace) {
    auto* list = Make(List({"one", "two", "three"}));
    list->SetEditOptions(lboAllowEdit | lboAllowInsert);
    // Somewhere for the focus to go, which is how the test leaves an open editor.
    auto* other = new QLineEdit(&window);
    other->setGeometry(200, 10, 80, 20);
    other->show();
    std::vector<int> changes;
    int hides = 0;
    list->OnEditChange = [&](TKitCustomListBox*, int index) { changes.push_back(index); };
    list->OnEditHide = [&](TKitCustomListBox*) { ++hides; };

    // Insert, then Escape: nothing changed.
    list->SetItemIndex(1);
    Focus(list);
    // The new empty item goes in at the selected index, 1, in front of "two".
    Key(list, Qt::Key_Insert);
    ASSERT_NE(list->Editor(), nullptr);
    // The item is in the list as soon as the editor opens, so Escape has to take it out again and
    // not just close the editor.
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->ItemIndex(), -1);  // the selection is cleared while editing
    Key(list->Editor(), Qt::Key_Escape);
    EXPECT_EQ(list->Editor(), nullptr);
    EXPECT_EQ(list->Items(), List({"one", "two", "three"}));
    EXPECT_EQ(hides, 1);

    // Insert, then leaving the editor: the empty item stays.
    list->SetItemIndex(1);
    Focus(list);
    Key(list, Qt::Key_Insert);
    ASSERT_NE(list->Editor(), nullptr);
    Focus(other);
    EXPECT_EQ(list->Editor(), nullptr);
    EXPECT_EQ(list->Items(), List({"one", "", "two", "three"}));
    EXPECT_TRUE(changes.empty());

    // F2, a new text and Enter replace the item.
    list->SetItemIndex(2);
    Focus(list);
    Key(list, Qt::Key_F2);
    ASSERT_NE(list->Editor(), nullptr);
    EXPECT_EQ(list->Editor()->toPlainText(), QStringLiteral("two"));
    list->Editor()->setPlainText(QStringLiteral("zwei"));
    Key(list->Editor(), Qt::Key_Tab);  // swallowed
    EXPECT_EQ(list->Editor()->toPlainText(), QStringLiteral("zwei"));
    Key(list->Editor(), Qt::Key_Return);
    EXPECT_EQ(list->Items(), List({"one", "", "zwei", "three"}));
    // Only the F2 edit is recorded. The inserted item that was left empty raised no OnEditChange,
    // although it stayed in the list.
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(list->ItemIndex(), 2);

    // OnEditShow can refuse.
    list->OnEditShow = [](TKitCustomListBox*, int, bool& cancel) { cancel = true; };
    // Item 2 is still selected and editing is allowed, so the handler's cancel is the only thing
    // that keeps the editor away.
    Key(list, Qt::Key_F2);
    EXPECT_EQ(list->Editor(), nullptr);
    list->OnEditShow = nullptr;

    // A sorted list puts the edited text at its place and selects it.
    auto* sorted = Make(List({"pear", "apple", "kiwi"}));
    sorted->SetSorted(true);
    EXPECT_EQ(sorted->Items(), List({"apple", "kiwi", "pear"}));
    sorted->SetEditOptions(lboAllowEdit);
    sorted->SetItemIndex(0);
    Focus(sorted);
    Key(sorted, Qt::Key_F2);
    ASSERT_NE(sorted->Editor(), nullptr);
    sorted->Editor()->setPlainText(QStringLiteral("zebra"));
    // This is the keypad's Enter; the edit above ended with Key_Return, so both keys are covered.
    Key(sorted->Editor(), Qt::Key_Enter);
    EXPECT_EQ(sorted->Items(), List({"kiwi", "pear", "zebra"}));
    // "zebra" replaced "apple" at index 0 but sorts last, so the selection has to move from 0 to 2
    // with it.
    EXPECT_EQ(sorted->ItemIndex(), 2);
}

// The list holds no texts here: SetCount gives the number of rows and OnData makes a row's text
// when it is asked for, so row 9999 needs no stored item.
TEST_F(KitListTest, VirtualModeTakesItsItemsFromOnDataAndCannotEdit) {
    auto* list = Make(QStringList());
    list->OnData = [](TKitCustomListBox*, int index, QString& text) { text = QStringLiteral("row %1").arg(index); };
    list->SetVirtualMode(true);
    list->SetCount(10000);
    EXPECT_EQ(list->Count(), 10000);
    EXPECT_EQ(list->GetItemText(9999), QStringLiteral("row 9999"));
    EXPECT_FALSE(list->CanEdit());
    // Calling StartEdit directly must be refused too, not just the keys that lead to it.
    list->StartEdit(false, 0);
    EXPECT_EQ(list->Editor(), nullptr);
    list->SetTopIndex(5000);
    EXPECT_EQ(list->TopIndex(), 5000);

    // Declared after the fixture's window and destroyed at the end of this test, it leaves its
    // parent first and is not deleted twice.
    TKitImageListBox images(&window);
    EXPECT_TRUE(images.CanEdit());
    images.SetImagesOnly(true);
    EXPECT_FALSE(images.CanEdit());
}

// ---- looks

TEST_F(KitListTest, SelectionFocusGridAndDisabledLooks) {
    auto* list = Make(List({"a", "b", "c"}));
    list->SetItemHeight(16);
    const int b = 2;  // the border
    // 150 - 2 - 6 = 142, far to the right of the one-letter texts, so the samples hit an item's
    // ground and not its glyphs.
    const int right = list->width() - b - 6;
    // Item n covers y from 2 + 16n to 17 + 16n. The default dy of 8 is the middle of the row: item
    // 1 is sampled at y = 26.
    auto row = [&](const QImage& i, int item, int dy = 8) { return i.pixel(right, b + item * 16 + dy); };
    auto* other = new QLineEdit(&window);
    other->setGeometry(200, 200, 80, 20);
    other->show();

    list->SetItemIndex(1);
    Focus(other);
    EXPECT_EQ(row(Shot(list), 1), Rgb(clHighlight));
    // Hiding applies only while the list lacks the focus: the highlight goes now and returns once
    // the list is focused again.
    list->SetHideSelection(true);
    EXPECT_EQ(row(Shot(list), 1), Rgb(clWindow));
    Focus(list);
    EXPECT_EQ(row(Shot(list), 1), Rgb(clHighlight));

    // The bevelled focus mark: shadow at the left and top, light at the right and bottom.
    list->SetBeveledFocus(true);
    // Kit colours keep red in the lowest byte, so 0x0000FF is red, and 0xFF0000, used for the grid
    // below, is blue.
    list->SetBevelFocusShadowColor(0x0000FF);
    list->SetBevelFocusLightColor(0x00FF00);
    QImage shot = Shot(list);
    // Item 1 starts at y = 18, so its top edge is sampled there and its bottom edge at y = 33.
    const int top = b + 16;
    EXPECT_EQ(shot.pixel(b + 20, top), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(b, top + 8), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(b + 20, top + 15), qRgb(0, 255, 0));

    // A grid line under each item.
    list->SetBeveledFocus(false);
    list->SetHorzGridLine(true);
    list->SetHorzGridColor(0xFF0000);
    shot = Shot(list);
    for (int item = 0; item < 3; ++item) EXPECT_EQ(row(shot, item, 15), qRgb(0, 0, 255)) << item;
    // One pixel higher is not grid-coloured, so the line is the row's last pixel row only.
    EXPECT_NE(row(shot, 0, 14), qRgb(0, 0, 255));

    // Disabled: the disabled colour and no selection.
    list->SetDisabledColor(0x00FFFF);
    list->setEnabled(false);
    shot = Shot(list);
    EXPECT_EQ(row(shot, 0, 5), qRgb(255, 255, 0));
    // Item 1 is still the selected one, yet it looks like its neighbours.
    EXPECT_EQ(row(shot, 1, 5), qRgb(255, 255, 0));
}

TEST_F(KitListTest, TransparentListShowsTheParentsPictureBetweenItsItems) {
    auto* picture = new Picture(&window);
    picture->show();
    auto* list = Make(List({"a", "b"}), 150, picture);
    list->SetTransparent(true);
    list->SetItemIndex(0);
    list->clearFocus();
    const QImage shot = Shot(list);
    EXPECT_EQ(shot.pixel(list->width() - 10, 2 + 16 + 8), qRgb(250, 0, 250));  // item b
    EXPECT_EQ(shot.pixel(list->width() - 10, 2 + 80), qRgb(250, 0, 250));      // below the items
    EXPECT_EQ(shot.pixel(list->width() - 10, 2 + 8), Rgb(clHighlight));         // the selected item
    // Switching back must restore the list's own ground at the same spot, y = 82, well below the
    // two rows that end at y = 33.
    list->SetTransparent(false);
    EXPECT_EQ(Shot(list).pixel(list->width() - 10, 2 + 80), Rgb(clWindow));
}

TEST_F(KitListTest, LongTextsEllipsesExtentAndToolTip) {
    const QString wide = QStringLiteral("a text much wider than the list can ever show at once");
    auto* list = Make(QStringList{wide, QStringLiteral("short"), QStringLiteral("medium length")}, 120);

    // The ellipsis changes what is drawn at the item's end.
    const QImage plain = Shot(list);
    list->SetLargeTextOptions(TKitListBoxLargeTextOptions::lbltEndEllipsis);
    const QImage ended = Shot(list);
    // Only the first row is compared, the 2-pixel border and 16 pixels of item, since the other
    // texts are not the ones meant to be cut.
    EXPECT_NE(plain.copy(0, 0, 120, 18), ended.copy(0, 0, 120, 18));

    // The horizontal extent follows the widest item, also after it is deleted.
    list->SetLargeTextOptions(TKitListBoxLargeTextOptions::lbltHorzScrollBar);
    EXPECT_EQ(list->HorizontalExtent(), list->GetItemWidth(0));
    list->Add(QStringLiteral("x"));
    EXPECT_EQ(list->HorizontalExtent(), list->GetItemWidth(0));
    list->Delete(0);
    // "medium length" has moved up to index 1 and is now the widest, so the extent must shrink to
    // it and not keep the old maximum.
    EXPECT_EQ(list->HorizontalExtent(), list->GetItemWidth(1));
    list->Clear();
    EXPECT_EQ(list->HorizontalExtent(), 0);

    // MultiLine and the large-text options exclude each other.
    list->SetMultiLine(true);
    EXPECT_EQ(list->LargeTextOptions(), TKitListBoxLargeTextOptions::lbltNone);
    list->SetLargeTextOptions(TKitListBoxLargeTextOptions::lbltPathEllipsis);
    EXPECT_FALSE(list->MultiLine());

    // The tool-tip: shown over an item too wide, kept for the same text, hidden for another.
    list->SetItems(QStringList{wide, QStringLiteral("short"), wide});
    list->SetLargeTextOptions(TKitListBoxLargeTextOptions::lbltShowHint);
    // A scroll area gets its mouse events on the viewport, whose origin lies inside the border.
    // Rows therefore start at 0, 16 and 32 here, without the 2 added for pixels.
    QWidget* vp = list->viewport();
    MoveMouse(vp, QPoint(10, 5));
    ASSERT_TRUE(list->ItemHintShown());
    EXPECT_EQ(list->ItemHint()->text(), wide);
    MoveMouse(vp, QPoint(30, 8));
    EXPECT_TRUE(list->ItemHintShown());
    // The tip still holds the old text, so the next move over the same item finds a different one
    // and hides it.
    list->SetItem(0, wide + QStringLiteral(" and more"));
    MoveMouse(vp, QPoint(30, 9));
    EXPECT_FALSE(list->ItemHintShown());
    MoveMouse(vp, QPoint(10, 16 + 5));  // a short item
    EXPECT_FALSE(list->ItemHintShown());
    MoveMouse(vp, QPoint(10, 32 + 5));
    EXPECT_TRUE(list->ItemHintShown());
    list->SetItemIndex(2);  // a selected item gets none
    MoveMouse(vp, QPoint(10, 32 + 6));
    EXPECT_FALSE(list->ItemHintShown());

    // Heights by the text.
    list->SetItemHeight(4);
    list->SetItemAutoHeight(true);
    // 4 pixels cannot hold a line of the 12-pixel font, so a larger height must come from
    // measuring the text.
    EXPECT_GT(list->MeasureItem(1), 4);
}

// ---- image list box

TEST_F(KitListTest, ImageListBoxShowsOneColumnOfTheItemsImage) {
    TKitBitmapList images;
    // Each image is three 10-pixel columns, red, green and blue, so the colours that get drawn
    // tell which column was taken.
    for (int i = 0; i < 3; ++i) {
        QImage img(30, 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.fillRect(0, 0, 10, 10, QColor(255, 0, 0));
        p.fillRect(10, 0, 10, 10, QColor(0, 200, 0));
        p.fillRect(20, 0, 10, 10, QColor(0, 0, 255));
        images.Add(img);
    }
    auto* list = Make<TKitImageListBox>(List({"Pump|2"}));
    list->SetImageList(&images);
    // With this option the number after the bar is the image's index and is not part of the text:
    // "Pump|2" gives image 2 and the text "Pump".
    list->SetOptions(lboCheckImageNr);
    // The number comes before the column because a column outside the number is ignored. Three
    // columns in 30 pixels make each 10 wide, and column 1, counted from 0, is the green one.
    list->SetGlyphNumber(3);
    list->SetGlyphColumn(1);
    EXPECT_EQ(list->GetItemImageIndex(0), 2);
    EXPECT_EQ(list->GetItemText(0), QStringLiteral("Pump"));
    EXPECT_EQ(list->GetImageWidth(0), 10);

    QImage image(150, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter p(&image);
        p.setFont(list->font());
        list->DrawItem(p, 0, QRect(0, 0, 150, 16), clWindowText);
    }
    int green = 0, red = 0, blue = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 150; ++x) {
            const QRgb c = image.pixel(x, y);
            green += c == qRgb(0, 200, 0);
            red += c == qRgb(255, 0, 0);
            blue += c == qRgb(0, 0, 255);
        }
    // 10 by 10 pixels: the whole column, unscaled and uncovered. No red or blue means that nothing
    // of its neighbours was drawn.
    EXPECT_EQ(green, 100);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(blue, 0);

    // Columns outside the number are ignored; fewer columns pull the column back.
    list->SetGlyphColumn(3);
    EXPECT_EQ(list->GlyphColumn(), 1);
    list->SetGlyphNumber(0);
    // A number of 0 is refused and the old 3 stays.
    EXPECT_EQ(list->GlyphNumber(), 3);
    list->SetGlyphNumber(1);
    // With one column only index 0 exists, so column 1 falls back to it and the image counts with
    // its full 30 pixels.
    EXPECT_EQ(list->GlyphColumn(), 0);
    EXPECT_EQ(list->GetImageWidth(0), 30);

    // The item width counts the image and the spacing only beside the text.
    const int text = QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("Pump")) + 2;
    EXPECT_EQ(list->GetItemWidth(0), text + 30 + list->Layout()->Spacing());
    list->Layout()->SetAlignText2Glyph(TKitTextArrange::taTop);
    // With the text above the image the two share the same horizontal space, so neither the 30
    // pixels nor the spacing is added.
    EXPECT_EQ(list->GetItemWidth(0), text);
    list->Layout()->SetAlignText2Glyph(TKitTextArrange::taRight);

    // ImagesOnly: one empty item per image; off: none.
    list->SetImagesOnly(true);
    EXPECT_EQ(list->Items(), QStringList(3, QString()));
    list->SetImagesOnly(false);
    // The earlier "Pump" item does not come back; ImagesOnly replaced the list's items for good.
    EXPECT_EQ(list->Count(), 0);
}
