// One walk over every registered component and element class and its property dialog: every
// choice row shows a text for each entry in German, English and French, every caption, check box,
// radio button and button of the dialog as it shows shows its whole text in each language, and a
// dialog confirmed without an edit leaves the object's record (every stored number with it)
// exactly as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "common/CutTexts.h"
#include "common/TestSupport.h"
#include "core/model/Bauteil.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/DecimalText.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/MainWindowTestState.h"
#include "frontpanel/ui/FP_Element.h"
#include "hardware/framework/Io_ports.h"
#include "uikit/KitStartup.h"

namespace nemrix {
namespace {

class Presenter : public TPropDialogPresenter {
public:
    explicit Presenter(std::function<int(TPropDialog&)> run) : run_(std::move(run)), previous_(PropDialogPresenter()) {
        SetPropDialogPresenter(this);
    }
    ~Presenter() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog& dialog) override { return run_(dialog); }

private:
    std::function<int(TPropDialog&)> run_;
    TPropDialogPresenter* previous_;
};

// A dialog of its own (not the shared property dialog) is closed as Esc would close it; its
// choice lists are looked at first.
class ModalCloser {
public:
    explicit ModalCloser(std::function<void(QWidget*)> look) : look_(std::move(look)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (look_) look_(modal);
                modal->close();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
    std::function<void(QWidget*)> look_;
};

// An object of every registered class that a user places: components and front-panel elements.
struct TWalked {
    std::string name;
    std::unique_ptr<TPersistent> object;
    TBauteil* component = nullptr;
    TFP_Element* element = nullptr;
};

std::vector<std::string> WalkedClassNames() {
    std::vector<std::string> names;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (!cls->CanCreate()) continue;
        if (cls->InheritsFrom(TBauteil::ClassInfo()) || cls->InheritsFrom(TFP_Element::ClassInfo()) ||
            cls->InheritsFrom(TIOInterface::ClassInfo())) {
            names.push_back(cls->Name());
        }
    }
    return names;
}

TWalked Create(const std::string& name) {
    TWalked w;
    w.name = name;
    // A driver comes as the program places it: in a hardware component.
    if (FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) {
        w.object = CreateComponentByName(name);
    } else {
        w.object = FindClass(name).Create();
    }
    w.component = dynamic_cast<TBauteil*>(w.object.get());
    w.element = dynamic_cast<TFP_Element*>(w.object.get());
    return w;
}

// The dialog as a click opens it: what it raises goes to the program's error box.
void Edit(TWalked& w) {
    try {
        if (w.component != nullptr) {
            w.component->EditProperties();
        } else {
            w.element->EditProperties();
        }
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

QByteArray Record(TWalked& w) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        if (w.component != nullptr) {
            w.component->WriteToStream(&buffer, writer);
        } else {
            w.element->WriteToStream(&buffer, writer);
        }
    }
    return buffer.data();
}

bool Unreadable(const std::string& text) { return text.empty() || text.find("???") != std::string::npos; }

class DialogWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAllClasses(); }
};

TEST_F(DialogWalk, EveryChoiceRowShowsATextForEachEntryInEveryLanguage) {
    const std::vector<std::string> names = WalkedClassNames();
    ASSERT_FALSE(names.empty());
    test::ScopedErrorReports errors;
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        for (const std::string& name : names) {
            SCOPED_TRACE(name + ", language " + std::to_string(language));
            TWalked w = Create(name);
            std::vector<std::string> bad;
            Presenter presenter([&](TPropDialog& d) {
                for (TProp* row : d.Page().Rows()) {
                    if (row->Caption().find("???") != std::string::npos) bad.push_back("caption " + row->Caption());
                    if (row->Kind() != TPropKind::Combo) continue;
                    const auto& editor = static_cast<TComboPropEditor&>(row->Editor());
                    for (const std::string& item : editor.Items()) {
                        if (Unreadable(item)) bad.push_back(row->Caption() + ": \"" + item + "\"");
                    }
                }
                return 2;
            });
            ModalCloser closer([&](QWidget* modal) {
                for (QComboBox* combo : modal->findChildren<QComboBox*>()) {
                    if (combo->isEditable()) continue;
                    for (int i = 0; i < combo->count(); ++i) {
                        const std::string item = ToCp1252(combo->itemText(i));
                        if (combo->itemIcon(i).isNull() && Unreadable(item)) {
                            bad.push_back(ToCp1252(combo->objectName()) + ": \"" + item + "\"");
                        }
                    }
                }
            });
            Edit(w);
            EXPECT_EQ(bad, std::vector<std::string>{});
        }
    }
}

// Each dialog that comes up, the shared property dialog as the program shows it among them, is
// looked at once it shows laid out (a turn of the event loop after it came up), then closed.
TEST_F(DialogWalk, EveryTextOfEveryDialogShowsWholeInEveryLanguage) {
    const std::vector<std::string> names = WalkedClassNames();
    ASSERT_FALSE(names.empty());
    test::TMainWindowTestState state;
    state.Save();
    // Every dialog the program has, as it installs them.
    InstallDialogs();
    test::ScopedErrorReports errors;
    std::vector<std::string> cut;
    QWidget* seen = nullptr;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (modal != seen) {
            seen = modal;
            return;
        }
        for (const std::string& text : test::CutTexts(*modal)) {
            cut.push_back(modal->metaObject()->className() + std::string(" \"") + modal->windowTitle().toStdString() +
                          "\": " + text);
        }
        seen = nullptr;
        modal->close();
    });
    look.start();
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        for (const std::string& name : names) {
            SCOPED_TRACE(name + ", language " + std::to_string(language));
            TWalked w = Create(name);
            cut.clear();
            Edit(w);
            EXPECT_EQ(cut, std::vector<std::string>{});
        }
    }
    state.Restore();
}

// The number rows of a dialog, typed over with numbers of 15 significant digits.
void TypeLongNumbers(TPropDialog& d) {
    const auto number = [](const std::string& text) {
        std::string t = text;
        for (char& c : t) {
            if (c == ',') c = '.';
        }
        long double v = 0;
        return ParseDecimal(t, v);
    };
    for (TProp* row : d.Page().Rows()) {
        if (row->Kind() == TPropKind::Edit) {
            auto& editor = static_cast<TEditPropEditor&>(row->Editor());
            if (number(ToCp1252(editor.Text()))) editor.SetText(QStringLiteral("3.14159265358979"));
        } else if (row->Kind() == TPropKind::Range) {
            auto& editor = static_cast<TRangePropEditor&>(row->Editor());
            if (number(editor.Low()) && number(editor.High())) {
                editor.SetLow("-2.71828182845905");
                editor.SetHigh("1234.56789012345");
            }
        }
    }
}

TEST_F(DialogWalk, ADialogConfirmedWithoutAnEditKeepsEveryNumberExactly) {
    const std::vector<std::string> names = WalkedClassNames();
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    ModalCloser closer(nullptr);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TWalked w = Create(name);
        {
            Presenter typed([](TPropDialog& d) {
                TypeLongNumbers(d);
                return 1;
            });
            Edit(w);
        }
        const QByteArray entered = Record(w);
        for (const int result : {1, 2}) {
            Presenter unchanged([result](TPropDialog&) { return result; });
            Edit(w);
            EXPECT_EQ(Record(w).toHex().toStdString(), entered.toHex().toStdString()) << "result " << result;
        }
    }
}

}  // namespace
}  // namespace nemrix
