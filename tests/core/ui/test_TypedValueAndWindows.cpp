// A value typed into an input of the running front panel, without Return, and then a key of the
// panel: a key that opens a window of the program takes the value over as leaving the field does,
// and the field goes on showing it; the project remembers it ("Letzte Einstellung merken"), so
// that the next run starts with it. A key that opens nothing leaves the typed text as it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "components/digital/BT_String_Edit.h"
#include "core/files/ProjectFile.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_NumEingabe.h"
#include "frontpanel/elements/ui/FP_NumEingabe.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class TypedValueAndWindows : public test::MainFormTest {
protected:
    template <class T>
    T* ElementOfKind() {
        for (const auto& placed : Panel()->RootPage()->Elements) {
            if (auto* element = dynamic_cast<T*>(placed->Element)) return element;
        }
        return nullptr;
    }
};

TEST_F(TypedValueAndWindows, AKeyThatOpensAWindowKeepsTheTypedValueShownAndForTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* numberComponent = Paste<TBTNumEingabe>(1000, 1000);
    auto* textComponent = Paste<TBTStrEdit>(3000, 1000);
    ASSERT_NE(numberComponent, nullptr);
    ASSERT_NE(textComponent, nullptr);
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    TNumEingabe* number = ElementOfKind<TNumEingabe>();
    TFP_Str_Edit* text = ElementOfKind<TFP_Str_Edit>();
    ASSERT_NE(number, nullptr);
    ASSERT_NE(text, nullptr);
    number->move(20, 20);
    text->move(20, 80);
    // Every tool of the window shown, so that each of its keys acts; the last settings remembered.
    panel->Options.HelpBtn = panel->Options.HWBtn = panel->Options.InternalBtn = true;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(form->Projects().SaveProject(Folder(folder) + "typed.prj").Ok);
    form->Projects().Project().Window.AutoSave = true;
    panel->Options.AutoSave = true;

    // Each window that opens is closed once it is the active one, as the user closes it.
    std::vector<QString> opened;
    handler = [&](QWidget* modal) {
        if (!modal->isActiveWindow()) {
            QApplication::setActiveWindow(modal);
            return true;
        }
        opened.push_back(modal->windowTitle());
        modal->close();
        return true;
    };
    const auto numberOut = [&] { return double(numberComponent->Outputs.at(0)->Value); };
    const auto textOut = [&] { return textComponent->Outputs.at(0)->Text.str(); };
    const auto trimmed = [](const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); };

    const struct {
        const char* name;
        int key;
    } keys[] = {{"F1", Qt::Key_F1}, {"F2", Qt::Key_F2}, {"F3", Qt::Key_F3},   {"F4", Qt::Key_F4},
                {"F5", Qt::Key_F5}, {"F6", Qt::Key_F6}, {"F7", Qt::Key_F7},   {"F8", Qt::Key_F8},
                {"F10", Qt::Key_F10}, {"F11", Qt::Key_F11}, {"F12", Qt::Key_F12}};
    std::set<std::string> opening;
    int n = 0;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        const std::string typedNumber = std::to_string(++n + 10);
        const std::string typedText = std::string("Text ") + k.name;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        bool windows = false;
        for (TEditFieldElement* field : std::initializer_list<TEditFieldElement*>{number, text}) {
            const bool isNumber = field == number;
            SCOPED_TRACE(isNumber ? "numeric input" : "text input");
            const std::string typed = isNumber ? typedNumber : typedText;
            ASSERT_NO_FATAL_FAILURE(Activate(*panel));
            TKitEdit& edit = field->Edit();
            QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, edit.rect().center());
            ASSERT_EQ(QApplication::focusWidget(), &edit);
            QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&edit, QString::fromStdString(typed));
            ASSERT_EQ(field->EditText(), typed);
            opened.clear();
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k.key));
            ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            // The field shows what was typed, taken over or not.
            EXPECT_EQ(trimmed(field->EditText()), typed);
            if (opened.empty()) {
                // Taken over with Return, for the next key's round.
                ASSERT_NO_FATAL_FAILURE(Activate(*panel));
                QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, edit.rect().center());
                QTest::keyClick(&edit, Qt::Key_Return);
                continue;
            }
            windows = true;
            // The window took the value over: the output carries it.
            if (isNumber) EXPECT_EQ(numberOut(), std::stod(typed));
            else EXPECT_EQ(textOut(), typed);
        }
        if (windows) opening.insert(k.name);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        // The next run starts with the values typed.
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        EXPECT_EQ(trimmed(number->EditText()), typedNumber);
        EXPECT_EQ(numberOut(), std::stod(typedNumber));
        EXPECT_EQ(text->EditText(), typedText);
        EXPECT_EQ(textOut(), typedText);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    }
    handler = nullptr;
    // The keys of the window that open one: its settings files, print preview, hardware and
    // settings dialog.
    EXPECT_EQ(opening, (std::set<std::string>{"F2", "F3", "F5", "F6", "F7"}));
}

}  // namespace
}  // namespace nemrix
