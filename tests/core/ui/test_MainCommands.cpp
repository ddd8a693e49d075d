// The main window's commands: enabling over board states, the window's keys, the mode buttons, the
// front-panel menu and the hardware overview against a test double of its dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <string>

#include "core/board/BT_Textlabel.h"
#include "core/board/BoardTestSupport.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/run/Netze.h"
#include "core/files/ProjectFile.h"
#include "core/run/RunControl.h"
#include "core/run/RunServices.h"
#include "core/board/Schaltung.h"
#include "core/ui/BoardView.h"
#include "core/ui/HardwareOverview.h"
#include "core/ui/info_dlg.h"
#include "uikit/ui/KitSimpleLabel.h"
#include "common/WindowKeys.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "platform/ShellOpen.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

using test::SpinUntil;
using namespace test;

// A component whose type name spans two lines.
class TTwoLineGate : public TGrundBT {
    NEMRIX_CLASS(TTwoLineGate, TGrundBT)

public:
    TTwoLineGate() {
        TypeTag = "TL";
        SetInputCount(1);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Zwei\rZeilen"; }
};

// A hardware component as the hardware overview sees it: one setting, and whether it runs.
class TFakeHardware : public TGrundBT {
    NEMRIX_CLASS(TFakeHardware, TGrundBT)

public:
    TFakeHardware() {
        TypeTag = "HW";
        SetInputCount(1);
        SetOutputCount(1);
    }
    void SimStart() override {
        TGrundBT::SimStart();
        running = true;
        ++starts;
    }
    void SimStop() override {
        TGrundBT::SimStop();
        running = false;
    }
    std::string setting = "none";
    bool running = false;
    int starts = 0;
};

// A left click as the user makes it: the pointer moved there, pressed and released.
void UserClick(QWidget* target, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    QCoreApplication::processEvents();
}

class MainCommands : public MainFormTest {
protected:
    void Start() {
        MainFormTest::Start();
        RegisterClass<TTwoLineGate>();
        RegisterClass<TFakeHardware>();
    }

