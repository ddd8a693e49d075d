// The kit controls the property rows create: spin edit, font and font-size combos, image combo,
// file edits and the bitmap list.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QCoreApplication>
#include <stdexcept>

#include "uikit/KitBitmapList.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitFileSaveEdit.h"
#include "platform/Fonts.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitImageComboBox.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitFontFixture.h"

using namespace nemrix;

namespace {
void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}
}  // namespace

TEST(KitSpinEdit, IntPropertiesByIndexKeepTheValueInItsBounds) {
    TKitSpinEdit spin;
    int changes = 0;
    spin.OnChange = [&](QObject*) { ++changes; };
    EXPECT_EQ(spin.GetIntProp(2), 0);
    EXPECT_EQ(spin.GetIntProp(3), 100);
    EXPECT_EQ(spin.GetIntProp(0), 1);
    EXPECT_EQ(spin.GetIntProp(1), 10);
    EXPECT_EQ(spin.GetIntProp(7), 0);  // unknown index

    // The rows' order: minimum, maximum, value.
    spin.SetIntProp(2, 1);
    spin.SetIntProp(3, 12);
    spin.SetIntProp(4, 50);
    EXPECT_EQ(spin.GetIntProp(4), 12);
    spin.SetIntProp(4, -3);
    EXPECT_EQ(spin.GetIntProp(4), 1);
    EXPECT_GE(changes, 2);

    // A minimum above the maximum drags the maximum, and the other way round.
    TKitSpinEdit other;
    other.SetIntProp(2, 200);
    EXPECT_EQ(other.GetIntProp(3), 200);
    other.SetIntProp(3, -5);
    EXPECT_EQ(other.GetIntProp(2), -5);

    // Page keys step by PageSize, the arrow keys by LineSize.
    TKitSpinEdit keys;
    keys.SetIntProp(1, 7);
    Key(&keys, Qt::Key_PageUp);
    EXPECT_EQ(keys.Value(), 7);
    Key(&keys, Qt::Key_Up);
    EXPECT_EQ(keys.Value(), 8);
    Key(&keys, Qt::Key_PageDown);
    Key(&keys, Qt::Key_PageDown);
    EXPECT_EQ(keys.Value(), 0);
}

