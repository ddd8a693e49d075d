// The quick search of the palette panel: the index of the libraries' component names built when
// the main window is first shown, the words that filter it, the panel's button and menu, and
// adding the chosen component to the board, where it follows the mouse until a click places it.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"
#include "core/palette/LibraryGroups.h"
#include "core/palette/SearchIndex.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/SearchPanel.h"
#include "uikit/ui/KitSpeedButton.h"
#include "hardware/framework/BT_Hardware.h"
#include "uikit/KitColors.h"
#include "uikit/ui/KitImageListBox.h"

namespace nemrix {

// A component whose caption has two lines.
class TQuickSearchTwoLines : public TGrundBT {
    NEMRIX_CLASS(TQuickSearchTwoLines, TGrundBT)
public:
    TQuickSearchTwoLines() {
        TypeTag = "QS";
        SetInputCount(1);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Zwei\rZeilen"; }
};

namespace {

using test::SpinUntil;

void WriteLibrary(const std::string& file, const std::vector<std::string>& classes) {
    std::vector<std::unique_ptr<TBauteil>> objects;
    std::vector<TBauteil*> entries;
    for (const std::string& name : classes) {
        objects.push_back(CreateComponentByName(name));
        entries.push_back(objects.back().get());
    }
    QFile out(FromCp1252(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    WriteLibraryStream(&out, entries);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class QuickSearch : public test::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        RegisterAllClasses();
        InstallPaletteHardwareHooks();
        RegisterClass<TQuickSearchTwoLines>();
        // Libraries of a few groups; "digital.bib" serves two records and repeats "AND"; the
        // missing ones are passed over, and a broken library adds nothing and is said once at the
        // start, when the index is made.
        const std::string folder = LibraryFolder(ToCp1252(program.path()) + "/");
        ASSERT_TRUE(QDir().mkpath(FromCp1252(folder)));
        WriteLibrary(folder + "gatter.bib", {"TBTAnd", "TBTNand", "TBTOr"});
        WriteLibrary(folder + "digital.bib", {"TBTAnd", "TBTDFFZ", "TQuickSearchTwoLines"});
        WriteLibrary(folder + "Verstaerker.bib", {"TBTGain"});
        WriteLibrary(folder + "Velleman.bib", {"TK8055"});
        QFile broken(FromCp1252(folder + "Regler.bib"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("kaputt");
        handler = [this](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr || !box->text().contains(QStringLiteral("/Regler.bib"))) return false;
            unreadSaid << box->text();
            box->done(QMessageBox::Ok);
            return true;
        };
    }

    QStringList unreadSaid;  // the boxes naming the broken library

    TSearchPanel& Panel() { return *form->SearchPanel(); }
    QStringList Shown() { return Panel().List()->Items(); }
    // Typed into the edit key by key.
    void Type(const QString& text) {
        Panel().Edit()->clear();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Panel().Edit(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Panel().Edit(), &release);
        }
        EXPECT_EQ(Panel().Edit()->text(), text);
    }
    void ClickButton(QWidget* button) {
        const QPoint at(button->width() / 2, button->height() / 2);
        SendMouse(button, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(button, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // The item's row selected with the mouse's double click: press, release, double click; the
    // second release is left to the test.
    void DoubleClickItem(const QString& name) {
        Type(name.toLower());
        const int row = int(Panel().List()->Items().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        QWidget* viewport = Panel().List()->viewport();
        const QPoint at = Panel().List()->GetItemRect(row).center();
        SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
        SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        EXPECT_EQ(Panel().List()->ItemIndex(), row);
    }
    // The list's menu opened by a right click at the list point `at`; `whileOpen` gets the menu
    // while it is up.
    void RightClickList(QPoint at, const std::function<void(QMenu&)>& whileOpen) {
        ASSERT_TRUE(test::RightClickMenu(Panel().List()->viewport(), at, [&](QMenu& menu) {
            ASSERT_EQ(&menu, Panel().Popup());
            whileOpen(menu);
        }));
    }
    QPoint RowCentre(int row) { return Panel().List()->GetItemRect(row).center(); }
    // A spot of the list below its last row (a press on a row selects it).
    QPoint BelowTheRows() {
        const QPoint spot(5, Panel().List()->viewport()->height() - 3);
        const int rows = int(Shown().size());
        EXPECT_TRUE(rows == 0 || Panel().List()->GetItemRect(rows - 1).bottom() < spot.y());
        return spot;
    }
    // The row selected by a left click.
    void SelectRow(int row) {
        QWidget* viewport = Panel().List()->viewport();
        SendMouse(viewport, QEvent::MouseButtonPress, RowCentre(row), Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, RowCentre(row), Qt::NoButton);
        ASSERT_EQ(Panel().List()->ItemIndex(), row);
    }
    void Release() {
        SendMouse(Panel().List()->viewport(), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    }
    std::vector<TIOBauteil*> Components() {
        std::vector<TIOBauteil*> found;
        for (const auto& o : Board().Objects) {
            if (auto* c = dynamic_cast<TIOBauteil*>(o.get())) found.push_back(c);
        }
        return found;
    }
    // A click on the board view's centre places what follows the mouse.
    void PlaceAtCentre() {
        QWidget* viewport = form->BoardView().viewport();
        const QPoint centre(viewport->width() / 2, viewport->height() / 2);
        SendMouse(viewport, QEvent::MouseMove, centre, Qt::NoButton);
        SendMouse(viewport, QEvent::MouseMove, centre + QPoint(10, 10), Qt::NoButton);
        SendMouse(viewport, QEvent::MouseButtonPress, centre + QPoint(10, 10), Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, centre + QPoint(10, 10), Qt::NoButton);
    }
};

TEST_F(QuickSearch, TheIndexListsEveryNameOnceAndTheWordsFilterIt) {
    Start();
    const TSearchIndex& index = form->SearchIndex();
    const std::string k8055 = "Velleman K8055 USB-Interface";
    // Every name once, in the order of the group records, with its key; the caption's carriage
    // return is a blank.
    EXPECT_EQ(index.Names(), (std::vector<std::string>{"AND", "NAND", "OR", "D-FF (zustandsgest.)", "Zwei Zeilen",
                                                      k8055, "Verst\xE4rkung"}));
    EXPECT_EQ(*index.KeyOf("AND"), "TBTAnd");
    EXPECT_EQ(*index.KeyOf("Zwei Zeilen"), "TQuickSearchTwoLines");
    EXPECT_EQ(*index.KeyOf(k8055), "HardwareTK8055");
    EXPECT_EQ(index.KeyOf("XOR"), nullptr);
    // The broken library: said once, by its name.
    ASSERT_TRUE(SpinUntil([&] { return !unreadSaid.isEmpty(); }));
    EXPECT_EQ(unreadSaid.size(), 1);
    EXPECT_TRUE(unreadSaid[0].startsWith(QStringLiteral("Die Schnellsuche konnte diese Bibliotheken nicht lesen:")))
        << unreadSaid[0].toStdString();
    EXPECT_TRUE(unreadSaid[0].contains(program.path() + QStringLiteral("/VRX_BIBO/Regler.bib")))
        << unreadSaid[0].toStdString();

    // The list shows them all, sorted, with the settings of the search list.
    TKitImageListBox& list = *Panel().List();
    QStringList all;
    for (const std::string& name : index.Names()) all << FromCp1252(name);
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(Shown(), all);
    EXPECT_EQ(Shown().first(), QStringLiteral("AND"));
    EXPECT_EQ(Shown().last(), QStringLiteral("Zwei Zeilen"));
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(list.ItemHeight(), 16);
    EXPECT_EQ(list.Color(), clInfoBk);
    EXPECT_FALSE(list.VerticalScrollBar());
    EXPECT_FALSE(list.CtlXP());
    EXPECT_FALSE(list.ExtendedSelect());
    EXPECT_FALSE(Panel().isVisible());

    struct Case {
        const char* text;
        QStringList shown;
    };
    const Case cases[] = {
        {"and", {"AND", "D-FF (zustandsgest.)", "NAND"}},  // upper-cased on both sides
        {"ff zust", {"D-FF (zustandsgest.)"}},          // every word must be there
        {"zust ff", {"D-FF (zustandsgest.)"}},          // in any order
        {"ff zeilen", {}},                              // one word missing
        {"and ", {"AND", "D-FF (zustandsgest.)", "NAND"}},  // a closing blank ends the word
        {" and", {}},                                   // a leading blank is an empty word
        {"and  nand", {}},                              // so are two blanks in a row
        {"VERSTÄRK", {"Verstärkung"}},                  // by the program's code page
    };
    for (const Case& c : cases) {
        Type(QString::fromUtf8(c.text));
        EXPECT_EQ(Shown(), c.shown) << c.text;
    }
    // An empty text shows every name again.
    Type(QString());
    EXPECT_EQ(Shown(), all);
}

TEST_F(QuickSearch, TheButtonShowsThePanelAndTheMenuNeedsASelection) {
    Start();
    auto* button = form->findChild<TKitSpeedButton*>(QStringLiteral("SearchBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Schnell finden..."));
    ClickButton(button);
    EXPECT_TRUE(Panel().isVisible());
    EXPECT_TRUE(SpinUntil([&] { return Panel().Edit()->hasFocus(); }, 5000));
    ClickButton(button);
    EXPECT_FALSE(Panel().isVisible());
    ClickButton(button);
    EXPECT_TRUE(Panel().isVisible());

    // "Zum Projekt hinzufügen" only with an item selected; the menu comes with a right click on
    // the list.
    QAction* add = Panel().AddAction();
    EXPECT_EQ(add->text(), QString::fromUtf8("Zum Projekt hinzufügen"));
    Type(QStringLiteral("or"));
    RightClickList(BelowTheRows(), [&](QMenu&) { EXPECT_FALSE(add->isEnabled()); });
    SelectRow(0);
    RightClickList(RowCentre(0), [&](QMenu&) { EXPECT_TRUE(add->isEnabled()); });
    // Typing again leaves nothing selected.
    Type(QStringLiteral("o"));
    EXPECT_EQ(Panel().List()->ItemIndex(), -1);
    RightClickList(BelowTheRows(), [&](QMenu&) { EXPECT_FALSE(add->isEnabled()); });

    // While the run locks the editing controls, the search cannot add either.
    form->LockUI(true);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(Panel().isEnabled());
    form->LockUI(false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(Panel().isEnabled());
}

TEST_F(QuickSearch, ADoubleClickAddsTheComponentFollowingTheMouse) {
    Start();
    form->SearchBtnClick();
    // Something selected on the board before: the search deselects it.
    Type(QStringLiteral("and"));
    form->AddSearchResult("AND");
    PlaceAtCentre();
    ASSERT_EQ(Components().size(), 1u);
    TIOBauteil* first = Components().front();
    Board().SelectObject(first, true);
    // The placing starts only at the release that ends the double click.
    DoubleClickItem(QStringLiteral("NAND"));
    EXPECT_EQ(Components().size(), 1u);
    EXPECT_NE(Board().EditMode, TPlatine::kModePlace);
    Release();
    EXPECT_EQ(Board().EditMode, TPlatine::kModePlace);
    ASSERT_EQ(Components().size(), 2u);
    TIOBauteil* gate = Components().back();
    EXPECT_EQ(gate->ClassName(), "TBTNand");
    EXPECT_TRUE(gate->Selected);
    EXPECT_FALSE(first->Selected);
    PlaceAtCentre();
    EXPECT_EQ(Board().EditMode, TPlatine::kModeEdit);
    EXPECT_EQ(gate->Number, 1);
    // A second one is numbered after it.
    form->AddSearchResult("NAND");
    PlaceAtCentre();
    ASSERT_EQ(Components().size(), 3u);
    EXPECT_EQ(Components().back()->ClassName(), "TBTNand");
    EXPECT_EQ(Components().back()->Number, 2);
    EXPECT_EQ(gate->Number, 1);

    // The menu item adds the hardware entry: a hardware component hosting a K8055 driver.
    const std::string k8055 = "Velleman K8055 USB-Interface";
    Type(QStringLiteral("k8055"));
    ASSERT_EQ(Shown().size(), 1);
    // The row clicked, then its menu opened by a right click and the item clicked there.
    SelectRow(0);
    RightClickList(RowCentre(0), [&](QMenu& menu) { test::ClickMenuItem(menu, Panel().AddAction()); });
    PlaceAtCentre();
    ASSERT_EQ(Components().size(), 4u);
    auto* hardware = dynamic_cast<TBTHardware*>(Components().back());
    ASSERT_NE(hardware, nullptr);
    EXPECT_EQ(hardware->ClassName(), "TBTHardware");
    ASSERT_NE(hardware->Driver, nullptr);
    EXPECT_EQ(hardware->Driver->ClassName(), "TK8055");
    EXPECT_EQ(TSearchIndex::EntryName(*hardware), k8055);
}

TEST_F(QuickSearch, AClassThatIsNotRegisteredIsReportedAndChangesNothing) {
    Start();
    form->SearchIndex().Add("Foo", "TFoo");
    form->SearchIndex().Add("Fremdes Ger\xE4t", "HardwareTFremd");
    QStringList messages;
    handler = [&](QWidget* modal) {
        messages << ModalText(modal);
        modal->close();
        return true;
    };
    form->AddSearchResult("Foo");
    form->AddSearchResult("Fremdes Ger\xE4t");
    ASSERT_TRUE(SpinUntil([&] { return messages.size() == 2; }, 10000));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Klasse TFoo nicht gefunden"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("Klasse TFremd nicht gefunden"))) << messages[1].toStdString();
    EXPECT_THROW(form->AddComponentByKey("TFoo"), EClassNotFound);
    EXPECT_TRUE(Board().Objects.empty());
    EXPECT_NE(Board().EditMode, TPlatine::kModePlace);
}

TEST_F(QuickSearch, InFrenchTheNamesAndTextsAreFrench) {
    {
        QFile f(program.path() + QStringLiteral("/SPRACHE.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Sprache]\r\nSprache=2\r\n");
    }
    Start();
    EXPECT_EQ(Panel().AddAction()->text(), QStringLiteral("Ajouter au projet"));
    EXPECT_EQ(form->findChild<TKitSpeedButton*>(QStringLiteral("SearchBtn"))->toolTip(), QStringLiteral("Recherche rapide..."));
    // The names are the captions of the language.
    Type(QStringLiteral("latch"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Latch D-FF (transparent)")});
    EXPECT_EQ(*form->SearchIndex().KeyOf("Latch D-FF (transparent)"), "TBTDFFZ");
    form->close();
    SetLanguageIndex(0);
}

}  // namespace
}  // namespace nemrix
