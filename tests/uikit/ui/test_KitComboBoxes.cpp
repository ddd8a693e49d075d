// The kit's combo boxes: type-ahead search on kit timers in virtual time, the recently-used
// section, the flat border's pixels, the dropped list's width, the focus hand-over, and the image
// combo's item images, captions and heights.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitBitmapList.h"
#include "uikit/KitTimer.h"
#include "uikit/ui/KitComboBox.h"
#include "uikit/ui/KitImageComboBox.h"

using namespace nemrix;

namespace {

void Pump() { QCoreApplication::processEvents(); }

void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text) {
    for (QChar c : text) Key(w, c.toUpper().unicode(), QString(c));
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

QRgb Rgb(TColor c) { return KitColor(c).rgb(); }

// Chooses an item as the user does: the selection moves, then the platform reports the choice.
void Choose(TKitCustomComboBox& combo, const QString& text) {
    int index = -1;
    for (int i = combo.MRUCount(); i < combo.count() && index < 0; ++i)
        if (combo.itemText(i) == text) index = i;
    ASSERT_GE(index, 0) << text.toStdString();
    combo.setCurrentIndex(index);
    Q_EMIT combo.activated(index);
}

QStringList List(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list.append(QString::fromLatin1(t));
    return list;
}

class KitComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        Pump();
    }
    template <typename T>
    T* Make(int width = 120) {
        auto* c = new T(&window);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        c->setFont(f);
        c->setGeometry(10, 10, width, 22);
        c->show();
        return c;
    }
    void Focus(QWidget* w) {
        QApplication::setActiveWindow(&window);  // a closed popup leaves no window active offscreen
        w->setFocus(Qt::OtherFocusReason);
        Pump();
    }
    void Advance(int ms) {
        source.AdvanceMs(ms);
        Pump();
    }

    FakeTickSource source{nullptr, 1, 1000000};
    ScopedTickSource scopedSource{source};
    QWidget window;
};

}  // namespace

// ---- defaults

// The published combo box starts as the base does: a drop-down with an edit the user types into,
// the window colour with the window-text colour, eight items dropped at a time, no selection.
TEST_F(KitComboTest, PublishedComboStartsWithTheBasesDefaults) {
    auto* combo = Make<TKitComboBox>();
    combo->SetItems(List({"Alpha", "Beta"}));
    EXPECT_EQ(combo->Style(), TComboBoxStyle::csDropDown);
    EXPECT_EQ(combo->Color(), clWindow);
    EXPECT_EQ(combo->FontColor(), clWindowText);
    EXPECT_EQ(combo->palette().color(QPalette::Base).rgb(), Rgb(clWindow));
    EXPECT_EQ(combo->palette().color(QPalette::Text).rgb(), Rgb(clWindowText));
    EXPECT_EQ(combo->DropDownCount(), 8);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // The user types free text into it.
    ASSERT_TRUE(combo->isEditable());
    ASSERT_NE(combo->lineEdit(), nullptr);
    Focus(combo);
    Type(combo->lineEdit(), QStringLiteral("gamma"));
    EXPECT_EQ(combo->Text(), QStringLiteral("gamma"));
    // A drop-down list, as its users choose it, takes no text: a typed letter picks an item.
    auto* list = Make<TKitComboBox>();
    list->SetStyle(TComboBoxStyle::csDropDownList);
    list->SetItems(List({"Alpha", "Beta"}));
    EXPECT_FALSE(list->isEditable());
    Focus(list);
    Type(list, QStringLiteral("b"));
    EXPECT_EQ(list->Text(), QStringLiteral("Beta"));
}

// ---- search

