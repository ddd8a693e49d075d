// The elements of a front panel that is not shown lie parked off the page: every road that shows
// another panel or walks all elements of the page (a click on another tab, a new panel from the
// page's menu, from the main menu and by Ctrl+O, an element moved onto a new panel, a panel
// deleted, F9 and Esc, Ctrl+S, opening a project saved with another panel shown, the print
// preview by F5, the web pictures of a panel not shown) leaves the program running, the shown
// panel's elements on the page and the others parked. Walked with every element kind made
// transparent and opaque ones beside them, on two and on three panels, and with every example.
// Each road runs in a child process (a crash is the child's end), bounded by an alarm.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unistd.h>

#include "app/Examples.h"
#include "common/LinePeer.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/ui/DrawnWidget.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/Frontpl_Web.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::SpinUntil;

constexpr int kLong = 60000;  // a generous deadline for a state on a busy machine

enum class Road {
    TabClick,
    NewPanelFromPageMenu,
    NewPanelByKey,
    NewPanelFromMainMenu,
    MoveToNewPanel,
    DeletePanel,
    RunAndStop,
    Save,
    OpenSavedWithOtherShown,
    PrintPreview,
    WebPictures,
};

const struct {
    const char* what;
    Road road;
} kRoads[] = {
    {"tab click", Road::TabClick},
    {"new panel from the page's menu", Road::NewPanelFromPageMenu},
    {"new panel by Ctrl+O", Road::NewPanelByKey},
    {"new panel from Frontplatte > Hinzufuegen", Road::NewPanelFromMainMenu},
    {"element moved onto a new panel", Road::MoveToNewPanel},
    {"panel deleted", Road::DeletePanel},
    {"F9 then Esc", Road::RunAndStop},
    {"Ctrl+S", Road::Save},
    {"project saved with another panel shown opened", Road::OpenSavedWithOtherShown},
    {"F5 print preview", Road::PrintPreview},
    {"web pictures of a panel not shown", Road::WebPictures},
};