TEST(KitFontComboBox, SelectsByNameIgnoringCaseAndFiresTheChangeEvent) {
    test::TKitFontFixture fixture;
    TKitFontComboBox fonts;
    ASSERT_EQ(fonts.count(), 3);
    const QString family = QStringLiteral("DejaVu Serif");

    int changes = 0;
    fonts.OnChange = [&](TKitFontComboBox*) { ++changes; };
    fonts.SetFontName(family.toUpper());
    EXPECT_EQ(fonts.GetFontName(), family);  // the listed spelling
    EXPECT_EQ(changes, 1);
    fonts.SetFontName(family);                // already shown: nothing
    EXPECT_EQ(changes, 1);
    // A name no listed face has (a Windows font a file names) shows the face the program draws
    // it with, which stands for the name until another face is chosen.
    for (const QString& name : {QStringLiteral("MS Sans Serif"), QStringLiteral("No Such Font 4711")}) {
        fonts.SetFontName(name);
        EXPECT_EQ(fonts.currentText(), platform::FontFamily(name)) << name.toStdString();
        EXPECT_EQ(fonts.GetFontName(), name);
    }
    EXPECT_EQ(changes, 3);
    fonts.setCurrentIndex(fonts.findText(family));
    EXPECT_EQ(fonts.GetFontName(), family);
    fonts.SetFontName(QString());
    EXPECT_EQ(fonts.currentIndex(), -1);
    EXPECT_EQ(fonts.GetFontName(), QString());

    // A name with no face and no listed stand-in: no selection, and still the change event.
    fixture.faces.erase(fixture.faces.begin());  // Liberation Sans, the stand-in of every name
    fixture.Install();
    const int before = changes;
    fonts.SetFontName(QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(fonts.currentIndex(), -1);
    EXPECT_EQ(changes, before + 1);
}

TEST(KitFontSizeComboBox, ShowsSizesOfTheLinkedFontAndFallsBackToTenOnceItNamesOne) {
    test::TKitFontFixture fixture;
    TKitFontComboBox fonts;
    TKitFontSizeComboBox sizes;
    sizes.SetFontCombo(&fonts);
    int changes = 0;
    sizes.OnChange = [&](TKitFontSizeComboBox*) { ++changes; };

    // No font name yet: no size, whatever size is asked for.
    for (int size : {14, 0, 1000}) {
        sizes.SetFontSize(size);
        EXPECT_EQ(sizes.currentText(), QString()) << size;
        EXPECT_EQ(sizes.GetFontSize(), -1) << size;
    }
    EXPECT_EQ(changes, 0);

    fonts.SetFontName(QStringLiteral("Liberation Sans"));
    EXPECT_EQ(sizes.FontName(), QStringLiteral("Liberation Sans"));
    EXPECT_GT(sizes.count(), 0);
    sizes.SetFontSize(12);
    EXPECT_EQ(sizes.GetFontSize(), 12);
    for (int bad : {0, 1000, -4}) {
        sizes.SetFontSize(bad);
        EXPECT_EQ(sizes.GetFontSize(), 10) << bad;
    }
    sizes.SetFontSize(13);  // not in the list: shown, no item selected
    EXPECT_EQ(sizes.GetFontSize(), 13);
    EXPECT_EQ(sizes.currentIndex(), -1);
    EXPECT_GT(changes, 4);
    sizes.setEditText(QStringLiteral("abc"));
    EXPECT_EQ(sizes.GetFontSize(), -1);
    sizes.setEditText(QString());
    EXPECT_EQ(sizes.GetFontSize(), -1);

    // A scalable font lists the sixteen standard sizes.
    ASSERT_EQ(sizes.count(), 16);
    EXPECT_EQ(sizes.itemText(0), QStringLiteral("8"));
    EXPECT_EQ(sizes.itemText(15), QStringLiteral("72"));
}

TEST(KitImageComboBox, ReferencesItsImagesAndKeepsTheIndexInRange) {
    TKitBitmapList images;
    for (int i = 0; i < 3; ++i) {
        QImage img(20, 12, QImage::Format_RGB32);
        img.fill(QColor(i * 80, 0, 0));
        images.Add(img);
    }
    EXPECT_EQ(images.Height(), 12);
    EXPECT_THROW(images.Bitmap(3), std::out_of_range);

    TKitImageComboBox combo;
    combo.SetImageList(&images);
    combo.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    combo.SetItemHeight(images.Height());
    combo.SetDropDownCount(20);
    EXPECT_EQ(combo.ImageList(), &images);
    EXPECT_EQ(combo.DropDownCount(), 20);
    EXPECT_EQ(combo.iconSize(), QSize(20, 12));
    EXPECT_FALSE(combo.itemIcon(2).isNull());
    EXPECT_TRUE(combo.itemIcon(3).isNull());  // more items than pictures
    combo.SetItemIndex(2);
    EXPECT_EQ(combo.ItemIndex(), 2);
    combo.SetItemIndex(9);
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(KitFileEdit, TextMaximumLengthAndFilter) {
    TKitFileOpenEdit open;
    int changes = 0;
    open.OnChange = [&](QObject*) { ++changes; };
    // The rows set the text, then the maximum length: a longer stored name stays whole.
    open.SetText(QStringLiteral("/data/a-rather-long-name.grf"));
    open.SetIntProp(0, 8);
    EXPECT_EQ(open.GetText(), QStringLiteral("/data/a-rather-long-name.grf"));
    EXPECT_EQ(changes, 1);
    // Typing cannot make it longer, deleting can make it shorter.
    open.setFocus();
    open.SetCaretPos(open.TextLength() + 1);
    Key(&open, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(open.GetText(), QStringLiteral("/data/a-rather-long-name.grf"));
    Key(&open, Qt::Key_Backspace);
    EXPECT_EQ(open.GetText(), QStringLiteral("/data/a-rather-long-name.gr"));
    // Set while a maximum is in force: cut to it.
    open.SetText(QStringLiteral("0123456789"));
    EXPECT_EQ(open.GetText(), QStringLiteral("01234567"));

    EXPECT_EQ(TKitCustomFileEdit::QtFilter(QStringLiteral("Graph (*.GRF)|*.GRF")),
              QStringLiteral("Graph (*.GRF *.grf)"));
    EXPECT_EQ(TKitCustomFileEdit::QtFilter(QStringLiteral("Sample (*.smp)|*.smp|All|*.*")),
              QStringLiteral("Sample (*.smp *.SMP);;All (*.*)"));
    TKitFileSaveEdit save;
    save.SetCtlXP(false);
    EXPECT_FALSE(save.CtlXP());
}
