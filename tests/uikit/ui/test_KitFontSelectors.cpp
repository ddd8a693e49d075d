// The font selectors on a fixed set of families: the face list and its options, the item look,
// the example window, the size list with its typing rules, and the link between the controls.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>

#include "uikit/KitColors.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitFontFixture.h"

using namespace nemrix;

namespace {

// Reads the labels through the combo's public item interface in list order, so a comparison with
// it checks the sorting as well as the contents.
QStringList Texts(const QComboBox& c) {
    QStringList t;
    for (int i = 0; i < c.count(); ++i) t.append(c.itemText(i));
    return t;
}

// Sends a press and a release straight to the widget. sendEvent delivers at once and leaves
// ownership with the caller, so the events can live on the stack and the effects can be checked on
// the next line. The target need not have the focus, which is why callers must name the widget
// that really handles the key: the line edit of an editable combo, otherwise the combo itself.
void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// The columns of an image that differ from its background colour.
std::pair<int, int> InkColumns(const QImage& img, QRgb background, int from = 0, int to = -1) {
    // The range is from..to-1. A negative end stands for the image's width, which a default
    // argument cannot know.
    if (to < 0) to = img.width();
    int first = -1, last = -1;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) != background) {
                if (first < 0) first = x;
                last = x;
                // One differing pixel is enough to count the column, so the scan goes on with the
                // next x.
                break;
            }
    // Both values stay -1 when no column in the range has ink. Callers use that as the sign for
    // nothing drawn.
    return {first, last};
}

}  // namespace

TEST(KitFontComboBox, ListsTheSourcesFacesSortedAndFollowsItsChanges) {
    test::TKitFontFixture fixture;
    TKitFontComboBox fonts;
    EXPECT_EQ(Texts(fonts), (QStringList{"DejaVu Serif", "Fixed Raster", "Liberation Sans"}));
    // The indexes follow the sorted list: 0 is DejaVu Serif, 1 is Fixed Raster.
    EXPECT_EQ(fonts.ItemType(0), kftTrueType);
    EXPECT_EQ(fonts.ItemType(1), kftRaster);
    EXPECT_EQ(fonts.Options(), foScreenFonts | foDisplaySymbol | foDisplaySelectedFont);

    // The name is selected before the list is narrowed. Dropping Fixed Raster moves this face from
    // index 2 to 1, so the selection has to be carried over by name and not by index.
    fonts.SetFontName(QStringLiteral("Liberation Sans"));
    fonts.SetOptions(fonts.Options() | foTrueTypeOnly);
    EXPECT_EQ(Texts(fonts), (QStringList{"DejaVu Serif", "Liberation Sans"}));
    EXPECT_EQ(fonts.GetFontName(), QStringLiteral("Liberation Sans"));  // reselected

    // Neither screen nor printer fonts: nothing listed. Overlong face names are never listed.
    fonts.SetOptions(foDisplaySymbol);
    EXPECT_EQ(fonts.count(), 0);
    fonts.SetOptions(foScreenFonts);
    // This face has 33 characters and is TrueType, so its length is what keeps it out of the list
    // below, not its type.
    fixture.faces.push_back({QString(33, u'x'), kftTrueType, {}});
    fixture.faces.push_back({QStringLiteral("Added Face"), kftTrueType, {}});
    // Selected before the fixture is installed again: Added Face sorts in front and moves Fixed
    // Raster from index 1 to 2, so a kept index would name the wrong face.
    fonts.SetFontName(QStringLiteral("Fixed Raster"));
    fixture.Install();  // the available fonts changed: re-enumerated, the name selected again
    EXPECT_EQ(Texts(fonts), (QStringList{"Added Face", "DejaVu Serif", "Fixed Raster", "Liberation Sans"}));
    EXPECT_EQ(fonts.GetFontName(), QStringLiteral("Fixed Raster"));
    fonts.RefreshFonts();
    EXPECT_EQ(fonts.GetFontName(), QStringLiteral("Fixed Raster"));

    // FastMode lists every name and decides the type when an item is first drawn.
    fonts.SetFastMode(true);
    // Still four: the overlong name stays out in this mode too.
    EXPECT_EQ(fonts.count(), 4);
    EXPECT_EQ(fonts.GetFontName(), QStringLiteral("Fixed Raster"));
}