TEST_F(KitComboTest, SearchCompletesTheFirstItemWithTheTypedPrefixAfterTheDelay) {
    auto* combo = Make<TKitCustomComboBox>();
    combo->SetItems(List({"Betamax", "Alpha", "Beta"}));
    combo->SetSearch(true);
    EXPECT_TRUE(combo->Sorted());
    EXPECT_EQ(combo->Items(), List({"Alpha", "Beta", "Betamax"}));
    Focus(combo);

    Type(combo, QStringLiteral("Bet"));
    Advance(1499);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Bet"));
    Advance(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Beta"));
    EXPECT_EQ(combo->lineEdit()->selectionStart(), 3);
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("a"));
    EXPECT_FALSE(combo->Searching());

    // The comparison keeps the case.
    combo->SetText(QString());
    combo->SetItemIndex(-1);
    Type(combo, QStringLiteral("bet"));
    Advance(5000);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("bet"));

    // Backspace waits a second longer.
    combo->SetText(QString());
    Type(combo, QStringLiteral("Alx"));
    Key(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Al"));
    Advance(2499);
    EXPECT_EQ(combo->ItemIndex(), -1);
    Advance(1);
    EXPECT_EQ(combo->ItemIndex(), 0);

    // Leaving the control ends the search.
    auto* other = Make<QLineEdit>();
    other->move(10, 50);
    combo->SetText(QString());
    combo->SetItemIndex(-1);
    Focus(combo);
    Type(combo, QStringLiteral("Bet"));
    EXPECT_TRUE(combo->Searching());
    Focus(other);
    EXPECT_FALSE(combo->Searching());
    Advance(3000);
    EXPECT_EQ(combo->ItemIndex(), -1);

    // Without Search the list is no longer kept in order and no timer starts.
    combo->SetSearch(false);
    EXPECT_FALSE(combo->Sorted());
    Focus(combo);
    Type(combo, QStringLiteral("B"));
    EXPECT_FALSE(combo->Searching());
    combo->SetSorted(true);
    EXPECT_EQ(combo->AddItem(QStringLiteral("Bazaar")), 1);
}

// ---- recently used

