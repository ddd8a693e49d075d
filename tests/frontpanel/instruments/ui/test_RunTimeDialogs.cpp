// A double click on an element during a run, where the element may be set at run time, opens its
// dialog once, on the first double click, whichever of its parts lies under the pointer; a
// selection list is closed again afterwards.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/FP_Oszillograph.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/Oszillograph.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "uikit/ui/KitComboBox.h"

namespace nemrix {
namespace {

// The element kinds a front panel holds (the pages aside).
const char* const kElementKinds[] = {
    "TPLED",         "TDuoLED",        "TRGBLED",        "TLEDBAR",        "TLeuchtbalken", "TProjektor",
    "TMediPlayer",   "TASCII_Display", "TBeschriftung",  "TLogo",          "TPoti",         "TDPoti",
    "TSchalter",     "TMeter",         "TCounter",       "TFPGraf",        "TRahmen",       "TFlaeche",
    "TNumDisplay",   "TTDisplay",      "TLEDDisplay",    "TSkale",         "TSlider",       "TDSlider",
    "THexInput",     "THexDisplay",    "TTabelle",       "TStopUhr",       "TSchaltUhr",    "TFPXY",
    "TPLampe",       "T7Segment",      "TNumEingabe",    "TWochenSchaltuhr", "TTagesSchaltuhr",
    "TAuswahlliste", "TSetliste",      "TFP_Analyser",   "TFP_Scope",      "TTastatur",     "TStiftplotter",
    "TFPJoystick",   "TFPRaendel",     "TFP_Str_Edit",   "TFP_Browser"};

// Every modal window that comes up is counted and closed at once, as with Esc.
class TDialogCounter : public QObject {
public:
    TDialogCounter() { qApp->installEventFilter(this); }
    ~TDialogCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow() && dialog->isModal()) {
                ++Shown;
                QPointer<QDialog> open(dialog);
                QTimer::singleShot(0, dialog, [open] {
                    if (open != nullptr) open->reject();
                });
            }
        }
        return false;
    }
    int Shown = 0;
};

class RunTimeDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayElements();
        RegisterElementClasses();
        RegisterInstrumentElements();
        saved_ = FrontPanelState();
        FrontPanelState().ShowMessage = [](const std::string&, const std::string&) {};
        previousPresenter_ = PropDialogPresenter();
        previousServices_ = PropServices();
        InstallPropertyDialogs();  // the real property dialogs
        window = std::make_unique<TFrontplatte>();
        window->SetRootPage(&root);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }, 30000));
    }
    void TearDown() override {
        window.reset();
        SetPropDialogPresenter(previousPresenter_);
        PropServices() = previousServices_;
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    TDesign root;
    std::unique_ptr<TFrontplatte> window;

private:
    TFrontPanelState saved_;
    TPropDialogPresenter* previousPresenter_ = nullptr;
    TPropServices previousServices_;
};

TEST_F(RunTimeDialogs, ADoubleClickThroughTheWindowOpensTheDialogOnceForEveryElement) {
    struct Case {
        std::string name;
        const char* kind;
        // Sets the element up; returns the widget whose middle is double-clicked (the element
        // itself when null).
        std::function<QWidget*(TFP_Element&)> prepare;
    };
    std::vector<Case> cases;
    // The recorders' grid places a note and the joystick's knob is dragged on a double click:
    // their dialog opens from the element's own surface beside its parts.
    const auto ownSurface = [](TFP_Element& e) -> QWidget* {
        e.setProperty("doubleClickBesideParts", true);
        return nullptr;
    };
    for (const char* kind : kElementKinds) {
        const std::string k = kind;
        const bool beside = k == "TFPGraf" || k == "TFPXY" || k == "TFPJoystick";
        cases.push_back({kind, kind, beside ? std::function<QWidget*(TFP_Element&)>(ownSurface) : nullptr});
    }
    // The switch and the push button in each of their looks.
    for (const bool pushButton : {false, true}) {
        for (const int look : {0, 1, 2, 3}) {
            cases.push_back({std::string(pushButton ? "push button" : "switch") + ", look " + std::to_string(look),
                             "TSchalter", [pushButton, look](TFP_Element& e) -> QWidget* {
                                 auto& s = static_cast<TSchalter&>(e);
                                 s.SetTaster(pushButton);
                                 s.SetRepresentation(look);
                                 return nullptr;
                             }});
        }
    }
    // A selection list with texts: its dropped list lies over the element.
    cases.push_back({"selection list with texts", "TAuswahlliste", [](TFP_Element& e) -> QWidget* {
                         static_cast<TAuswahlliste&>(e).SetTexts({"eins", "zwei", "drei"});
                         static_cast<TAuswahlliste&>(e).Select(1);
                         return nullptr;
                     }});
    // The analyser and the scope with their windows docked, double-clicked on the display.
    cases.push_back({"analyser with its window", "TFP_Analyser", [](TFP_Element& e) -> QWidget* {
                         auto* w = new TMyAnalyser(&e);
                         static_cast<TFP_Analyser&>(e).DockWindow(w);
                         return w->PB_Display;
                     }});
    cases.push_back({"scope with its window", "TFP_Scope", [](TFP_Element& e) -> QWidget* {
                         auto* w = new TOscillograph(&e);
                         static_cast<TFP_Scope&>(e).DockWindow(w);
                         return w->PB_Display;
                     }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetRunning(false);
        TFP_Element* element = root.AddElement(c.kind);
        ASSERT_NE(element, nullptr);
        element->move(20, 20);
        QWidget* target = c.prepare ? c.prepare(*element) : nullptr;
        if (target == nullptr) target = element;
        element->RuntimeEditable = true;
        window->SetRunning(true);
        element->show();
        element->raise();
        QApplication::processEvents();
        ASSERT_TRUE(target->isVisible());
        QPoint inside = target->rect().center();
        if (element->property("doubleClickBesideParts").toBool()) {
            // The point nearest the middle of the element's left edge that no part of it covers.
            inside = QPoint(-1, -1);
            for (int x = 0; x < element->width() && inside.x() < 0; ++x) {
                for (int dy = 0; dy < element->height() / 2 && inside.x() < 0; ++dy) {
                    for (const int y : {element->height() / 2 - dy, element->height() / 2 + dy}) {
                        if (element->childAt(x, y) == nullptr) {
                            inside = QPoint(x, y);
                            break;
                        }
                    }
                }
            }
            ASSERT_GE(inside.x(), 0);
        }
        const QPoint at = target->mapTo(window.get(), inside);
        QWidget* under = window->childAt(at);
        ASSERT_TRUE(under == element || element->isAncestorOf(under));

        TDialogCounter dialogs;
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        test::SpinUntil([&] { return dialogs.Shown > 0 && QApplication::activeModalWidget() == nullptr; });
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        EXPECT_EQ(dialogs.Shown, 1);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (auto* list = dynamic_cast<TAuswahlliste*>(element)) {
            EXPECT_FALSE(list->List().view()->isVisible());
        }
        window->SetRunning(false);
        root.DeleteElement(element);
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace nemrix
