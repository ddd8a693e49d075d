// Completion of a kit edit from a string list: inline proposals, the drop-down list and its keys,
// adding unknown texts, and the links between the edit, the component and the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/KitStringList.h"
#include "uikit/ui/KitCustomEdit.h"
#include "uikit/ui/KitEditAutoComplete.h"

using namespace nemrix;

namespace {

// Just the press is sent, and sendEvent returns after it has been handled, so the result can be
// checked on the next line without running an event loop.
void Press(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}
// The tests use this for Up and Down, which walk the list, while Enter, Escape and Backspace are
// sent as a press alone.
void PressAndRelease(QWidget* w, int key) {
    Press(w, key);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
// The key code is the same for every character; the edit inserts the event's text, so that is what
// carries the letter.
void Type(QWidget* w, const QString& text) {
    for (const QChar c : text) Press(w, Qt::Key_A, QString(c));
}

class KitEditAutoCompleteTest : public ::testing::Test {
protected:
    // The window is shown and made active before the focus is set, as a widget gets keyboard focus
    // only in an active window. The list gets one item, which Lines fills later, and the edit is
    // linked to the component before any typing.
    KitEditAutoCompleteTest() {
        KitLoadClassicColors();
        window.resize(300, 120);
        edit = new TKitEdit(&window);
        edit->setGeometry(10, 10, 200, 21);
        other = new TKitEdit(&window);
        other->setGeometry(10, 50, 200, 21);
        window.show();
        QApplication::setActiveWindow(&window);
        complete = new TKitEditAutoComplete(&window);
        list = std::make_unique<TKitStringList>();
        list->Add();
        complete->SetStringList(list.get());
        edit->SetAutoComplete(complete);
        edit->setFocus();
    }
    void Lines(const TKitStrings& lines) { list->Item(0)->SetItems(lines); }
    // The row count is worked out from the popup's height, so it gives the rows in view and not
    // the number of entries. A missing or hidden popup counts as 0; a visible one needs a first
    // row to measure.
    int ShownRows() const {
        QListWidget* popup = complete->PopupList();
        if (popup == nullptr || !popup->isVisible()) return 0;
        return (popup->height() - 5) / popup->sizeHintForRow(0);
    }

    QWidget window;
    TKitEdit* edit = nullptr;
    TKitEdit* other = nullptr;
    TKitEditAutoComplete* complete = nullptr;
    // Declared after the window and so freed before it: at the end of a test the component
    // outlives the list it was given, unless the test frees them itself.
    std::unique_ptr<TKitStringList> list;
};

TEST_F(KitEditAutoCompleteTest, InlineCompletionAppendsTheRestSelected) {
    ASSERT_TRUE(edit->hasFocus());
    Lines({"Alpha", "Beta"});
    complete->Mode = amText;
    struct Case {
        bool caseSensitive;
        QString afterA;
    };
    for (const Case& c : {Case{false, "Alpha"}, Case{true, "a"}}) {
        SCOPED_TRACE(c.caseSensitive);
        edit->SetText(QString());
        complete->CaseSensitive = c.caseSensitive;
        Type(edit, QStringLiteral("a"));
        EXPECT_EQ(edit->GetText(), c.afterA);
        if (c.afterA == QStringLiteral("Alpha")) {
            // The proposal takes the case of the list line, so a typed "a" becomes "A". Caret
            // positions count from 1, and 2 lies just after that letter, ahead of the selected
            // rest.
            EXPECT_EQ(edit->GetSelText(), QStringLiteral("lpha"));
            EXPECT_EQ(edit->CaretPos(), 2);
            // The next letter replaces the proposal and proposes again.
            Type(edit, QStringLiteral("l"));
            EXPECT_EQ(edit->GetText(), QStringLiteral("Alpha"));
            EXPECT_EQ(edit->GetSelText(), QStringLiteral("pha"));
            // Backspace takes the proposal with the last typed letter, and proposes nothing.
            Press(edit, Qt::Key_Backspace);
            EXPECT_EQ(edit->GetText(), QStringLiteral("A"));
            Press(edit, Qt::Key_Backspace);
            EXPECT_EQ(edit->GetText(), QString());
        }
    }
    // A disabled component completes nothing.
    complete->CaseSensitive = false;
    complete->Enabled = false;
    edit->SetText(QString());
    Type(edit, QStringLiteral("b"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("b"));
}

TEST_F(KitEditAutoCompleteTest, TheDropDownListOffersTheMatchesAndFollowsItsKeys) {
    Lines({"Motor 3", "Pump", "Motor 1", "Motor 2"});
    complete->Mode = amPopup;
    Type(edit, QStringLiteral("Mo"));
    QListWidget* popup = complete->PopupList();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The focus stays in the edit while the list is open, so further typing and the list keys
    // still arrive there.
    EXPECT_FALSE(popup->hasFocus());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->item(0)->text(), QStringLiteral("Motor 1"));  // sorted
    EXPECT_EQ(ShownRows(), 3);
    EXPECT_EQ(popup->geometry().topLeft(), edit->mapToGlobal(QPoint(0, edit->height())));
    EXPECT_EQ(popup->width(), edit->width());
    // In popup mode alone nothing is proposed inside the edit itself.
    EXPECT_EQ(edit->GetText(), QStringLiteral("Mo"));

    // Up with no row selected changes nothing; Down walks to the last row and stays there.
    PressAndRelease(edit, Qt::Key_Up);
    EXPECT_EQ(popup->currentRow(), -1);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Mo"));
    // Starting from no row, three presses pass rows 0, 1 and 2. Each selected row is copied into
    // the edit as a preview, fully selected.
    for (int i = 0; i < 3; ++i) PressAndRelease(edit, Qt::Key_Down);
    EXPECT_EQ(popup->currentRow(), 2);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Motor 3"));
    EXPECT_EQ(edit->GetSelText(), QStringLiteral("Motor 3"));
    PressAndRelease(edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Motor 2"));

    // Escape gives back exactly what was typed.
    Press(edit, Qt::Key_Escape);
    EXPECT_EQ(complete->PopupList(), nullptr);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Mo"));

    // Enter takes the selected row and closes the list.
    edit->SetCaretPos(3);
    Type(edit, QStringLiteral("t"));
    ASSERT_NE(complete->PopupList(), nullptr);
    PressAndRelease(edit, Qt::Key_Down);
    Press(edit, Qt::Key_Return);
    EXPECT_EQ(complete->PopupList(), nullptr);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Motor 1"));

    // Leaving the edit closes the list with the typed text back.
    edit->SetText(QString());
    Type(edit, QStringLiteral("Mo"));
    ASSERT_NE(complete->PopupList(), nullptr);
    PressAndRelease(edit, Qt::Key_Down);
    // Unlike Enter, losing the focus does not accept the previewed "Motor 1".
    other->setFocus();
    EXPECT_EQ(complete->PopupList(), nullptr);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Mo"));
}

TEST_F(KitEditAutoCompleteTest, TheListShowsAtMostEightRowsAndClosesOnASingleEqualLine) {
    TKitStrings lines;
    for (int i = 0; i < 10; ++i) lines.push_back("Channel " + std::to_string(i));
    lines.push_back("Other");
    Lines(lines);
    complete->Mode = amPopup;
    Type(edit, QStringLiteral("Ch"));
    ASSERT_NE(complete->PopupList(), nullptr);
    // All ten matches are in the list, but its height is capped at eight rows; "Other" does not
    // match.
    EXPECT_EQ(complete->PopupList()->count(), 10);
    EXPECT_EQ(ShownRows(), 8);
    // The one remaining line, typed out in full: nothing left to offer.
    edit->SetText(QString());
    Type(edit, QStringLiteral("Other"));
    EXPECT_EQ(complete->PopupList(), nullptr);
    // An emptied text closes the list too.
    edit->SetText(QString());
    Type(edit, QStringLiteral("C"));
    ASSERT_NE(complete->PopupList(), nullptr);
    Press(edit, Qt::Key_Backspace);
    EXPECT_EQ(complete->PopupList(), nullptr);
}

TEST_F(KitEditAutoCompleteTest, UnknownTextsAreAddedOnLeavingOrOnEnter) {
    Lines({"Alpha"});
    struct Case {
        TKitAutoCompleteAddOns on;
        QString text;
        bool byEnter;
        TKitStrings after;
    };
    // Each trigger works alone: the exit setting ignores Enter, and the return setting ignores
    // leaving. A text that is already a line is not added twice.
    const std::vector<Case> cases = {
        {aaControlExit, "Gamma", false, {"Alpha", "Gamma"}},
        {aaControlExit, "Alpha", false, {"Alpha"}},
        {aaControlExit, "Delta", true, {"Alpha"}},
        {aaControlReturn, "Delta", true, {"Alpha", "Delta"}},
        {aaControlReturn, "Epsilon", false, {"Alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The list is refilled for each case, because the one before may have added a line.
        Lines({"Alpha"});
        complete->AddUnknownOn = c.on;
        edit->setFocus();
        edit->SetText(c.text);
        if (c.byEnter) Press(edit, Qt::Key_Return);
        else other->setFocus();
        EXPECT_EQ(list->Item(0)->Items(), c.after);
    }

    // OnAdd may change the text or refuse it.
    complete->AddUnknownOn = aaControlExit;
    // Both text and add are references: the handler refuses by clearing add, and whatever it
    // leaves in text is what gets stored.
    complete->OnAdd = [&](QObject* sender, TKitBaseEdit* control, QString& text, bool& add,
                          TKitAutoCompleteSource&) {
        EXPECT_EQ(sender, complete);
        EXPECT_EQ(control, edit);
        if (text == QStringLiteral("no")) add = false;
        else text = text.toUpper();
    };
    for (const char* text : {"no", "zeta"}) {
        edit->setFocus();
        edit->SetText(QString::fromLatin1(text));
        other->setFocus();
    }
    // "Alpha" is still there from the last case above, which added nothing; "no" was refused and
    // "zeta" stored in upper case.
    EXPECT_EQ(list->Item(0)->Items(), (TKitStrings{"Alpha", "ZETA"}));

    // A disabled component adds nothing.
    complete->Enabled = false;
    edit->setFocus();
    edit->SetText(QStringLiteral("eta"));
    other->setFocus();
    EXPECT_EQ(list->Item(0)->Items(), (TKitStrings{"Alpha", "ZETA"}));
}

TEST_F(KitEditAutoCompleteTest, TheLinksBetweenListComponentAndEditAreKeptSafe) {
    list->Add();
    list->Add();
    // With the item from the fixture there are three, so an index of 7 is cut to the last one, 2.
    complete->SetStringListIndex(7);
    EXPECT_EQ(complete->StringListIndex(), 2);
    complete->SetStringListIndex(1);
    EXPECT_EQ(complete->StringListIndex(), 1);

    // The list freed first: the component forgets it, and typing and leaving still work.
    complete->Mode = amText | amPopup;
    complete->AddUnknownOn = aaControlExit;
    list.reset();
    EXPECT_EQ(complete->StringList(), nullptr);
    Type(edit, QStringLiteral("ab"));
    // Leaving would normally add the unknown text, so this step has to cope with having no list to
    // add it to.
    other->setFocus();
    EXPECT_EQ(edit->GetText(), QStringLiteral("ab"));

    // The component freed: the edit forgets it.
    delete complete;
    EXPECT_EQ(edit->AutoComplete(), nullptr);
    edit->setFocus();
    Type(edit, QStringLiteral("c"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("abc"));
}

}  // namespace