TEST_F(KitComboTest, RecentlyUsedSectionKeepsTheNewestChoicesOnTop) {
    auto* combo = Make<TKitCustomComboBox>();
    combo->SetItems(List({"A", "B", "C", "D", "E"}));
    combo->SetMRUMax(2);
    combo->SetMRUList(true);
    EXPECT_FALSE(combo->isEditable());  // owner-drawn fixed
    int selects = 0;
    combo->OnSelect = [&](TKitCustomComboBox*) { ++selects; };

    for (const char* t : {"C", "D", "E"}) Choose(*combo, QString::fromLatin1(t));
    EXPECT_EQ(combo->Items(), List({"E", "D", "A", "B", "C", "D", "E"}));
    EXPECT_EQ(combo->MRUCount(), 2);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(selects, 3);
    // D again: its entry is selected, nothing moves.
    Choose(*combo, QStringLiteral("D"));
    EXPECT_EQ(combo->Items(), List({"E", "D", "A", "B", "C", "D", "E"}));
    EXPECT_EQ(combo->ItemIndex(), 1);
    // Selecting in code is no choice of the user's.
    combo->SetItemIndex(3);
    EXPECT_EQ(selects, 4);
    EXPECT_EQ(combo->MRUCount(), 2);

    // Items of the dropped list are 4 higher; the last entry carries two black lines.
    combo->SetItemHeight(16);
    EXPECT_EQ(combo->MeasureListItem(0), 20);
    QImage image(60, 20, QImage::Format_RGB32);
    for (int row : {0, 1}) {
        image.fill(Qt::white);
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 60, 20);
        combo->PaintListItem(p, option, row);
        p.end();
        const bool last = row == 1;
        EXPECT_EQ(image.pixel(50, 17) == qRgb(0, 0, 0), last) << row;
        EXPECT_EQ(image.pixel(50, 19) == qRgb(0, 0, 0), last) << row;
        EXPECT_NE(image.pixel(50, 18), qRgb(0, 0, 0)) << row;
    }
    // The closed box shows the chosen entry without the lines.
    combo->SetItemIndex(1);
    const QImage closed = combo->grab().toImage();
    EXPECT_NE(closed.pixel(40, closed.height() - 3), qRgb(0, 0, 0));

    // Lowering the limit keeps the newest entries; switching the list off removes the section.
    auto* four = Make<TKitCustomComboBox>();
    four->SetItems(List({"A", "B", "C", "D", "E"}));
    four->SetMRUList(true);
    for (const char* t : {"A", "B", "C", "D"}) Choose(*four, QString::fromLatin1(t));
    EXPECT_EQ(four->MRUCount(), 4);
    four->SetMRUMax(2);
    EXPECT_EQ(four->Items(), List({"D", "C", "A", "B", "C", "D", "E"}));
    four->SetMRUList(false);
    EXPECT_EQ(four->Items(), List({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(four->MRUCount(), 0);
    EXPECT_EQ(four->MeasureListItem(0), four->ItemHeight());
}

// ---- border, dropped width, focus hand-over, edit click

TEST_F(KitComboTest, FlatBorderIsRaisedOnlyUnderTheMouseOrWithTheFocus) {
    auto* combo = Make<TKitCustomComboBox>(100);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->SetItems(List({"one"}));
    combo->SetFlat(true);
    const int w = combo->width();
    const int h = combo->height();
    auto flat = [&] {
        const QImage i = combo->grab().toImage();
        return i.pixel(0, 0) == Rgb(clBtnFace) && i.pixel(1, 1) == Rgb(clBtnFace) && i.pixel(2, 2) == Rgb(clWindow) &&
               i.pixel(w - 3, h - 3) == Rgb(clWindow);
    };
    auto raised = [&] {
        const QImage i = combo->grab().toImage();
        return i.pixel(0, 0) == Rgb(clBtnShadow) && i.pixel(1, 1) == Rgb(clWindowFrame) &&
               i.pixel(w - 1, h - 1) == Rgb(clBtnHighlight);
    };
    EXPECT_TRUE(flat());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(combo->mapToGlobal(QPoint(5, 5))));
    QCoreApplication::sendEvent(combo, &enter);
    EXPECT_TRUE(raised());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(combo, &leave);
    EXPECT_TRUE(flat());
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(combo, &in);
    EXPECT_TRUE(raised());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(combo, &out);
    EXPECT_TRUE(flat());
    combo->SetFlat(false);
    EXPECT_TRUE(raised());
}

TEST_F(KitComboTest, DroppedListWidthFocusHandOverAndEditClick) {
    auto* combo = Make<TKitCustomComboBox>(100);
    combo->SetItems(List({"a", "b", "c"}));
    combo->SetDropDownWidth(300);
    combo->showPopup();
    Pump();
    EXPECT_EQ(combo->view()->window()->width(), 300);
    combo->hidePopup();

    auto* target = Make<QLineEdit>();
    target->move(10, 60);
    combo->SetFocusControl(target);
    // Arrow keys with the list closed leave the focus where it is.
    Focus(combo);
    Key(combo, Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(combo->hasFocus());
    // Enter hands it over.
    Key(combo, Qt::Key_Return);
    Pump();
    EXPECT_TRUE(target->hasFocus());
    // So does a choice with the mouse in the dropped list.
    Focus(combo);
    combo->showPopup();
    Pump();
    QAbstractItemView* view = combo->view();
    const QPoint at = view->visualRect(view->model()->index(2, 0)).center();
    Mouse(view->viewport(), QEvent::MouseButtonPress, at);
    Mouse(view->viewport(), QEvent::MouseButtonRelease, at);
    Pump();
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_TRUE(target->hasFocus());
    // A destroyed control is forgotten.
    delete target;
    EXPECT_EQ(combo->FocusControl(), nullptr);

    int clicks = 0;
    combo->OnEditClick = [&](TKitCustomComboBox*) { ++clicks; };
    Mouse(combo->lineEdit(), QEvent::MouseButtonPress, QPoint(3, 3));
    Mouse(combo->lineEdit(), QEvent::MouseButtonRelease, QPoint(3, 3));
    EXPECT_EQ(clicks, 1);
}

// ---- image combo

namespace {
TKitBitmapList& FourImages() {
    static TKitBitmapList images;
    if (images.Count() == 0) {
        for (int i = 0; i < 4; ++i) {
            QImage img(16, 12, QImage::Format_RGB32);
            img.fill(QColor(40 + i * 50, 200 - i * 40, 10 + i * 3));
            images.Add(img);
        }
    }
    return images;
}
}  // namespace

TEST_F(KitComboTest, ImageComboItemImagesAndCaptions) {
    struct Case {
        const char* text;
        TKitImageBoxOptions options;
        int defaultItem;
        int item;  // its place in a list of six items
        int image;
        const char* caption;
    };
    const Case cases[] = {
        {"Motor|3", lboCheckImageNr, -1, 0, 3, "Motor"},
        {"Motor", lboCheckImageNr, -1, 0, -1, "Motor"},
        {"Motor", lboCheckImageNr, 2, 0, 2, "Motor"},
        {"Motor|x", lboCheckImageNr, 2, 0, -1, "Motor"},
        {"Motor| 1", lboCheckImageNr, -1, 0, 1, "Motor"},
        {"Motor|3", 0, -1, 0, 3, "Motor|3"},
        {"Motor|3", lboImageListOrder | lboCheckImageNr, -1, 2, 2, "Motor"},
        {"Motor|3", lboImageListOrder, -1, 5, -1, "Motor|3"},
    };
    auto* combo = Make<TKitImageComboBox>(140);
    combo->SetImageList(&FourImages());
    for (const Case& c : cases) {
        QStringList items = List({"a", "b", "c", "d", "e", "f"});
        items[c.item] = QString::fromLatin1(c.text);
        combo->SetOptions(c.options);
        combo->SetDefaultItem(c.defaultItem);
        combo->SetItems(items);
        EXPECT_EQ(combo->GetItemImageIndex(c.item), c.image) << c.text << " " << c.options;
        EXPECT_EQ(combo->GetItemCaption(c.item), QString::fromLatin1(c.caption)) << c.text;
    }

    // Drawn: the image's colour beside the caption; a number the list lacks draws no image.
    combo->SetOptions(lboCheckImageNr);
    combo->SetItems(List({"Motor|3", "Pump|9"}));
    const QRgb three = FourImages().Bitmap(3).pixel(0, 0);
    for (int row : {0, 1}) {
        QImage image(140, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        combo->DrawItem(p, row, QRect(0, 0, 140, 20), false, false);
        p.end();
        bool found = false;
        for (int x = 0; x < 40; ++x) found = found || image.pixel(x, 8) == three;
        EXPECT_EQ(found, row == 0) << row;
    }
    // The closed box draws the chosen item the same way.
    combo->SetItemIndex(0);
    const QImage closed = combo->grab().toImage();
    bool shown = false;
    for (int x = 0; x < 60; ++x) shown = shown || closed.pixel(x, 11) == three;
    EXPECT_TRUE(shown);
}

TEST_F(KitComboTest, ImageComboGeneratedItemsAndHeights) {
    TKitBitmapList images;
    for (int i = 0; i < 3; ++i) {
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(QColor(i * 60, 0, 0));
        images.Add(img);
    }
    auto* combo = Make<TKitImageComboBox>(120);
    combo->SetImageList(&images);
    combo->SetImagesOnly(true);
    EXPECT_EQ(combo->Items(), List({" ", " ", " "}));
    EXPECT_EQ(combo->GetItemCaption(1), QString());
    EXPECT_EQ(combo->GetItemImageIndex(1), 1);
    images.Add(QImage(16, 12, QImage::Format_RGB32));  // the list's change rebuilds the items
    EXPECT_EQ(combo->count(), 4);
    combo->SetImagesOnly(false);
    EXPECT_EQ(combo->count(), 0);

    // Heights: fixed by ItemHeight; measured with lboCalcHeight, taller when a caption wraps.
    combo->SetItems(List({"short", "a caption long enough to need several lines in this width"}));
    combo->SetItemHeight(10);
    EXPECT_EQ(combo->MeasureListItem(1), 10);
    combo->SetOptions(lboImageListOrder | lboCheckImageNr | lboCalcHeight);
    EXPECT_EQ(combo->MeasureListItem(0), 14);  // image height + 2
    EXPECT_EQ(combo->MeasureListItem(1), 14);
    combo->SetMultiLine(true);
    EXPECT_GT(combo->MeasureListItem(1), 28);
    EXPECT_EQ(combo->MeasureListItem(0), 14);

    // A list that goes away is forgotten.
    {
        TKitBitmapList gone;
        gone.Add(QImage(8, 8, QImage::Format_RGB32));
        combo->SetImageList(&gone);
        EXPECT_EQ(combo->ImageList(), &gone);
    }
    EXPECT_EQ(combo->ImageList(), nullptr);
    EXPECT_EQ(combo->GetItemImageIndex(0), -1);
}