    bool Enabled(const char* name) { return form->Action(QLatin1String(name))->isEnabled(); }
    bool Visible(const char* name) { return form->Action(QLatin1String(name))->isVisible(); }
    bool ToolEnabled(const char* name) { return form->findChild<QWidget*>(QLatin1String(name))->isEnabled(); }
    TKitSpeedButton* Button(const char* name) { return form->findChild<TKitSpeedButton*>(QLatin1String(name)); }
    void EmptyClipboard() {
        QBuffer* clip = Board().ClipboardStream;
        clip->buffer().clear();
        clip->seek(0);
    }
};

TEST_F(MainCommands, EnablingFollowsTheBoardState) {
    Start();
    TPaletteHardwareHooks hardwareHooks;
    hardwareHooks.IsHardware = [](const TBauteil& c) { return dynamic_cast<const TFakeHardware*>(&c) != nullptr; };
    SetPaletteHardwareHooks(hardwareHooks);

    struct Row {
        const char* state;
        std::function<void(TPlatine&)> make;
        // Cut, paste, select all, zoom to objects (tool), flip, edit macro, help visible,
        // manufacturer information visible.
        bool cut, paste, selectAll, zoomObjects, flip, editMacro, help, info;
    };
    const Row rows[] = {
        {"empty", [](TPlatine&) {}, false, false, false, false, false, false, false, false},
        {"objects", [](TPlatine& b) { PlaceComponent<TBoardTestGate>(b, 400, 400); },
         false, false, true, true, false, false, false, false},
        {"selection of two",
         [](TPlatine& b) {
             b.SelectObject(PlaceComponent<TBoardTestGate>(b, 400, 400), true);
             b.SelectObject(PlaceComponent<TBoardTestGate>(b, 1400, 400), true);
         },
         true, false, true, true, false, false, false, false},
        {"one component",
         [](TPlatine& b) { b.SelectObject(PlaceComponent<TTwoLineGate>(b, 400, 400), true); },
         true, false, true, true, true, false, true, false},
        {"one macro", [](TPlatine& b) { b.SelectObject(PlaceMacro(b, "M", {"a", "b"}), true); },
         true, false, true, true, true, true, true, false},
        {"one hardware component",
         [](TPlatine& b) { b.SelectObject(PlaceComponent<TFakeHardware>(b, 400, 400), true); },
         true, false, true, true, true, false, true, true},
        {"clipboard filled",
         [](TPlatine& b) {
             TBauteil* gate = PlaceComponent<TBoardTestGate>(b, 400, 400);
             b.SelectObject(gate, true);
             b.CopySelection();
             b.SelectAll(false);
         },
         false, true, true, true, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        form->Projects().NewProject();
        EmptyClipboard();
        row.make(Board());
        form->UpdateEditTools();
        for (const char* name : {"Ausschneiden1", "Kopieren1", "Duplizieren1", "Lschen1", "Nachvornesetzen1",
                                 "Ausschneiden2", "Kopieren", "Lschen2", "NachVorn", "NachHinten"}) {
            EXPECT_EQ(Enabled(name), row.cut) << name;
        }
        for (const char* name : {"ToolButton6", "ToolButton7", "ToolButton9", "ToolButton12", "tb_ZoomMarked"}) {
            EXPECT_EQ(ToolEnabled(name), row.cut) << name;
        }
        EXPECT_EQ(Enabled("Einfgen1"), row.paste);
        EXPECT_EQ(Enabled("Einfgen"), row.paste);
        EXPECT_EQ(ToolEnabled("ToolButton8"), row.paste);
        EXPECT_EQ(Enabled("Allesauswhlen1"), row.selectAll);
        EXPECT_EQ(Enabled("Aufrumen1"), row.selectAll);
        EXPECT_EQ(ToolEnabled("tb_ZoomObjects"), row.zoomObjects);
        EXPECT_EQ(Enabled("Tauschen"), row.flip);
        EXPECT_EQ(Enabled("Bearbeiten2"), row.editMacro);
        EXPECT_EQ(Visible("Hilfe2"), row.help);
        EXPECT_EQ(Visible("HerstellerDatenblattVertrieb1"), row.info);
    }

    // The help item names the single component, each line break a blank.
    form->Projects().NewProject();
    Board().SelectObject(PlaceComponent<TTwoLineGate>(Board(), 400, 400), true);
    form->PopupComponentMenu(QPoint(10, 10), false);
    EXPECT_EQ(form->Action(QStringLiteral("Hilfe2"))->text(), QString::fromLatin1("Hilfe zu \xB4Zwei Zeilen\xB4"));
    {
        test::ScopedLanguage english(1);
        form->UpdateEditTools();
        EXPECT_EQ(form->Action(QStringLiteral("Hilfe2"))->text(), QString::fromLatin1("Help for \xB4Zwei Zeilen\xB4"));
    }
    // The program brings packaging; the hardware overview is there while its dialog is installed
    // (the program installs it).
    EXPECT_TRUE(Enabled("Compilieren"));
    EXPECT_TRUE(ToolEnabled("tb_Compile"));
    EXPECT_TRUE(Enabled("Hardware2"));
    SetHardwareOverviewDialog({});
    form->UpdateEditTools();
    EXPECT_FALSE(Enabled("Hardware2"));
    EXPECT_FALSE(ToolEnabled("tb_ConfigHW"));
    SetHardwareOverviewDialog([](const std::string&, bool) { return false; });
    form->UpdateEditTools();
    EXPECT_TRUE(Enabled("Hardware2"));
    EXPECT_TRUE(ToolEnabled("tb_ConfigHW"));
    // The forum needs a web address in the main settings file.
    EXPECT_FALSE(Enabled("InternetForum1"));
    form->MainSettings()->WriteString("OPTIONS", "FORUM", "ftp://example.org/forum");
    form->UpdateEditTools();
    EXPECT_FALSE(Enabled("InternetForum1"));
    form->MainSettings()->WriteString("OPTIONS", "FORUM", "https://example.org/forum");
    form->UpdateEditTools();
    EXPECT_TRUE(Enabled("InternetForum1"));
    form->Projects().NewProject();
}

TEST_F(MainCommands, KeysActOnTheBoardShownOnlyInTheActiveMainWindow) {
    Start();
    TPlatine& board = Board();
    TBauteil* gate = PlaceComponent<TBoardTestGate>(board, 400, 400);
    PlaceComponent<TBoardTestGate>(board, 1400, 400);
    const std::size_t objects = board.Objects.size();

    // Ctrl+A selects all.
    Key(Qt::Key_A, Qt::ControlModifier);
    Release(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(board.SelectedCount(), 2);

    // Ctrl+C held down copies once; a released key re-arms it (the repeats' releases do not).
    board.SelectAll(false);
    board.SelectObject(gate, true);
    EmptyClipboard();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(board.ClipboardFilled());
    EmptyClipboard();
    Release(Qt::Key_C, Qt::ControlModifier, true);
    Key(Qt::Key_C, Qt::ControlModifier, true);
    EXPECT_FALSE(board.ClipboardFilled());
    Release(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(board.ClipboardFilled());
    Release(Qt::Key_C, Qt::ControlModifier);

    // Del while the front-panel window is the active window deletes nothing.
    Panel()->show();
    QApplication::setActiveWindow(Panel());
    ASSERT_TRUE(SpinUntil([&] { return !form->isActiveWindow(); }));
    Key(Qt::Key_Delete, Qt::NoModifier);
    form->DeleteCommand();
    EXPECT_EQ(board.Objects.size(), objects);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }));
    Key(Qt::Key_Delete, Qt::NoModifier);
    Release(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_LT(board.Objects.size(), objects);
    EXPECT_EQ(board.IndexOf(gate), -1);

    // Ctrl+V pastes the copy, which follows the mouse; Esc ends placing; Ctrl+X cuts it again.
    const std::size_t before = board.Objects.size();
    Key(Qt::Key_V, Qt::ControlModifier);
    Release(Qt::Key_V, Qt::ControlModifier);
    EXPECT_GT(board.Objects.size(), before);
    EXPECT_EQ(board.EditMode, TPlatine::kModePlace);
    form->BoardView().Editor().FinishMove(TMouseButton::Left);
    Key(Qt::Key_X, Qt::ControlModifier);
    Release(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(board.Objects.size(), before);
    // Ctrl+D duplicates the selection.
    Key(Qt::Key_A, Qt::ControlModifier);
    Release(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ControlModifier);
    Release(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(board.Objects.size(), 2 * before);
    form->BoardView().Editor().FinishMove(TMouseButton::Left);
    form->Projects().NewProject();
}

TEST_F(MainCommands, ModeButtonsSetTheModeOfEveryOpenBoard) {
    Start();
    TMakro* macro = PlaceMacro(Board(), "Innen", {"a", "b"});
    form->OpenMacroWindow(*macro);
    ASSERT_EQ(form->OpenBoards().size(), 2u);
    struct Row {
        int tag;
        uint8_t mode;
        const char* pressed;
    };
    for (const Row& row : {Row{2, 0, "ZoomBtn"}, Row{3, 2, "LineBtn"}, Row{1, 1, "StandardBtn"}}) {
        form->SetModeButton(row.tag);
        for (TPlatine* b : form->OpenBoards()) {
            EXPECT_EQ(b->EditMode, row.mode) << row.tag;
            EXPECT_EQ(b->SavedMode, row.mode) << row.tag;
        }
        for (const char* name : {"StandardBtn", "LineBtn", "ZoomBtn"}) {
            EXPECT_EQ(Button(name)->Pressed(), std::string(name) == row.pressed) << row.tag << " " << name;
        }
    }
    // A board that changes its own mode presses the matching button on every board.
    TPlatine& shown = Board();
    shown.EditMode = TPlatine::kModeZoom;
    shown.Hooks().ModeChanged(shown);
    EXPECT_TRUE(Button("ZoomBtn")->Pressed());
    EXPECT_EQ(form->MainBoard().EditMode, TPlatine::kModeZoom);
    // Text mode presses none.
    shown.EditMode = TPlatine::kModeText;
    shown.Hooks().ModeChanged(shown);
    EXPECT_TRUE(Button("ZoomBtn")->Pressed());
    form->Projects().NewProject();
}

// The pointer over the board shows what the next click does: "Neuer Text" the text cursor until
// the label is placed, the mode buttons the cursor of their mode, on every move as well.
TEST_F(MainCommands, EveryEditingModeShowsItsCursorOverTheBoard) {
    Start();
    QWidget* port = form->BoardView().viewport();
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton button) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, QPointF(p), QPointF(port->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
        QCoreApplication::processEvents();
    };
    const auto moveOver = [&](QPoint p) { mouse(QEvent::MouseMove, p, Qt::NoButton); };
    const auto shape = [&] { return port->cursor().shape(); };
    const QPoint a(200, 150);
    const QPoint b(260, 210);

    auto* textTool = form->findChild<QToolButton*>(QStringLiteral("ToolButton15"));
    ASSERT_NE(textTool, nullptr);
    UserClick(textTool, textTool->rect().center());
    EXPECT_EQ(Board().EditMode, TPlatine::kModeText);
    EXPECT_EQ(shape(), Qt::IBeamCursor);
    for (const QPoint p : {a, b}) {
        moveOver(p);
        EXPECT_EQ(shape(), Qt::IBeamCursor);
    }
    // The click places the label (its properties are asked for); the board is back in the
    // standard mode with its cursor.
    int propertyDialogs = 0;
    handler = [&](QWidget* modal) {
        ++propertyDialogs;
        modal->close();
        return true;
    };
    mouse(QEvent::MouseButtonPress, b, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton);
    handler = nullptr;
    EXPECT_EQ(propertyDialogs, 1);
    EXPECT_EQ(ObjectsOf<TText>(Board()).size(), 1u);
    EXPECT_EQ(Board().EditMode, TPlatine::kModeEdit);
    moveOver(a);
    EXPECT_EQ(shape(), Qt::ArrowCursor);

    // The mode buttons: zoom, wiring (the crosshair stands for the cursor), standard.
    const struct {
        const char* button;
        Qt::CursorShape shape;
    } modes[] = {{"ZoomBtn", Qt::CrossCursor}, {"LineBtn", Qt::BlankCursor}, {"StandardBtn", Qt::ArrowCursor}};
    for (const auto& mode : modes) {
        TKitSpeedButton* button = Button(mode.button);
        UserClick(button, button->rect().center());
        EXPECT_EQ(shape(), mode.shape) << mode.button;
        for (const QPoint p : {b, a}) {
            moveOver(p);
            EXPECT_EQ(shape(), mode.shape) << mode.button;
        }
    }
    form->Projects().NewProject();
}

// Every mode from every mode by its button: a click on a mode button sets its mode on the board
// whether the button is pressed already or not ("Neuer Text" presses none, so the button of the
// mode before it stays pressed), and the next click on the board acts in that mode.
TEST_F(MainCommands, EveryModeButtonSetsItsModeFromEveryMode) {
    Start();
    QWidget* port = form->BoardView().viewport();
    enum class TMode { Standard, Zoom, Wire, Text };
    const struct {
        TMode mode;
        const char* button;
    } modes[] = {{TMode::Standard, "StandardBtn"}, {TMode::Zoom, "ZoomBtn"}, {TMode::Wire, "LineBtn"},
                 {TMode::Text, "ToolButton15"}};
    const auto press = [&](const char* name) {
        auto* button = form->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        UserClick(button, button->rect().center());
    };
    // A placed label asks for its properties.
    int dialogs = 0;
    handler = [&](QWidget* modal) {
        ++dialogs;
        modal->close();
        return true;
    };
    const QPoint spot(300, 200);
    for (const auto& from : modes) {
        for (const auto& to : modes) {
            SCOPED_TRACE(std::string(from.button) + ", then " + to.button);
            form->BoardView().Editor().SetZoom(1.0);
            ASSERT_NO_FATAL_FAILURE(press(from.button));
            ASSERT_NO_FATAL_FAILURE(press(to.button));
            TPlatine& board = Board();
            const double zoom = board.Zoom;
            const std::size_t labels = ObjectsOf<TText>(board).size();
            dialogs = 0;
            UserClick(port, spot);
            switch (to.mode) {
                case TMode::Standard:
                    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
                    EXPECT_EQ(board.Zoom, zoom);
                    EXPECT_FALSE(board.Dragging);
                    break;
                case TMode::Zoom:
                    EXPECT_EQ(board.EditMode, TPlatine::kModeZoom);
                    EXPECT_GT(board.Zoom, zoom);
                    break;
                case TMode::Wire: {
                    EXPECT_EQ(board.EditMode, TPlatine::kModeWire);
                    EXPECT_TRUE(board.Dragging);  // the wire is being drawn from the click
                    EXPECT_EQ(board.Zoom, zoom);
                    // A right click ends it.
                    QMouseEvent down(QEvent::MouseButtonPress, QPointF(spot), QPointF(port->mapToGlobal(spot)),
                                     Qt::RightButton, Qt::RightButton, Qt::NoModifier);
                    QApplication::sendEvent(port, &down);
                    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(spot), QPointF(port->mapToGlobal(spot)),
                                   Qt::RightButton, Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(port, &up);
                    EXPECT_FALSE(board.Dragging);
                    break;
                }
                case TMode::Text:
                    // The label is placed and the board is back in the standard mode.
                    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
                    EXPECT_EQ(board.Zoom, zoom);
                    break;
            }
            EXPECT_EQ(ObjectsOf<TText>(board).size(), labels + (to.mode == TMode::Text ? 1 : 0));
            EXPECT_EQ(dialogs, to.mode == TMode::Text ? 1 : 0);
        }
    }
    handler = nullptr;
    form->BoardView().Editor().SetZoom(1.0);
}

// "Info..." from the help menu: the about box draws its web address in the link label's own bold
// font, navy, 10 points.
TEST_F(MainCommands, TheAboutBoxShowsItsWebAddressInBold) {
    Start();
    QMenu* help = form->Action(QStringLiteral("Hilfe1"))->menu();
    ASSERT_NE(help, nullptr);
    bool seen = false;
    handler = [&](QWidget* modal) {
        auto* about = qobject_cast<TInfoDlg*>(modal);
        if (about == nullptr) return false;
        seen = true;
        const QFont font = about->WebLabel->font();
        EXPECT_TRUE(font.bold());
        EXPECT_EQ(font.pointSize(), 10);
        EXPECT_EQ(about->WebLabel->FontColor(), 0x800000);
        // Underlined while the mouse is over it, bold all the time.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(about->WebLabel->mapToGlobal(QPoint(2, 2))));
        QCoreApplication::sendEvent(about->WebLabel, &enter);
        EXPECT_TRUE(about->WebLabel->font().underline());
        EXPECT_TRUE(about->WebLabel->font().bold());
        UserClick(about->OKBtn, about->OKBtn->rect().center());
        return true;
    };
    QMenuBar* bar = form->menuBar();
    UserClick(bar, bar->actionGeometry(help->menuAction()).center());
    ASSERT_TRUE(SpinUntil([&] { return help->isVisible(); }));
    UserClick(help, help->actionGeometry(form->Action(QStringLiteral("Info"))).center());
    EXPECT_TRUE(SpinUntil([&] { return seen; }));
}

TEST_F(MainCommands, FrontPanelMenuFollowsThePanels) {
    Start();
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    form->UpdateEditTools();
    EXPECT_TRUE(Enabled("NeueFrontplatteerzeugen1"));
    EXPECT_TRUE(Enabled("Eigenschaften1"));
    EXPECT_FALSE(Enabled("Lschen3"));
    panel->hide();
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("NeueFrontplatteerzeugen1")));
    EXPECT_EQ(panel->TabControl1->count(), 2);
    EXPECT_EQ(panel->TabControl1->currentIndex(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(Enabled("Lschen3"));
    // A macro page shown: no new panels, no setup.
    TDesign* root = panel->RootPage();
    auto* page = dynamic_cast<TDesign*>(root->AddNestedPage());
    ASSERT_NE(page, nullptr);
    panel->ShowDesign(page);
    form->UpdateEditTools();
    EXPECT_FALSE(Enabled("NeueFrontplatteerzeugen1"));
    EXPECT_FALSE(Enabled("Eigenschaften1"));
    form->AddFrontPanelCommand();
    EXPECT_EQ(panel->TabControl1->count(), 2);
    panel->ShowDesign(root);
    root->DeleteNestedPage(page);
    form->Projects().NewProject();
}

TEST_F(MainCommands, ViewerAndForumOpenOnlyWhatIsSafe) {
    Start();
    // The supported-hardware viewer is looked for only in the program's library folder; missing,
    // the command says so.
    QString seen;
    handler = [&](QWidget* modal) {
        seen = ModalText(modal);
        modal->close();
        return true;
    };
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("UntersttzeHardware1")));
    EXPECT_TRUE(seen.contains(QStringLiteral("nicht installiert"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(program.path() + QStringLiteral("/lib/"))) << seen.toStdString();

    // The forum: only an http or https address from the main settings file is opened.
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener scope(opener);
    struct Row {
        const char* address;
        bool opened;
    };
    for (const Row& row : {Row{"", false}, Row{"file:///etc/passwd", false}, Row{"javascript:alert(1)", false},
                           Row{"https://forum.example.org/nemrix", true}, Row{"www.example.org", true}}) {
        opener.opened.clear();
        form->MainSettings()->WriteString("OPTIONS", "FORUM", row.address);
        ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("InternetForum1")));
        EXPECT_EQ(opener.opened.size(), row.opened ? 1u : 0u) << row.address;
    }
}

// The front-panel menu's print and copy reach the front-panel window: "Drucken" through the print
// preview onto the printer, "Kopieren" as the panel's picture on the clipboard. The program's
// decorations are known to the window's pages.
TEST_F(MainCommands, FrontPanelPrintAndCopy) {
    QTemporaryDir out;
    TPdfPrinterService printers(out.path(), {QStringLiteral("Laser")});
    SetPrinterService(&printers);
    int previews = 0;
    PreviewExecHook() = [&previews](TPreviewDlg&) {
        ++previews;
        return 6;  // "Drucken"
    };
    Start();
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    for (const char* decoration : {"TBeschriftung", "TFlaeche", "TRahmen", "TLogo", "TSkale"}) {
        EXPECT_NE(panel->RootPage()->AddElement(decoration), nullptr) << decoration;
    }
    panel->resize(400, 300);
    panel->show();
    form->UpdateEditTools();
    ASSERT_TRUE(Enabled("Drucken2"));
    ASSERT_TRUE(Enabled("Zwischenablage1"));

    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Drucken2")));
    EXPECT_EQ(previews, 1);
    // The preview's printer gives the page its shape; the job titled "FPL" printed the panel.
    EXPECT_EQ(printers.Titles.count(QStringLiteral("FPL")), 1);
    EXPECT_EQ(printers.Titles.size(), printers.Files.size());

    QApplication::clipboard()->clear();
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Zwischenablage1")));
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), panel->CapturePanel().size());

    PreviewExecHook() = nullptr;
    SetPrinterService(nullptr);
    form->Projects().NewProject();
}