// The item height is the font's text height plus one, with a floor of 10. A text height of 9 gives
// 10, one of 14 gives 15.
TEST(KitFontComboBox, ItemHeightFollowsTheTextHeightOfItsFont) {
    test::TKitFontFixture fixture;
    TKitFontComboBox fonts;
    // The 5 pixel font is there for the floor, the larger ones for the text height plus one. The
    // expected value is worked out from the metrics at run time, so the test does not depend on
    // exact font heights.
    for (int pixels : {5, 12, 20}) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(pixels);
        fonts.setFont(f);
        const int text = QFontMetrics(f).height();
        EXPECT_EQ(fonts.ItemHeight(), text > 9 ? text + 1 : 10) << pixels;
    }
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(5);
    // Makes sure the small font really falls under the floor. Otherwise the 10 expected next would
    // not test that branch.
    ASSERT_LE(QFontMetrics(small).height(), 9);
    // The same rule is reachable without a control, from the font alone.
    EXPECT_EQ(TKitFontSelector::ItemHeightFor(small), 10);
}

// Each case paints one item into an image and splits it at textFrom: the columns left of it may
// hold the symbol and nothing else, and the name's ink has to begin at or just after it.
TEST(KitFontComboBox, DrawsTheTypeSymbolLeftOfTheNameWhenAsked) {
    test::TKitFontFixture fixture;
    TKitFontComboBox fonts;
    // The image is filled with the control's own background colour, so whatever the item paints in
    // that colour does not count as ink.
    const QRgb background = KitColor(fonts.Color()).rgb();
    struct Case {
        int index;
        bool symbol;
        int symbolFirst;  // -1: no symbol ink in the box
        int textFrom;
    } cases[] = {
        {0, true, 4, 24},    // DejaVu Serif, TrueType: the symbol centred in its box at 2..19
        {1, true, -1, 24},   // Fixed Raster: no symbol, still the text offset
        {0, false, -1, 3},
    };
    for (const Case& c : cases) {
        fonts.SetOptions(c.symbol ? foScreenFonts | foDisplaySymbol : foScreenFonts);
        QImage img(160, fonts.ItemHeight(), QImage::Format_RGB32);
        img.fill(background);
        QPainter p(&img);
        QStyleOptionViewItem option;
        option.rect = img.rect();
        // Enabled but not selected: a selection's highlight would differ from the background and
        // count as ink.
        option.state = QStyle::State_Enabled;
        fonts.PaintListItem(p, option, c.index);
        // The painter is finished before the pixels are read.
        p.end();
        // Looks left of the name only. With symbolFirst at -1 this also proves that nothing is
        // drawn in the gap, for instance in columns 0 to 23 for Fixed Raster.
        const auto [first, last] = InkColumns(img, background, 0, c.textFrom);
        EXPECT_EQ(first, c.symbolFirst) << c.index << c.symbol;
        if (c.symbolFirst >= 0) { EXPECT_LE(last, 2 + 18); }
        const auto [textFirst, textLast] = InkColumns(img, background, c.textFrom);
        EXPECT_GE(textFirst, c.textFrom);
        // Up to three columns are allowed for the blank space a glyph may have at its left side. A
        // missing name gives -1 and fails the check before this one.
        EXPECT_LE(textFirst, c.textFrom + 3) << c.index << c.symbol;
    }
}