// Ends the child with the code after telling why on its error output (the death test shows it).
[[noreturn]] void Fail(int code, const std::string& why) {
    std::fprintf(stderr, "FAILED: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(code);
}

class PanelsNotShown : public test::MainFormTest {
protected:
    TFrontplatte& Window() {
        TFrontplatte* panel = Panel();
        if (panel == nullptr) Fail(2, "no front-panel window");
        return *panel;
    }
    TDesign& Root() {
        TDesign* root = Window().RootPage();
        if (root == nullptr) Fail(2, "no root page");
        return *root;
    }

    // The window shown and active, as after a click into it.
    void Activate(QWidget& window) {
        window.show();
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        if (!SpinUntil([&] { return window.isActiveWindow(); }, kLong)) Fail(2, "window not active");
        if (window.windowHandle() == nullptr || !QTest::qWaitForWindowExposed(window.windowHandle(), kLong)) {
            Fail(2, "window not exposed");
        }
    }

    // A key typed where the keys of the window go (its focus widget, else the window).
    static void Type(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus != nullptr && focus->window() == &window ? focus : &window;
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }

    // A click through the window at a point of one of its widgets, seen under the pointer: the
    // widget takes it (over an element of a page being edited, the page), with the context menu
    // of a right click.
    static void ClickAt(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* window = widget.window();
        QWindow* handle = window->windowHandle();
        if (handle == nullptr) Fail(2, "window without a handle");
        if (!QTest::qWaitForWindowExposed(handle, kLong)) Fail(2, "window not exposed");
        const QPoint inWindow = widget.mapTo(window, at);
        QWidget* under = test::DrawnWidgetAt(*window, inWindow);
        if (under != &widget && !widget.isAncestorOf(under)) {
            Fail(2, std::string("a click meant for ") + widget.metaObject()->className() + " would meet " +
                        (under != nullptr ? under->metaObject()->className() : "nothing"));
        }
        QTest::mouseMove(handle, inWindow);
        QTest::mouseClick(handle, button, Qt::NoModifier, inWindow);
        QApplication::processEvents();
    }

    // A click on the tab of a panel: the pointer first goes onto the row of the tabs, which opens
    // it when it was closed (after a picture of the page).
    void ClickTab(int tab, Qt::MouseButton button = Qt::LeftButton) {
        TFrontplatte& window = Window();
        QTabBar& tabs = *window.TabControl1;
        QWidget* row = tabs.parentWidget();
        QWindow* handle = window.windowHandle();
        if (row == nullptr || handle == nullptr || !QTest::qWaitForWindowExposed(handle, kLong)) Fail(2, "no tab row");
        QTest::mouseMove(handle, row->mapTo(&window, QPoint(row->width() / 2, row->height() / 2)));
        // Open, and laid out: the page below has made room for it (its layout follows later).
        const auto tabUnderPointer = [&] {
            const QRect place = tabs.tabRect(tab) & tabs.rect();
            if (tabs.height() <= tabs.tabRect(tab).height() / 2 || place.isEmpty()) return false;
            QWidget* under = window.childAt(tabs.mapTo(&window, place.center()));
            return under == &tabs || tabs.isAncestorOf(under);
        };
        if (!SpinUntil(tabUnderPointer, kLong)) Fail(2, "the tab row stays closed");
        const QRect place = tabs.tabRect(tab) & tabs.rect();
        ClickAt(tabs, place.center(), button);
    }

    // Picks the entries of the popup menus as they are shown: each entry of the path in the menu
    // that comes up (a sub-menu's entry opens it).
    void PickFromMenus(std::vector<QString> path) {
        auto* timer = new QTimer;
        auto step = std::make_shared<std::size_t>(0);
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, [timer, step, path] {
            auto* menu = qobject_cast<QMenu*>(test::ShownPopup());
            if (*step >= path.size()) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            if (menu == nullptr) return;
            for (QAction* action : menu->actions()) {
                if (action->text() != path[*step] || !action->isEnabled()) continue;
                const QRect place = menu->actionGeometry(action);
                if (place.isEmpty()) return;
                ++*step;
                QTest::mouseMove(menu, place.center());
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
                return;
            }
        });
        timer->start();
    }

    // A point of the page in sight that no element covers, in page coordinates.
    QPoint EmptySpot() {
        TFrontplatte& window = Window();
        TDesign& page = Root();
        for (int y = page.height() - 4; y > 4; y -= 7) {
            for (int x = page.width() - 4; x > 4; x -= 7) {
                const QPoint inWindow = page.mapTo(&window, QPoint(x, y));
                if (test::DrawnWidgetAt(window, inWindow) == &page) return QPoint(x, y);
            }
        }
        Fail(2, "no empty spot on the page");
    }

    // An element of the shown panel lying in sight, whose middle the window gives to it; nullptr
    // when there is none.
    TFP_Element* ElementInSight() {
        TFrontplatte& window = Window();
        TDesign& page = Root();
        for (const auto& cell : page.Elements) {
            TFP_Element* element = cell->Element;
            if (!page.LiesOnPage(element) || element->isHidden() || element->width() < 4 || element->height() < 4) {
                continue;
            }
            const QPoint middle = element->mapTo(&window, element->rect().center());
            QWidget* under = test::DrawnWidgetAt(window, middle);
            if (under == element || (under != nullptr && element->isAncestorOf(under))) return element;
        }
        return nullptr;
    }

    // The modal windows: a file dialog is taken to the file's folder and gets its name typed and
    // its accept button, a question "No", any other box is closed and told of on the error output.
    QString fileName;
    void AnswerModals() {
        handler = [this](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (fileName.isEmpty()) Fail(6, "a file dialog not expected");
                // Answered once it has its name field and its button (the next look otherwise).
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                QPushButton* accept = box == nullptr ? nullptr
                                                     : box->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                                       ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
                if (edit == nullptr || accept == nullptr || !dialog->isVisible()) return true;
                if (edit->text() != QFileInfo(fileName).fileName()) {
                    // In the file's folder, its name typed.
                    dialog->setDirectory(QFileInfo(fileName).absolutePath());
                    edit->selectAll();
                    QTest::keyClicks(edit, QFileInfo(fileName).fileName());
                }
                if (accept->isEnabled()) QTest::mouseClick(accept, Qt::LeftButton);
                return true;
            }
            if (auto* preview = qobject_cast<TPreviewDlg*>(modal)) {
                ++previews;
                QTest::mouseClick(preview->CancelBtn, Qt::LeftButton);
                return true;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* no = box->button(QMessageBox::No)) {
                    QTest::mouseClick(no, Qt::LeftButton);
                    return true;
                }
            }
            std::fprintf(stderr, "closed: %s\n", ModalText(modal).toStdString().c_str());
            modal->close();
            return true;
        };
    }
    int previews = 0;

    // Every element of the root page lies on the page when it belongs to the panel shown, and is
    // parked when not; after a road the page's loops take the state once more.
    void CheckPlaces(const std::string& after, bool walkLoops = true) {
        TFrontplatte& window = Window();
        TDesign& page = Root();
        if (window.ActivePage() != &page) Fail(3, after + ": the root page is not shown");
        const int shown = window.TabControl1->currentIndex();
        for (const auto& cell : page.Elements) {
            const TFP_Element* element = cell->Element;
            const bool on = page.LiesOnPage(element);
            if (on != (element->FrontplattenNR == shown)) {
                Fail(3, after + ": " + element->ClassName() + " " + element->ElementName + " of panel " +
                            std::to_string(element->FrontplattenNR) + (on ? " lies on" : " is off") + " panel " +
                            std::to_string(shown));
            }
            if (!on && !element->IsParked()) Fail(3, after + ": " + element->ClassName() + " is not parked");
        }
        if (!walkLoops) return;
        page.UpdateTransparentElements();
        page.SortByZOrder();
        if (window.CapturePrintPage().isNull()) Fail(3, after + ": no page picture");
    }

    // Elements per panel.
    std::map<int, int> Counts() {
        std::map<int, int> counts;
        for (const auto& cell : Root().Elements) ++counts[cell->Element->FrontplattenNR];
        return counts;
    }

    // ---- the projects walked

    // A new project with every kind of element on each of the panels, made transparent, beside
    // an opaque LED and an opaque shape on each; the first panel shown.
    void MakeProjectOfEveryKind(int panels) {
        TFrontplatte& window = Window();
        for (int i = 1; i < panels; ++i) window.NewPanel();
        window.TabControl1->setCurrentIndex(0);
        if (Counts().size() != 0 || window.TabControl1->count() != panels) Fail(2, "panels not made");
        // Kinds are class names, which the registry finds whatever their letter case.
        std::set<std::string> kinds;
        const auto newKind = [&kinds](std::string name) {
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return kinds.insert(name).second;
        };
        // One component of each class that brings an element of a kind not yet seen, and a second
        // LED, whose element stays opaque.
        TPlatine source;
        for (const TClassInfo* cls : ClassRegistry().Classes()) {
            if (!cls->CanCreate() || !cls->InheritsFrom(TIOBauteil::ClassInfo())) continue;
            std::unique_ptr<TBauteil> object = CreateComponentByName(cls->Name());
            auto* component = dynamic_cast<TIOBauteil*>(object.get());
            if (component == nullptr || component->ElementClassName.empty() || !newKind(component->ElementClassName)) {
                continue;
            }
            object->MoveBy(40 + int(kinds.size() % 10) * 60 - object->X, 40 + int(kinds.size() / 10) * 60 - object->Y);
            source.AppendObject(std::move(object));
        }
        std::unique_ptr<TBauteil> opaqueLed = CreateComponentByName("TBTLed");
        opaqueLed->MoveBy(40 - opaqueLed->X, 700 - opaqueLed->Y);
        source.AppendObject(std::move(opaqueLed));
        // The other kinds of element a page holds on its own (its decorations, and an opaque shape).
        std::vector<std::string> alone;
        for (const TClassInfo* cls : ClassRegistry().Classes()) {
            if (cls->CanCreate() && cls->InheritsFrom(TFP_Element::ClassInfo()) && cls != &TFP_Element::ClassInfo() &&
                cls != &TDesign::ClassInfo() && newKind(cls->Name())) {
                alone.push_back(cls->Name());
            }
        }
        std::fprintf(stderr, "element kinds: %zu\n", kinds.size());
        const QByteArray block = test::WriteBlockToMemory(source);
        for (int panel = 0; panel < panels; ++panel) {
            const std::size_t before = Root().Elements.size();
            test::ReadBlockFromMemory(Board(), block);
            TFP_Element* opaqueLed = Root().Elements.back()->Element;
            if (dynamic_cast<TPLED*>(opaqueLed) == nullptr) Fail(2, "the second LED's element is not the last");
            for (const std::string& kind : alone) Root().AddElement(kind);
            TFP_Element* opaqueShape = Root().AddElement("TFlaeche");
            for (std::size_t i = before; i < Root().Elements.size(); ++i) {
                TFP_Element* element = Root().Elements[i]->Element;
                element->SetFrontplattenNR(panel);
                element->SetBisteTransparent(element != opaqueShape && element != opaqueLed);
                element->PublishOnWeb = true;
            }
        }
        Board().SelectAll(false);
        Root().ShowPanel(0);
        if (Counts().size() != std::size_t(panels)) Fail(2, "elements not on every panel");
    }

    // The example opened, its elements spread over the panels (every one after the first onto the
    // next panel in turn), the first panel shown.
    void OpenExample(const std::string& file, int panels) {
        if (!form->Projects().OpenProject(file).Ok) Fail(2, "cannot open " + file);
        TFrontplatte& window = Window();
        TDesign& root = Root();
        for (int i = 1; i < panels; ++i) window.NewPanel();
        window.TabControl1->setCurrentIndex(0);
        for (std::size_t i = 1; i < root.Elements.size(); ++i) {
            root.Elements[i]->Element->SetFrontplattenNR(int(i) % panels);
        }
        for (const auto& cell : root.Elements) cell->Element->PublishOnWeb = true;
        root.ShowPanel(0);
    }

    // ---- the roads

    void Walk(Road road, const std::string& what, QTemporaryDir& files) {
        TFrontplatte& window = Window();
        QTabBar& tabs = *window.TabControl1;
        const int panels = tabs.count();
        const std::map<int, int> counts = Counts();
        Activate(window);
        CheckPlaces(what + ", before", false);
        switch (road) {
            case Road::TabClick: {
                for (int tab = panels - 1; tab >= 0; --tab) {
                    ClickTab(tab);
                    if (tabs.currentIndex() != tab) Fail(4, what + ": the tab click did not show its panel");
                    CheckPlaces(what + ", tab " + std::to_string(tab));
                }
                break;
            }
            case Road::NewPanelFromPageMenu: {
                PickFromMenus({QStringLiteral("Neue Frontplatte hinzufügen")});
                ClickAt(Root(), EmptySpot(), Qt::RightButton);
                if (!SpinUntil([&] { return tabs.count() == panels + 1; }, kLong)) Fail(4, what + ": no new panel");
                if (tabs.currentIndex() != panels) Fail(4, what + ": the new panel is not shown");
                break;
            }
            case Road::NewPanelByKey:
            case Road::NewPanelFromMainMenu: {
                Activate(*form);
                if (road == Road::NewPanelByKey) {
                    // A click into the board, at a spot free of components, then the key.
                    QWidget* board = form->BoardView().viewport();
                    ClickAt(*board, QPoint(board->width() - 8, board->height() - 8));
                    Type(*form, Qt::Key_O, Qt::ControlModifier);
                } else {
                    QAction* add = form->Action(QStringLiteral("NeueFrontplatteerzeugen1"));
                    QMenu* menu = nullptr;
                    for (QAction* top : form->menuBar()->actions()) {
                        if (top->menu() != nullptr && top->menu()->actions().contains(add)) menu = top->menu();
                    }
                    if (menu == nullptr) Fail(4, what + ": no menu holds the command");
                    PickFromMenus({add->text()});
                    ClickAt(*form->menuBar(), form->menuBar()->actionGeometry(menu->menuAction()).center());
                }
                if (!SpinUntil([&] { return tabs.count() == panels + 1; }, kLong)) Fail(4, what + ": no new panel");
                if (tabs.currentIndex() != panels) Fail(4, what + ": the new panel is not shown");
                break;
            }
            case Road::MoveToNewPanel: {
                TFP_Element* element = ElementInSight();
                if (element == nullptr) {
                    // (An example without an element shown on its first panel has nothing to move.)
                    const auto& cells = Root().Elements;
                    if (std::none_of(cells.begin(), cells.end(), [&](const auto& cell) {
                            return Root().LiesOnPage(cell->Element) && !cell->Element->isHidden();
                        })) {
                        break;
                    }
                    Fail(2, what + ": no element in sight");
                }
                const QPoint middle = element->rect().center();
                PickFromMenus({QStringLiteral("Auf andere Frontplatte setzen..."), QStringLiteral("Neue Frontplatte hinzufügen")});
                ClickAt(*element, middle, Qt::RightButton);
                if (!SpinUntil([&] { return tabs.count() == panels + 1; }, kLong)) Fail(4, what + ": no new panel");
                if (element->FrontplattenNR != panels) Fail(4, what + ": the element did not move");
                if (tabs.currentIndex() != panels) Fail(4, what + ": the new panel is not shown");
                break;
            }
            case Road::DeletePanel: {
                // An empty panel added and shown, then deleted from its tab's menu: the one before
                // it comes back.
                window.NewPanel();
                CheckPlaces(what + ", empty panel shown");
                PickFromMenus({QStringLiteral("Frontplatte löschen")});
                ClickTab(panels, Qt::RightButton);
                if (!SpinUntil([&] { return tabs.count() == panels; }, kLong)) Fail(4, what + ": the panel stayed");
                if (tabs.currentIndex() != panels - 1) Fail(4, what + ": not the panel before shown");
                break;
            }
            case Road::RunAndStop: {
                Activate(*form);
                Type(*form, Qt::Key_F9);
                if (!SpinUntil([&] { return form->Run().Running(); }, kLong)) Fail(4, what + ": no run");
                CheckPlaces(what + ", running");
                Activate(*form);
                Type(*form, Qt::Key_Escape);
                if (!SpinUntil([&] { return !form->Run().Running(); }, kLong)) Fail(4, what + ": the run goes on");
                break;
            }
            case Road::Save:
            case Road::OpenSavedWithOtherShown: {
                // The last panel shown while the project is saved.
                ClickTab(panels - 1);
                if (tabs.currentIndex() != panels - 1) Fail(4, what + ": the tab click did not show its panel");
                fileName = files.filePath(QStringLiteral("Projekt mit Frontplatten.prj"));
                Activate(*form);
                Type(*form, Qt::Key_S, Qt::ControlModifier);
                if (!SpinUntil([&] { return QFileInfo::exists(fileName) && form->Projects().ProjectFileName() == PathFromQ(fileName); }, kLong)) {
                    Fail(4, what + ": not saved");
                }
                CheckPlaces(what + ", saved");
                if (road == Road::Save) {
                    form->Projects().NewProject();
                    if (!form->Projects().OpenProject(PathFromQ(fileName)).Ok) Fail(4, what + ": the saved file does not open");
                } else {
                    // A new project (Ctrl+N's work), then the saved one opened as the user opens
                    // it: Ctrl+L and its dialog.
                    form->Projects().NewProject();
                    Activate(*form);
                    Type(*form, Qt::Key_L, Qt::ControlModifier);
                    if (!SpinUntil([&] { return form->Projects().ProjectFileName() == PathFromQ(fileName); }, kLong)) {
                        Fail(4, what + ": not opened");
                    }
                }
                if (Counts() != counts) Fail(4, what + ": the elements did not come back on their panels");
                break;
            }
            case Road::PrintPreview: {
                Activate(*form);
                Type(*form, Qt::Key_F9);
                if (!SpinUntil([&] { return form->Run().Running(); }, kLong)) Fail(4, what + ": no run");
                ClickTab(panels - 1);
                Activate(window);
                const int before = previews;
                Type(window, Qt::Key_F5);
                if (!SpinUntil([&] { return previews > before; }, kLong)) Fail(4, what + ": no preview");
                CheckPlaces(what + ", previewed");
                Activate(*form);
                Type(*form, Qt::Key_Escape);
                if (!SpinUntil([&] { return !form->Run().Running(); }, kLong)) Fail(4, what + ": the run goes on");
                // One F5, one preview (the key passes the tab row, which the window watches itself).
                if (previews != before + 1) Fail(4, what + ": " + std::to_string(previews - before) + " previews");
                break;
            }
            case Road::WebPictures: {
                // The companion asks for the page of each panel, the shown one last: the program
                // writes the pictures of its elements.
                QTcpServer companion;
                if (!companion.listen(QHostAddress::LocalHost, 0)) Fail(2, "no companion port");
                const QString data = files.filePath(QStringLiteral("data/"));
                QDir().mkpath(data + QStringLiteral("TempFiles"));
                WebLinkSettings().DataFolder = PathFromQ(data);
                WebLinkSettings().Port = companion.serverPort();
                window.LaunchCompanion = [](const std::string&, const std::vector<std::string>&) { return true; };
                window.CompanionRunning = [] { return true; };
                window.SetWebMode(2);
                if (!SpinUntil([&] { return companion.hasPendingConnections(); }, kLong)) Fail(4, what + ": no link");
                test::TLinePeer peer(companion.nextPendingConnection());
                peer.Send({"Name?", PathFromQ(data)});
                if (peer.Lines(2).size() != 2) Fail(4, what + ": no name");
                peer.Send({"3"});
                if (!SpinUntil([] { return FrontPanelState().WebClientNo == 3; }, kLong)) Fail(4, what + ": not named");
                for (int panel = panels - 1; panel >= 0; --panel) {
                    peer.Send({"FPL=" + std::to_string(panel), ""});
                    if (peer.Page().empty()) Fail(4, what + ": no page of panel " + std::to_string(panel));
                    peer.Send({"OK"});
                }
                if (QDir(data + QStringLiteral("TempFiles")).entryList(QDir::Files).isEmpty()) {
                    Fail(4, what + ": no pictures");
                }
                window.SetWebMode(0);
                break;
            }
        }
        CheckPlaces(what + ", after");
    }

    // The child's whole course for one road: ends the process with 0 when all went as it must.
    [[noreturn]] void WalkOwnProject(Road road, const std::string& what, int panels) {
        ::alarm(240);
        AnswerModals();
        Start();
        if (HasFatalFailure()) Fail(2, "not started");
        QTemporaryDir files;
        MakeProjectOfEveryKind(panels);
        Walk(road, what, files);
        std::_Exit(HasFailure() ? 5 : 0);
    }

    [[noreturn]] void WalkExamples(Road road, const std::string& what) {
        ::alarm(480);
        AnswerModals();
        Start();
        if (HasFatalFailure()) Fail(2, "not started");
        QString error;
        const std::string folder = Folder(program) + "Beispiele";
        if (!WriteExampleProjects(folder, &error)) Fail(2, error.toStdString());
        for (const std::string& name : ExampleProjectNames()) {
            QTemporaryDir files;
            OpenExample(folder + "/" + name, 2);
            Walk(road, what + ", " + name, files);
            form->Projects().NewProject();
        }
        std::_Exit(HasFailure() ? 5 : 0);
    }
};

TEST_F(PanelsNotShown, EveryRoadKeepsThePanelsNotShownOffThePageWithEveryElementKind) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int panels : {2, 3}) {
        for (const auto& r : kRoads) {
            const std::string what = std::string(r.what) + ", " + std::to_string(panels) + " panels";
            SCOPED_TRACE(what);
            EXPECT_EXIT(WalkOwnProject(r.road, what, panels), ::testing::ExitedWithCode(0), "");
        }
    }
}

TEST_F(PanelsNotShown, EveryRoadKeepsThePanelsNotShownOffThePageInEveryExample) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& r : kRoads) {
        SCOPED_TRACE(r.what);
        EXPECT_EXIT(WalkExamples(r.road, r.what), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace nemrix