class HardwareOverview : public MainCommands {
protected:
    void InstallDrivers() {
        THardwareRunHooks hooks;
        hooks.IsHardwareComponent = [](const TBauteil& o) { return dynamic_cast<const TFakeHardware*>(&o) != nullptr; };
        hooks.WriteSettings = [](TBauteil& c, TIniFile& ini, const std::string& section) {
            ini.WriteString(section, "Name", static_cast<TFakeHardware&>(c).setting);
            ini.WriteString(section, "Basisadresse", "0378");
        };
        hooks.ReadSettings = [](TBauteil& c, TIniFile& ini, const std::string& section) {
            static_cast<TFakeHardware&>(c).setting = ini.ReadString(section, "Name", "default");
        };
        SetHardwareRunHooks(hooks);
    }
};

TEST_F(HardwareOverview, TheDialogEditsEveryDriverThroughAPrivateFile) {
    Start();
    InstallDrivers();
    TFakeHardware* outer = PlaceComponent<TFakeHardware>(Board(), 400, 400);
    TMakro* macro = PlaceMacro(Board(), "M", {"a", "b"}, 1400, 400);
    TFakeHardware* inner = PlaceComponent<TFakeHardware>(*macro->InnerBoard(), 600, 600);
    outer->setting = "outer";
    inner->setting = "inner";

    struct Seen {
        std::string file;
        std::vector<std::string> sections;
        std::string outer, inner;
        bool help = false;
        bool running = false;
    } seen;
    bool confirm = true;
    SetHardwareOverviewDialog([&](const std::string& file, bool help) {
        seen.file = file;
        seen.help = help;
        seen.running = outer->running && inner->running;
        TIniFile ini(file, false);
        seen.sections = ini.ReadSections();
        seen.outer = ini.ReadString("1.HW1", "Name", "");
        seen.inner = ini.ReadString("2.HW1", "Name", "");
        ini.WriteString("1.HW1", "Name", "edited outer");
        ini.WriteString("2.HW1", "Name", "edited inner");
        ini.UpdateFile();
        return confirm;
    });

    // Cancelled: the drivers keep their settings; no file is left either way.
    confirm = false;
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Hardware2")));
    EXPECT_EQ(seen.sections, (std::vector<std::string>{"1.HW1", "2.HW1"}));
    EXPECT_EQ(seen.outer, "outer");
    EXPECT_EQ(seen.inner, "inner");
    EXPECT_TRUE(seen.help);
    EXPECT_EQ(outer->setting, "outer");
    EXPECT_FALSE(QFile::exists(FromCp1252(seen.file)));

    confirm = true;
    ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Hardware2")));
    EXPECT_EQ(outer->setting, "edited outer");
    EXPECT_EQ(inner->setting, "edited inner");
    EXPECT_FALSE(QFile::exists(FromCp1252(seen.file)));

    // During a run (the main window is locked: the front panel's hardware button opens the
    // dialog) the components go on behind the dialog, and one whose record the dialog left as it
    // was is not started again.
    Panel()->Options.HWBtn = true;
    form->StartRequest();
    ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));
    ASSERT_TRUE(outer->running && inner->running);
    const int outerStarts = outer->starts;
    const int innerStarts = inner->starts;
    seen = {};
    auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("HWBtn"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }));
    QWidget& panelWindow = *button->window();
    panelWindow.raise();
    panelWindow.activateWindow();
    QApplication::setActiveWindow(&panelWindow);
    ASSERT_TRUE(SpinUntil([&] { return panelWindow.isActiveWindow(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !seen.file.empty(); }));
    EXPECT_TRUE(seen.running);
    EXPECT_TRUE(outer->running && inner->running);
    EXPECT_EQ(outer->starts, outerStarts);
    EXPECT_EQ(inner->starts, innerStarts);
    form->StopRequest();
    Panel()->Options.HWBtn = false;
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