TEST(KitFontComboBox, TheClosedFieldShowsTheSelectedFaceOnlyWhenAsked) {
    test::TKitFontFixture fixture;
    TKitFontComboBox fonts;
    fonts.resize(180, 24);
    QFont control(QStringLiteral("Liberation Sans"));
    control.setPixelSize(14);
    control.setStyleStrategy(QFont::NoAntialias);  // text pixels in the text colour only
    fonts.setFont(control);
    fonts.SetFontName(QStringLiteral("DejaVu Serif"));
    // Sets the options and grabs the closed field. The widget, its size and its selected face stay
    // the same between calls, so two images that differ do so because of the options.
    auto field = [&](TKitFontCBOptions options) {
        fonts.SetOptions(options);
        return fonts.grab().toImage();
    };
    const QImage ownFace = field(foScreenFonts | foDisplayFont | foDisplaySelectedFont);
    const QImage controlFace = field(foScreenFonts | foDisplayFont);
    EXPECT_NE(ownFace, controlFace);
    // foDisplaySelectedFont has no effect by itself: the face shows in the closed field only
    // together with foDisplayFont.
    EXPECT_EQ(field(foScreenFonts | foDisplaySelectedFont), controlFace);  // names in the control's font
    // The symbol goes into the field too, the name moves right.
    const QImage withSymbol = field(foScreenFonts | foDisplaySymbol);
    EXPECT_NE(withSymbol, controlFace);
    EXPECT_EQ(fonts.GetFontName(), QStringLiteral("DejaVu Serif"));

    // A disabled item's name in the inactive caption colour, an enabled one's in the font colour.
    for (bool enabled : {true, false}) {
        const QRgb background = KitColor(fonts.Color()).rgb();
        QImage img(160, fonts.ItemHeight(), QImage::Format_RGB32);
        img.fill(background);
        QPainter p(&img);
        QStyleOptionViewItem option;
        option.rect = img.rect();
        option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        fonts.PaintListItem(p, option, 0);
        p.end();
        // An exact colour match works because the control's font is not antialiased and the
        // options left by the last grab lack foDisplayFont, so the name is drawn in that font.
        // Smoothed text might have no pixel of the pure colour.
        const QRgb expected = KitColor(enabled ? fonts.FontColor() : clInactiveCaption).rgb();
        bool found = false;
        for (int y = 0; y < img.height() && !found; ++y)
            for (int x = 0; x < img.width() && !found; ++x) found = img.pixel(x, y) == expected;
        EXPECT_TRUE(found) << enabled;
    }
}

// The positions checked here come from the geometry set below: a combo 150 wide and 22 high, and
// later a list 220 wide. They are points in the combo's coordinates, mapped to the screen because
// the example is placed there.
TEST(KitFontComboBox, ShowsTheExampleBesideTheOpenListAndHidesItOnClose) {
    test::TKitFontFixture fixture;
    QWidget form;
    form.resize(400, 300);
    auto* fonts = new TKitFontComboBox(&form);
    fonts->setGeometry(20, 30, 150, 22);
    fonts->ShowExample = true;
    fonts->ExampleFontSize = 20;
    fonts->ExampleText = QStringLiteral("A long example text that is wider than two hundred pixels");
    fonts->SetFontName(QStringLiteral("DejaVu Serif"));
    form.show();

    fonts->showPopup();
    // This pointer is used again after the list is closed and reopened, so the test also relies on
    // the control keeping one example window instead of making a new one each time.
    QLabel* example = fonts->ExampleWindow();
    ASSERT_NE(example, nullptr);
    EXPECT_TRUE(example->isVisible());
    EXPECT_EQ(example->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(example->font().pointSize(), 20);
    EXPECT_EQ(example->text(), fonts->ExampleText);
    // The text is far wider than this at 20 points, so the check meets the limit on the window's
    // width.
    EXPECT_LE(example->width(), 200);
    EXPECT_EQ(example->pos(), fonts->mapToGlobal(QPoint(150, 0)));  // the combo's top-right corner
    fonts->hidePopup();
    EXPECT_FALSE(example->isVisible());

    // At the drop-down list's right edge (the wider of the combo and the list), level with the
    // combo's bottom.
    fonts->ExampleAlign = TKitFontComboExampleAlign::eaDropDownList;
    // Wider than the combo's 150, so the list's edge decides: x is 220, and y is 22, the combo's
    // height.
    fonts->SetDropDownWidth(220);
    fonts->showPopup();
    // Raises the signal a move through the open list would raise, without needing a real mouse.
    // Index 2 is Liberation Sans, and the example has to follow it although the selected face is
    // still DejaVu Serif.
    Q_EMIT fonts->highlighted(2);
    EXPECT_EQ(example->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(example->pos(), fonts->mapToGlobal(QPoint(220, 22)));
    fonts->hidePopup();
    EXPECT_FALSE(example->isVisible());

    // Without ShowExample nothing appears.
    fonts->ShowExample = false;
    fonts->showPopup();
    EXPECT_FALSE(example->isVisible());
    fonts->hidePopup();
}

// ExampleIndex remembers the item last shown. A move within that item does nothing, a move to
// another one shows the example again, and leaving the list hides it.
TEST(KitFontListBox, ShowsTheExampleByMouseMoveForANewItemOnly) {
    test::TKitFontFixture fixture;
    TKitFontListBox list;
    list.resize(150, 120);
    list.ShowExample = true;
    list.show();
    EXPECT_EQ(list.Items(), (QStringList{"DejaVu Serif", "Fixed Raster", "Liberation Sans"}));
    // No item has been shown yet.
    EXPECT_EQ(list.ExampleIndex(), -1);
    const QRect second = list.visualRect(list.model()->index(1, 0));
    auto move = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, list.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        // An item view gets its mouse events through its viewport, so the move is sent there and
        // the position is in viewport coordinates.
        QApplication::sendEvent(list.viewport(), &e);
    };
    move(second.center());
    ASSERT_NE(list.ExampleWindow(), nullptr);
    EXPECT_TRUE(list.ExampleWindow()->isVisible());
    EXPECT_EQ(list.ExampleIndex(), 1);
    EXPECT_EQ(list.ExampleWindow()->font().family(), QStringLiteral("Fixed Raster"));
    EXPECT_EQ(list.ExampleWindow()->pos(), list.mapToGlobal(QPoint(list.width(), 0)));
    // Hidden by hand while the remembered index stays 1. If the next move showed the example again
    // for the same item, it would be seen here.
    list.ExampleWindow()->hide();
    move(second.center() + QPoint(1, 0));  // the same item: not shown again
    EXPECT_FALSE(list.ExampleWindow()->isVisible());
    QEvent leave(QEvent::Leave);
    // A different item brings the window back, which also sets up the check that leaving hides it.
    move(list.visualRect(list.model()->index(0, 0)).center());
    EXPECT_TRUE(list.ExampleWindow()->isVisible());
    // The leave goes to the list itself, unlike the moves, which go to its viewport.
    QApplication::sendEvent(&list, &leave);
    EXPECT_FALSE(list.ExampleWindow()->isVisible());
}

// The table covers the three ways a size is settled: taken as it is, replaced by the default when
// out of range (0, -1, 1000), or moved to the nearest listed size when UseNearestSize is set and
// the family has fixed sizes. For 13 in Fixed Raster the distances are 5, 3 and 1, so 14 is shown.
TEST(KitFontSizeComboBox, SizeListsAndShownSizes) {
    test::TKitFontFixture fixture;
    const QStringList standard{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
    struct Case {
        const char* family;
        int defaultSize;
        bool nearest;
        int set;
        const char* shown;
        int selected;  // -1: no item
    } cases[] = {
        {"Liberation Sans", 10, false, 12, "12", 4},
        {"Liberation Sans", 10, false, 0, "10", 2},
        {"Liberation Sans", 10, false, 1000, "10", 2},
        {"Liberation Sans", 12, false, -1, "12", 4},
        {"Liberation Sans", 10, true, 13, "13", -1},  // scalable: the size itself
        {"Fixed Raster", 10, false, 12, "12", -1},
        {"Fixed Raster", 10, true, 12, "10", 1},   // 10 and 14 equally far: the first wins
        {"Fixed Raster", 10, true, 13, "14", 2},
        {"Fixed Raster", 10, true, 2, "8", 0},
    };
    // A new control for each case, so no size or family is left over from the one before.
    for (const Case& c : cases) {
        TKitFontSizeComboBox sizes;
        sizes.DefaultSize = c.defaultSize;
        sizes.UseNearestSize = c.nearest;
        sizes.SetFontName(QString::fromLatin1(c.family));
        const QStringList raster{"8", "10", "14"};
        EXPECT_EQ(Texts(sizes), QString::fromLatin1(c.family) == "Fixed Raster" ? raster : standard);
        sizes.SetFontSize(c.set);
        EXPECT_EQ(sizes.currentText(), QString::fromLatin1(c.shown)) << c.family << " " << c.set;
        EXPECT_EQ(sizes.currentIndex(), c.selected) << c.family << " " << c.set;
    }

    TKitFontSizeComboBox sizes;
    sizes.SetFontName(QStringLiteral("Liberation Sans"));
    sizes.setEditText(QStringLiteral("abc"));
    // Text that is no number reads back as -1, not as the default size.
    EXPECT_EQ(sizes.GetFontSize(), -1);
    // A new family keeps the shown size, unselected when the family lacks it.
    sizes.SetFontSize(12);
    // Fixed Raster has 8, 10 and 14, so 12 stays as text with no item selected.
    sizes.SetFontName(QStringLiteral("Fixed Raster"));
    EXPECT_EQ(sizes.currentText(), QStringLiteral("12"));
    EXPECT_EQ(sizes.currentIndex(), -1);
    sizes.SetFontSize(14);
    sizes.SetFontName(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(sizes.currentText(), QStringLiteral("14"));
    // 14 is item 2 of the raster sizes and item 5 of the standard ones: the index is looked up
    // again for the new family.
    EXPECT_EQ(sizes.currentIndex(), 5);
}

TEST(KitFontSizeComboBox, TypingRulesAndLeavingTheField) {
    test::TKitFontFixture fixture;
    TKitFontSizeComboBox sizes;
    int beeps = 0;
    // The beep is a replaceable callback, so a refused key can be counted instead of heard.
    sizes.Beep = [&] { ++beeps; };
    // Without a font name every key is dropped with a beep.
    Key(sizes.lineEdit(), Qt::Key_1, QStringLiteral("1"));
    // The key must be swallowed as well as beeped at: the text stays empty.
    EXPECT_EQ(sizes.currentText(), QString());
    EXPECT_EQ(beeps, 1);

    sizes.SetFontName(QStringLiteral("Liberation Sans"));
    sizes.setEditText(QString());
    struct Case {
        int key;
        const char* text;
        bool beep;
    } keys[] = {{Qt::Key_1, "1", false}, {Qt::Key_A, "a", true}, {Qt::Key_Plus, "+", false},
                {Qt::Key_Minus, "-", false}, {Qt::Key_Space, " ", true}, {Qt::Key_Backspace, "\b", false}};
    // Digits, both signs and control keys such as Backspace pass, while a letter and a space are
    // refused. The count is compared with its value before each key, so one wrong key does not
    // upset the cases after it.
    for (const Case& k : keys) {
        const int before = beeps;
        Key(sizes.lineEdit(), k.key, QString::fromLatin1(k.text));
        EXPECT_EQ(beeps - before, k.beep ? 1 : 0) << k.text;
    }

    // Leaving with a lone sign or an empty text shows the default size; with a number, that size.
    QWidget form;
    auto* field = new TKitFontSizeComboBox(&form);
    auto* other = new QLineEdit(&form);
    field->SetFontName(QStringLiteral("Liberation Sans"));
    form.show();
    for (const auto& [typed, shown] : std::vector<std::pair<QString, QString>>{
             {"+", "10"}, {"", "10"}, {"-", "10"}, {"16", "16"}, {"5000", "10"}}) {
        field->setFocus();
        QApplication::processEvents();
        field->setEditText(typed);
        // The event is made by hand and sent to the combo, so its leave steps run before sendEvent
        // returns. 5000 is a number but out of range and ends at the default, like the texts that
        // are no number.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
        EXPECT_EQ(field->currentText(), shown) << typed.toStdString();
    }
    other->setFocus();

    // Without the editor: a drop-down list, digits refused, a size the list lacks still read back.
    TKitFontSizeComboBox list;
    list.Beep = [&] { ++beeps; };
    list.SetFontName(QStringLiteral("Liberation Sans"));
    list.SetEditorEnabled(false);
    EXPECT_FALSE(list.isEditable());
    EXPECT_EQ(list.Style(), TComboBoxStyle::csDropDownList);
    const int before = beeps;
    // There is no line edit in this style, so the key goes to the combo itself.
    Key(&list, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(beeps, before + 1);
    // 13 is not among the standard sizes, so no item can carry it. The control has to remember it
    // apart from the selection.
    list.SetFontSize(13);
    EXPECT_EQ(list.GetFontSize(), 13);
    list.SetFontSize(14);
    EXPECT_EQ(list.GetFontSize(), 14);
    EXPECT_EQ(list.currentIndex(), 5);
}

// Enter typed in the size field must reach the dialog's default button, with the editor and
// without it.
TEST(KitFontSizeComboBox, EnterClosesTheDialogThroughItsDefaultButton) {
    test::TKitFontFixture fixture;
    for (bool editor : {true, false}) {
        QDialog dialog;
        auto* sizes = new TKitFontSizeComboBox(&dialog);
        sizes->SetFontName(QStringLiteral("Liberation Sans"));
        sizes->SetEditorEnabled(editor);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // The dialog presses its default button on Enter, so this is what the key has to arrive
        // at.
        ok->setDefault(true);
        int clicks = 0;
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            ++clicks;
            dialog.accept();
        });
        dialog.show();
        if (editor) sizes->setEditText(QStringLiteral("18"));
        // With the editor the key enters through the line edit, without it through the combo. The
        // cast gives both branches one pointer type.
        Key(editor ? static_cast<QWidget*>(sizes->lineEdit()) : sizes, Qt::Key_Return, QStringLiteral("\r"));
        // Exactly one click: the key must be neither swallowed by the field nor passed to the
        // button twice.
        EXPECT_EQ(clicks, 1) << editor;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        if (editor) { EXPECT_EQ(sizes->GetFontSize(), 18); }
    }
}

// The size field follows one font control at a time. Setting a link drops the other kind, and
// destroying the linked control clears the link.
TEST(KitFontSizeComboBox, OneLinkToAComboOrAListThatEndsWithTheLinkedControl) {
    test::TKitFontFixture fixture;
    TKitFontSizeComboBox sizes;
    // Both controls are made without a parent because the test deletes them itself while the size
    // field is still alive.
    auto* combo = new TKitFontComboBox;
    auto* list = new TKitFontListBox;
    sizes.SetFontCombo(combo);
    EXPECT_EQ(sizes.FontCombo(), combo);
    EXPECT_EQ(sizes.FontList(), nullptr);
    combo->SetFontName(QStringLiteral("Fixed Raster"));
    // The link passes the name on at once, with no further call on the size field.
    EXPECT_EQ(sizes.FontName(), QStringLiteral("Fixed Raster"));

    sizes.SetFontList(list);  // replaces the combo
    EXPECT_EQ(sizes.FontCombo(), nullptr);
    EXPECT_EQ(sizes.FontList(), list);
    EXPECT_EQ(sizes.FontName(), QString());  // the list's name: none selected yet
    combo->SetFontName(QStringLiteral("Liberation Sans"));
    EXPECT_EQ(sizes.FontName(), QString());  // the combo is no longer linked
    list->SetItemIndex(0);
    EXPECT_EQ(sizes.FontName(), QStringLiteral("DejaVu Serif"));
    // The name is matched without regard to case, and the list's own spelling is what reads back
    // and reaches the size field.
    list->SetFontName(QStringLiteral("liberation sans"));
    EXPECT_EQ(list->GetFontName(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(sizes.FontName(), QStringLiteral("Liberation Sans"));
    list->SetFontName(QStringLiteral("No Such Face"));
    // An unknown name clears the selection. The earlier face is not kept.
    EXPECT_EQ(list->GetFontName(), QString());

    // The list is the linked control here, so its end must reset the pointer or the size field
    // would hold a dangling one.
    delete list;
    EXPECT_EQ(sizes.FontList(), nullptr);
    delete combo;
    EXPECT_EQ(sizes.FontCombo(), nullptr);
}

// While the linked font control names no font the size field is empty, whatever size it is asked
// to show and with or without its editor; a font chosen with the keys brings the default size.
TEST(KitFontSizeComboBox, StaysEmptyWhileNoFontIsNamed) {
    test::TKitFontFixture fixture;
    // The text the field shows: its editor's, or without one the item's or the stand-in text.
    const auto shown = [](const TKitFontSizeComboBox& sizes) {
        if (sizes.isEditable()) return sizes.currentText();
        // Without an editor and without a selected item, currentText is empty whatever the field
        // displays. Reading the placeholder too keeps a size shown that way from going unnoticed.
        return sizes.currentIndex() >= 0 ? sizes.currentText() : sizes.placeholderText();
    };
    // Four runs in all: with and without the editor, each linked through the combo and through the
    // list.
    for (const bool editor : {true, false}) {
        for (const bool throughList : {false, true}) {
            SCOPED_TRACE(std::string(editor ? "editor" : "no editor") + (throughList ? ", font list" : ", font combo"));
            QDialog dialog;
            // Both font controls are made in each run, but only one gets linked below. The other
            // stays without influence on the size field.
            auto* fonts = new TKitFontComboBox(&dialog);
            auto* faces = new TKitFontListBox(&dialog);
            auto* sizes = new TKitFontSizeComboBox(&dialog);
            faces->move(0, 40);
            sizes->move(0, 200);
            sizes->SetEditorEnabled(editor);
            if (throughList) {
                sizes->SetFontList(faces);
            } else {
                sizes->SetFontCombo(fonts);
            }
            int changes = 0;
            // Set after the linking, so the count covers only what the calls below cause.
            sizes->OnChange = [&changes](TKitFontSizeComboBox*) { ++changes; };
            dialog.show();
            dialog.activateWindow();
            // Setting the focus takes real effect only in an active window, so the test waits
            // before it uses the keys.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            EXPECT_EQ(sizes->FontName(), QString());
            EXPECT_EQ(shown(*sizes), QString());
            // A listed size, two values and an excess that would otherwise bring the default, and
            // the default itself: none may appear while no font is named.
            for (const int size : {12, 0, -1, 1000, 10}) {
                sizes->SetFontSize(size);
                EXPECT_EQ(shown(*sizes), QString()) << size;
                EXPECT_EQ(sizes->currentIndex(), -1) << size;
                EXPECT_EQ(sizes->GetFontSize(), -1) << size;
            }
            // The five refused sizes must not be reported as changes either.
            EXPECT_EQ(changes, 0);

            // The user picks the first font with the keys: the default size shows.
            QWidget* picker = throughList ? static_cast<QWidget*>(faces) : static_cast<QWidget*>(fonts);
            picker->setFocus();
            // Nothing is selected yet, so one Down lands on the first face.
            QTest::keyClick(picker, Qt::Key_Down);
            const QString picked = throughList ? faces->GetFontName() : fonts->GetFontName();
            EXPECT_FALSE(picked.isEmpty());
            EXPECT_EQ(sizes->FontName(), picked);
            EXPECT_EQ(shown(*sizes), QStringLiteral("10"));
            EXPECT_EQ(sizes->GetFontSize(), 10);
            // The number of change events is left open. What matters is that the choice is
            // reported.
            EXPECT_GT(changes, 0);

            // No font named again (a name the list lacks, no name in the combo): empty again.
            if (throughList) {
                faces->SetFontName(QStringLiteral("No Such Face"));
            } else {
                fonts->SetFontName(QString());
            }
            // The 10 shown a moment ago has to vanish with the name, so the empty state also holds
            // after a size was displayed, not just at the start.
            EXPECT_EQ(sizes->FontName(), QString());
            EXPECT_EQ(shown(*sizes), QString());
            EXPECT_EQ(sizes->GetFontSize(), -1);
        }
    }
}
