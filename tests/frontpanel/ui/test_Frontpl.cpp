// The front-panel window: creation, the window block, looks and border styles, panels as tabs,
// keys, message 1147, the tool panel's auto-hide, element hints, closing and the icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <set>

#include "common/ScrollBarParts.h"
#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "common/WheelAt.h"
#include "common/WindowKeys.h"
#include "core/stream/Codepage.h"
#include "core/files/FrontplWindowBlock.h"
#include "core/model/Globals.h"
#include "core/model/ValueScope.h"
#include "core/stream/IniFile.h"
#include "core/text/formats.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/Hintbox.h"
#include "frontpanel/ui/DrawnWidget.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Sizer.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Help.h"
#include "frontpanel/ui/PickColor.h"
#include "uikit/KitColors.h"
#include "uikit/ui/KitSimplePanel.h"
#include "uikit/ui/KitSpeedButton.h"
#include "platform/FileName.h"
#include "platform/ShellOpen.h"

namespace nemrix {
namespace {

using fptest::TTenKeys;

class FrontplTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        saved_ = FrontPanelState();
        FrontPanelState().ShowMessage = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
    }
    void TearDown() override {
        window.reset();
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }
    void Create() {
        window = std::make_unique<TFrontplatte>();
        FrontPanelState().ShowMessage = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
        window->SetRootPage(&root);
        root.resize(400, 300);
    }
    // The window shown in the editing look, with the program's hook of the element hints: the
    // window shows the text at the pointer.
    void ShowForHints(QSize size) {
        window->resize(size);
        window->show();
        ASSERT_TRUE(test::SpinUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
        FrontPanelState().ShowElementHint = [this](const std::string& text) {
            window->ShowElementHint(text, window->mapFromGlobal(QCursor::pos()));
        };
    }
    // The pointer moved to a point of the window, as the user moves it.
    void PointerTo(QPoint inWindow) {
        // The pointer put where it already is does not move (a test before may have left it there).
        if (QCursor::pos() == window->mapToGlobal(inWindow)) QTest::mouseMove(window.get(), inWindow + QPoint(1, 1));
        QTest::mouseMove(window.get(), inWindow);
        ASSERT_TRUE(test::SpinUntil([&] { return QCursor::pos() == window->mapToGlobal(inWindow); }));
    }
    TTenKeys* AddOn(int panel, QPoint at = QPoint(40, 40)) {
        auto* e = static_cast<TTenKeys*>(root.AddElement("TTenKeys"));
        e->move(at);
        e->SetFrontplattenNR(panel);
        return e;
    }

    TDesign root;
    std::unique_ptr<TFrontplatte> window;
    std::vector<std::string> messages;

private:
    TFrontPanelState saved_;
};

TEST_F(FrontplTest, Creation) {
    test::ScopedLanguage german(0);
    Create();
    EXPECT_EQ(window->Title, "Frontplatte");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Frontplatte"));
    ASSERT_EQ(window->TabControl1->count(), 1);
    EXPECT_EQ(window->TabControl1->tabText(0), QStringLiteral("Frontplatte 1"));
    EXPECT_TRUE(window->TabControl1->isHidden());
    EXPECT_EQ(FrontPanelState().GridStep, 16);
    EXPECT_FALSE(FrontPanelState().GridVisible);
    EXPECT_EQ(FrontPanelState().GridColor, 0x808080);
    EXPECT_EQ(FrontPanelState().PanelColor, 14215660);
    EXPECT_EQ(FrontPanelState().HiddenPanel, window->HiddenPanel());
    EXPECT_EQ(root.ElementName, "Frontplatte");
    EXPECT_TRUE(root.CanMoveToPanel);
    EXPECT_EQ(root.TabControl, window->TabControl1);
    EXPECT_TRUE(window->Options.OpenBtn && window->Options.SaveBtn && window->Options.DlgBtn);
    EXPECT_FALSE(window->Options.HelpBtn || window->Options.AutoSave || window->Options.FullScreen);
    window.reset();

    test::ScopedLanguage english(1);
    Create();
    EXPECT_EQ(window->Title, "Front panel");
    EXPECT_EQ(window->Button("OpenBtn")->toolTip(), QStringLiteral("Load setting... F3"));
}

TEST_F(FrontplTest, GridStepHintsInTheThreeLanguages) {
    const struct {
        int language;
        const char* prefix;
        const char* unit;
    } cases[] = {
        {0, "Raster: ", " Pixel"}, {1, "Grid: ", " pixels"}, {2, "Grille: ", " pixels"}, {3, "Raster: ", " Pixel"}};
    for (const auto& c : cases) {
        test::ScopedLanguage language(c.language);
        Create();
        for (int step : {4, 8, 16, 32}) {
            const QString name = QStringLiteral("SB_R%1").arg(step);
            EXPECT_EQ(window->SpeedButton(name.toStdString())->toolTip(),
                      QString::fromLatin1(c.prefix) + QString::number(step) + QString::fromLatin1(c.unit))
                << c.language << " " << step;
        }
        window.reset();
    }
}

TEST_F(FrontplTest, WindowBlockApplied) {
    test::ScopedLanguage german(0);
    Create();
    TFrontplWindowBlock source = InitialWindowBlock();
    source.Title = "Anlage";
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        WriteFrontplWindowBlock(writer, source);
    }
    const auto read = [&buffer](uint8_t version) {
        buffer.seek(0);
        TFrontplWindowBlock block = InitialWindowBlock();
        block.DlgBtn = block.OpenBtn = block.SaveBtn = block.PrintBtn = block.CopyBtn = true;
        TReader reader(&buffer);
        ReadFrontplWindowBlock(reader, version, block);
        return block;
    };
    window->ApplyWindowBlock(read(2));
    EXPECT_EQ(window->Title, "Anlage");
    EXPECT_EQ(root.ElementName, "Anlage");
    EXPECT_EQ(window->TabControl1->count(), 1);
    EXPECT_TRUE(window->Options.Skalierbar);
    EXPECT_TRUE(window->Options.AutoSave);
    const TFrontplatte::TOptions& o = window->Options;
    EXPECT_FALSE(o.DlgBtn || o.OpenBtn || o.SaveBtn || o.HelpBtn || o.ToolTitel || o.HintBtn || o.PrintBtn ||
                 o.CopyBtn || o.HWBtn);
    EXPECT_EQ(FrontPanelState().PanelColor, 14215660);

    window->ApplyWindowBlock(read(39));
    EXPECT_EQ(window->Block.WebMode, 0);
    EXPECT_EQ(window->Block.RefreshSeconds, 5);
    window->ApplyWindowBlock(read(43));
    EXPECT_EQ(window->WindowState, 0);
    EXPECT_FALSE(window->Options.FullScreen);

    // Taken back: the tabs, the options and a title cut to 50 characters.
    window->Title = std::string(60, 'x');
    window->TabControl1->addTab(QStringLiteral("Zwei"));
    window->Options.AutoSave = true;
    TFrontplWindowBlock taken;
    window->TakeWindowBlock(taken);
    EXPECT_EQ(taken.Title, std::string(50, 'x'));
    EXPECT_EQ(taken.TabCaptions, (std::vector<std::string>{"Frontplatte 1", "Zwei"}));
    EXPECT_TRUE(taken.AutoSave);
}

TEST_F(FrontplTest, LooksAndBorderStyles) {
    using O = TFrontplatte::TOptions;
    struct Case {
        const char* name;
        bool editing, running, runtime, sizeable, tool, full;
        int style;
        bool minMax;
    };
    const Case cases[] = {
        {"editing", true, false, false, false, false, false, 2, true},
        {"editing, tool title", true, false, false, false, true, false, 5, true},
        {"running", false, true, false, false, false, false, 1, false},
        {"running, sizeable", false, true, false, true, false, false, 2, true},
        {"running, tool title", false, true, false, false, true, false, 4, false},
        {"running, sizeable tool title", false, true, false, true, true, false, 5, true},
        {"running, full screen", false, true, false, false, false, true, 0, false},
        {"runtime, full screen", false, false, true, true, false, true, 0, false},
        {"runtime, tool title", false, false, true, false, true, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        O o;
        o.Skalierbar = c.sizeable;
        o.ToolTitel = c.tool;
        o.FullScreen = c.full;
        EXPECT_EQ(TFrontplatte::ComputeBorderStyle(c.editing, c.running, c.runtime, o), (TBorderStyle{c.style, c.minMax}));
    }

    Create();
    window->Options.HintBtn = true;
    window->SetRunning(false);
    EXPECT_FALSE(window->ButtonVisible("OpenBtn"));
    EXPECT_FALSE(window->ButtonVisible("HintBtn"));
    EXPECT_TRUE(window->ButtonVisible("HWBtn"));  // every button in the editing look
    EXPECT_FALSE(window->Statusbar()->isHidden());
    window->SetRunning(true);
    EXPECT_TRUE(window->ButtonVisible("OpenBtn"));
    EXPECT_TRUE(window->ButtonVisible("SaveBtn"));
    EXPECT_TRUE(window->ButtonVisible("HintBtn"));
    EXPECT_FALSE(window->ButtonVisible("HWBtn"));
    EXPECT_FALSE(window->ButtonVisible("HelpBtn"));
    EXPECT_TRUE(window->Statusbar()->isHidden());
    EXPECT_FALSE(root.isEditing());
    window->Options.FullScreen = true;
    window->SetRunning(true);
    EXPECT_EQ(window->BorderStyle().Style, 0);
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    window->ShowDesign(&root);
    const QRect screen = window->screen()->geometry();
    EXPECT_EQ(root.size(), QSize(screen.width(), screen.height() - 2));
}

// A run's start and stop give the shown window the border of the run and of editing without
// hiding it even for a moment: a window hidden and shown again is withdrawn from the window
// manager and mapped anew, and now and then the window manager lost it on the way.
TEST_F(FrontplTest, RunStartAndStopChangeTheBorderOfTheShownWindowInPlace) {
    Create();
    window->Options.Skalierbar = false;  // a run takes the minimise and maximise buttons away
    window->SetRunning(false);
    window->show();
    ASSERT_TRUE(window->windowHandle() != nullptr);
    test::EventCounter hides(window.get(), QEvent::Hide);
    for (const bool running : {true, false, true, false}) {
        SCOPED_TRACE(running ? "started" : "stopped");
        window->SetRunning(running);
        EXPECT_EQ(hides.count, 0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->BorderStyle(), (TBorderStyle{running ? 1 : 2, !running}));
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowMinMaxButtonsHint), !running);
        // The window system has the border the window has.
        EXPECT_EQ(window->windowHandle()->flags(), window->windowFlags());
    }
}

TEST_F(FrontplTest, PanelsAsTabs) {
    test::ScopedLanguage german(0);
    Create();
    QTabBar* tabs = window->TabControl1;
    window->NewPanel();
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_FALSE(tabs->isHidden());
    window->NewPanel();
    window->NewPanel();  // four panels
    TTenKeys* on1 = AddOn(1);
    TTenKeys* on3 = AddOn(3);

    tabs->setCurrentIndex(1);
    EXPECT_FALSE(window->DeletePanel());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Frontplatte l\xF6schen|Es k\xF6nnen nur leere Frontplatten gel\xF6scht werden!");
    EXPECT_EQ(tabs->count(), 4);

    tabs->setCurrentIndex(2);  // a middle panel without elements
    EXPECT_TRUE(window->DeletePanel());
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(on1->FrontplattenNR, 1);
    EXPECT_EQ(on3->FrontplattenNR, 2);
    EXPECT_EQ(on3->parentWidget(), &root);  // the panel shown now

    root.DeleteElement(on3);
    tabs->setCurrentIndex(2);  // the last, selected
    EXPECT_TRUE(window->DeletePanel());
    EXPECT_EQ(tabs->currentIndex(), 1);

    // The menu of a right click on the tab the user clicked.
    window->resize(500, 400);
    window->show();
    ASSERT_TRUE(test::MakeActive(window.get()));
    const auto rightClickTab = [&](int tab, const std::function<void(QMenu&)>& whileOpen) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        EXPECT_EQ(tabs->currentIndex(), tab);
        EXPECT_TRUE(test::RightClickMenu(tabs, tabs->tabRect(tab).center(), whileOpen));
    };
    rightClickTab(0, [](QMenu& menu) {
        EXPECT_FALSE(menu.actions()[2]->isEnabled());  // left
        EXPECT_TRUE(menu.actions()[3]->isEnabled());   // right
    });
    bool moved = false;
    rightClickTab(1, [&](QMenu& menu) {
        EXPECT_TRUE(menu.actions()[2]->isEnabled());
        EXPECT_FALSE(menu.actions()[3]->isEnabled());
        test::ClickMenuItem(menu, menu.actions()[2]);  // "Nach links setzen"
        moved = true;
    });
    ASSERT_TRUE(moved);
    EXPECT_EQ(on1->FrontplattenNR, 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Frontplatte 2"));

    // An element numbered beyond the last tab adds tabs up to it.
    AddOn(4);
    window->CheckeFrontplattenNummern();
    EXPECT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->currentIndex(), 4);
}

// The wheel over the panels' tabs (each tab, the bar's empty part), focused or not, shows no
// other panel: a panel is chosen by a click on its tab.
TEST_F(FrontplTest, TheWheelOverTheTabsShowsNoOtherPanel) {
    Create();
    QTabBar* tabs = window->TabControl1;
    window->NewPanel();
    window->NewPanel();  // three panels
    window->resize(500, 400);
    window->show();
    ASSERT_TRUE(test::MakeActive(window.get()));
    for (const int shown : {1, 0, 2}) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(shown).center());
        ASSERT_EQ(tabs->currentIndex(), shown);
        std::vector<QPoint> places;
        for (int t = 0; t < tabs->count(); ++t) places.push_back(tabs->tabRect(t).center());
        const QRect last = tabs->tabRect(tabs->count() - 1);
        if (tabs->width() > last.right() + 20) places.emplace_back(last.right() + 10, last.center().y());
        for (const bool focused : {false, true}) {
            if (focused) tabs->setFocus(Qt::TabFocusReason);
            for (const QPoint& at : places) {
                for (const int delta : {120, -120, -120}) {
                    SCOPED_TRACE(testing::Message() << shown << " " << focused << " " << at.x() << " " << delta);
                    ASSERT_TRUE(test::WheelAt(tabs, at, delta));
                    EXPECT_EQ(tabs->currentIndex(), shown);
                }
            }
        }
    }
}

TEST_F(FrontplTest, Keys) {
    Create();
    window->resize(500, 400);
    window->show();
    ASSERT_TRUE(test::MakeActive(window.get()));
    const auto type = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        test::TypeInto(window.get(), key, modifiers);
    };
    int stops = 0, starts = 0;
    window->OnStopRequest = [&stops] { ++stops; };
    window->OnStartRequest = [&starts] { ++starts; };
    type(Qt::Key_Escape);
    type(Qt::Key_F9);
    window->SetRunning(true);
    type(Qt::Key_Escape);
    type(Qt::Key_F9);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(starts, 2);

    // Running: hidden buttons do nothing, F8 toggles the hint button, keys reach the hotkeys.
    int hardware = 0;
    window->OnHardwareRequest = [&hardware] { ++hardware; };
    type(Qt::Key_F6);  // HWBtn hidden
    EXPECT_EQ(hardware, 0);
    window->Options.HWBtn = true;
    window->SetRunning(true);
    type(Qt::Key_F6);
    EXPECT_EQ(hardware, 1);
    const bool pressed = window->Button("HintBtn")->isChecked();
    type(Qt::Key_F8);
    EXPECT_NE(window->Button("HintBtn")->isChecked(), pressed);
    TTenKeys* e = AddOn(0);
    e->Hotkeys[0]->Key = 'A';
    e->Hotkeys[0]->Action = 1;
    int received = 0;
    THotkeyReceiver receiver = [&received](uint16_t key, uint8_t, bool down) {
        if (key == 'A' && down) ++received;
    };
    HotkeyReceivers().push_back(&receiver);
    test::KeyEventInto(window.get(), true, Qt::Key_A);
    test::KeyEventInto(window.get(), true, Qt::Key_A, Qt::NoModifier, true);  // held: the keyboard repeats it
    test::KeyEventInto(window.get(), false, Qt::Key_A);
    HotkeyReceivers().clear();
    EXPECT_EQ(e->Fired, 1);
    EXPECT_EQ(received, 2);

    // Stopped: arrows nudge the selection by the grid step, with Ctrl by one pixel.
    window->SetRunning(false);
    root.SelectElement(root.IndexOfElement(e));
    FrontPanelState().GridStep = 16;
    type(Qt::Key_Right);
    EXPECT_EQ(e->mapTo(&root, QPoint(0, 0)), QPoint(56, 40));
    type(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(e->mapTo(&root, QPoint(0, 0)), QPoint(56, 41));
    EXPECT_EQ(FrontPanelState().GridStep, 16);
}

TEST_F(FrontplTest, Message1147) {
    Create();
    window->NewPanel();
    std::vector<int> printed;
    window->PrintPanel = [&printed](int tab) { printed.push_back(tab); };
    window->FPActivate(4098);
    EXPECT_EQ(window->TabControl1->currentIndex(), 1);
    EXPECT_EQ(printed, std::vector<int>{1});
    window->FPActivate(1);
    EXPECT_EQ(window->TabControl1->currentIndex(), 0);
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(FrontplTest, ToolPanelAutoHide) {
    Create();
    window->resize(500, 400);
    QPoint pointer(-1000, -1000);
    window->PointerPosition = [&pointer] { return pointer; };
    QWidget* tools = window->findChild<QWidget*>(QStringLiteral("NewToolPanel"));
    ASSERT_NE(tools, nullptr);
    const auto enter = [tools] {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(tools, &event);
    };
    const QPoint over = tools->mapToGlobal(QPoint(10, 1));

    window->Options.ToolbarMode = 2;
    window->SetRunning(true);
    window->ToolPanelTick();
    EXPECT_EQ(window->ToolPanelHeight(), 2);
    pointer = over;
    enter();
    window->ToolPanelTick();
    EXPECT_EQ(window->ToolPanelHeight(), 2);

    window->Options.ToolbarMode = 1;
    enter();
    EXPECT_EQ(window->ToolPanelHeight(), 25);
    window->ToolPanelTick();
    EXPECT_EQ(window->ToolPanelHeight(), 25);
    pointer = QPoint(-1000, -1000);
    window->ToolPanelTick();
    EXPECT_EQ(window->ToolPanelHeight(), 2);

    window->Options.ToolbarMode = 0;
    window->ToolPanelTick();
    EXPECT_EQ(window->ToolPanelHeight(), 25);
}

void ClickAt(QWidget* w, QPoint at = QPoint(5, 5)) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

TEST_F(FrontplTest, ToolStripAndStatusBarAreKitControls) {
    KitLoadClassicColors();
    Create();
    window->resize(500, 400);
    window->show();
    // The tool strip: children 2 pixels inside, only the etched bottom edge drawn.
    TKitSimplePanel* strip = window->ToolPanel();
    ASSERT_EQ(strip, window->findChild<QWidget*>(QStringLiteral("NewToolPanel")));
    EXPECT_EQ(strip->Bevel()->Mode(), TKitBevelMode::bmEdge);
    EXPECT_EQ(strip->contentsRect(), QRect(2, 2, strip->width() - 4, 21));
    QImage edge(strip->size(), QImage::Format_RGB32);
    strip->render(&edge, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(edge.pixel(200, 23), KitColorToRgb(clBtnShadow));
    EXPECT_EQ(edge.pixel(200, 24), KitColorToRgb(clBtnHighlight));
    EXPECT_EQ(edge.pixel(200, 0), KitColorToRgb(clBtnFace));

    // The grid step buttons are one group; the snap and grid buttons toggle.
    ClickAt(window->SpeedButton("SB_R8"));
    EXPECT_EQ(FrontPanelState().GridStep, 8);
    EXPECT_TRUE(window->SpeedButton("SB_R8")->Pressed());
    EXPECT_FALSE(window->SpeedButton("SB_R16")->Pressed());
    ClickAt(window->SpeedButton("SB_R8"));  // latched: nothing
    EXPECT_TRUE(window->SpeedButton("SB_R8")->Pressed());
    ClickAt(window->SpeedButton("SB_Raster"));
    EXPECT_FALSE(window->SpeedButton("SB_Raster")->Pressed());
    EXPECT_EQ(FrontPanelState().GridStep, 1);
    EXPECT_FALSE(window->SpeedButton("SB_R32")->isEnabled());
    EXPECT_FALSE(window->SpeedButton("SB_ZeichneRaster")->isEnabled());
    ClickAt(window->SpeedButton("SB_Raster"));
    EXPECT_EQ(FrontPanelState().GridStep, 8);
    ClickAt(window->SpeedButton("SB_ZeichneRaster"));
    EXPECT_TRUE(FrontPanelState().GridVisible);
    ClickAt(window->SpeedButton("SB_ZeichneRaster"));
    EXPECT_FALSE(FrontPanelState().GridVisible);

    // The grid colour button picks the colour and shows it.
    QTemporaryDir program;
    const std::string savedProgram = ProgramFolder;
    ProgramFolder = PathFromQ(program.path()) + "/";
    SetColorDialogRunner([](TColorValue& colour, TCustomColors&, QWidget*) {
        colour = 0x00FF00;
        return true;
    });
    TKitSpeedButton* colour = window->SpeedButton("GridColorBtn");
    EXPECT_EQ(colour->Color(), 0x808080);
    ClickAt(colour);
    SetColorDialogRunner(nullptr);
    ProgramFolder = savedProgram;
    EXPECT_EQ(FrontPanelState().GridColor, 0x00FF00);
    EXPECT_EQ(colour->Color(), 0x00FF00);
    EXPECT_EQ(colour->ButtonStyle(), TKitUserButtonStyle::ubsFlat);
    QImage face(colour->size(), QImage::Format_RGB32);
    colour->render(&face);
    EXPECT_EQ(face.pixel(face.width() / 2, face.height() / 2), qRgb(0, 255, 0));
}

// Narrower than its one row of editing tools (beside the palette of a main window on a small
// screen: 1366 x 768 at scale 2 leaves about 425 pixels there), the window puts the tools' groups
// in two rows: it may be that narrow, every tool lies whole inside it and the status bar is as
// high as its rows. Wide again: one row.
TEST_F(FrontplTest, TheEditingToolsGoOnInASecondRowInANarrowWindow) {
    Create();
    const QList<TKitSpeedButton*> tools = window->Statusbar()->findChildren<TKitSpeedButton*>();
    ASSERT_EQ(tools.size(), 17);
    const auto rows = [&] {
        std::set<int> tops;
        for (const TKitSpeedButton* b : tools) {
            const QRect r(b->mapTo(window.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(window->rect().contains(r)) << b->objectName().toStdString();
            EXPECT_TRUE(window->Statusbar()->rect().contains(QRect(b->mapTo(window->Statusbar(), QPoint(0, 0)), b->size())))
                << b->objectName().toStdString();
            tops.insert(r.top());
        }
        return tops.size();
    };
    const auto resize = [&](int width) {
        window->resize(width, 400);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(window->width(), width);
    };
    window->show();
    resize(700);
    EXPECT_EQ(rows(), 1u);
    EXPECT_EQ(window->StatusbarHeight(), 24);
    EXPECT_LE(window->minimumSizeHint().width(), 400);
    resize(400);
    EXPECT_EQ(rows(), 2u);
    EXPECT_EQ(window->StatusbarHeight(), 48);
    // The grid, nudge and alignment groups stay whole: the row breaks between two groups.
    EXPECT_EQ(window->SpeedButton("SB_Left")->y(), window->SpeedButton("SB_Right")->y());
    EXPECT_EQ(window->SpeedButton("ar_Links_Btn")->y(), window->SpeedButton("ar_Unten_Btn")->y());
    resize(700);
    EXPECT_EQ(rows(), 1u);
    EXPECT_EQ(window->StatusbarHeight(), 24);
}

// Applying the same look again leaves the window's frame as it is: a new frame takes the window
// off the screen and maps it anew, which a window manager may take for a new window to focus, or,
// two following each other closely, leave unmapped. A look that needs another frame gets it, and
// the window stays shown throughout.
TEST_F(FrontplTest, TheSameLookAppliedAgainKeepsTheFrame) {
    Create();
    window->show();
    QApplication::processEvents();
    test::EventCounter hides(window.get(), QEvent::Hide);
    window->SetRunning(false);
    window->SetRunning(false);
    window->ResetForNewProject();
    EXPECT_EQ(hides.count, 0);
    window->Options.Skalierbar = false;
    window->SetRunning(true);  // a fixed frame while running, given to the shown window in place
    EXPECT_TRUE(window->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_TRUE(window->isVisible());
    window->SetRunning(true);
    window->SetRunning(false);
    EXPECT_FALSE(window->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_EQ(hides.count, 0);
    EXPECT_TRUE(window->isVisible());
}

// The place of a scroll bar that moves it towards its end (forward) or its start: a page (in its
// trough), or a line (its arrow button).
QPoint ScrollPoint(const QScrollBar& bar, bool forward, bool page) {
    return test::ScrollBarPart(bar, page ? (forward ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage)
                                         : (forward ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine))
        .center();
}

// A click of the left button at the point of the widget, delivered as Qt delivers it.
void Click(QWidget* widget, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// A panel window smaller than its page scrolls: the user reaches every element of the panel
// shown through the scroll bars (clicks into their troughs) and selects it with a click; an
// element of another panel takes no room, and a window larger than the page shows no bars.
TEST_F(FrontplTest, APanelSmallerThanItsPageScrollsToEveryElement) {
    Create();
    window->resize(360, 260);
    window->show();
    ASSERT_TRUE(test::SpinUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
    const QPoint places[] = {{20, 20}, {620, 30}, {30, 540}, {760, 640}, {300, 300}};
    std::vector<TTenKeys*> shown;
    for (const QPoint at : places) shown.push_back(AddOn(0, at));
    // A second panel with an element far out; the first is shown.
    window->NewPanel();
    AddOn(1, QPoint(3000, 3000));
    window->TabControl1->setCurrentIndex(0);
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    ASSERT_NE(scroll, nullptr);
    QWidget* viewport = scroll->viewport();
    QApplication::processEvents();
    ASSERT_LT(viewport->width(), 600);
    ASSERT_LT(viewport->height(), 500);
    const auto inView = [&](const QWidget& e) {
        return viewport->rect().contains(QRect(e.mapTo(viewport, QPoint(0, 0)), e.size()));
    };
    for (TTenKeys* e : shown) {
        SCOPED_TRACE(std::to_string(e->x()) + "," + std::to_string(e->y()));
        // Clicks into the troughs towards the element until it is partly in view, then on the
        // arrows until it is whole.
        for (int click = 0; click < 100 && !inView(*e); ++click) {
            const QRect r(e->mapTo(viewport, QPoint(0, 0)), e->size());
            QScrollBar* bar = nullptr;
            bool forward = true, page = true;
            if (r.right() >= viewport->width() || r.left() < 0) {
                bar = scroll->horizontalScrollBar();
                forward = r.right() >= viewport->width();
                page = r.right() < 0 || r.left() >= viewport->width();
            } else {
                bar = scroll->verticalScrollBar();
                forward = r.bottom() >= viewport->height();
                page = r.bottom() < 0 || r.top() >= viewport->height();
            }
            ASSERT_TRUE(bar->isVisible()) << (bar->orientation() == Qt::Horizontal ? "no horizontal" : "no vertical")
                                          << " scroll bar";
            Click(bar, ScrollPoint(*bar, forward, page));
            QApplication::processEvents();
        }
        ASSERT_TRUE(inView(*e));
        // A click on it, where the pointer is: the page (its elements let the editing clicks
        // through) selects it.
        const QPoint centre = e->mapTo(window.get(), e->rect().center());
        QWidget* target = window->childAt(centre);
        while (target != nullptr && !target->isEnabled()) target = target->parentWidget();
        ASSERT_EQ(target, &root);
        Click(target, target->mapFrom(window.get(), centre));
        ASSERT_EQ(root.Selection.size(), 1u);
        EXPECT_EQ(root.Selection[0]->Element(), e);
    }
    // The scroll range ends with the furthest element of the panel shown.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    root.Deselect(-1);
    QApplication::processEvents();
    EXPECT_EQ(root.width(), shown[3]->geometry().right() + 1);
    EXPECT_EQ(root.height(), shown[3]->geometry().bottom() + 1);
    // Room for the whole page: no scroll bars, the page fills the window.
    window->resize(1200, 1000);
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(root.size(), viewport->size());
}

// The hint of the element under the resting pointer in the editing look stands above the pointer,
// its right edge at least 10 pixels inside the window; over an empty spot it goes.
TEST_F(FrontplTest, ElementHintPlacement) {
    Create();
    ShowForHints(QSize(300, 200));
    TTenKeys* e = AddOn(0, QPoint(200, 60));
    e->Hint = "Ein recht langer";
    e->ElementName = "Hinweistext";
    const QPoint on = e->mapTo(window.get(), e->rect().center());
    ASSERT_EQ(test::DrawnWidgetAt(*window, on), e);
    PointerTo(on);
    THintBox* box = window->HintBox();
    ASSERT_FALSE(box->isHidden());
    EXPECT_EQ(box->HintText(), "Ein recht langer Hinweistext");
    EXPECT_EQ(box->x(), 300 - box->width() - 10);
    EXPECT_EQ(box->y() + box->height(), on.y() - 5);
    PointerTo(root.mapTo(window.get(), QPoint(20, 20)));
    EXPECT_TRUE(box->isHidden());
}

// The hint asked for as the pointer moves over the page being edited: the element's hint and name
// over it, nothing over an empty spot, nothing new over an element whose text would be only the
// blank; while a frame is dragged, none, though an element lies under the pointer.
TEST_F(FrontplTest, HintRequests) {
    Create();
    ShowForHints(QSize(400, 300));
    std::vector<std::string> hints;
    FrontPanelState().ShowElementHint = [&hints](const std::string& text) { hints.push_back(text); };
    TTenKeys* e = AddOn(0, QPoint(20, 20));
    e->resize(40, 40);
    e->Hint = "Pumpe";
    e->ElementName = "PT1";
    TTenKeys* quiet = AddOn(0, QPoint(100, 20));
    quiet->resize(40, 40);
    quiet->Hint.clear();
    quiet->ElementName.clear();
    QWindow* handle = window->windowHandle();
    const auto at = [&](QPoint onPage) { return root.mapTo(window.get(), onPage); };
    QTest::mouseMove(handle, at({30, 30}));
    QTest::mouseMove(handle, at({200, 200}));
    QTest::mouseMove(handle, at({110, 30}));  // only a blank: nothing
    EXPECT_EQ(hints, (std::vector<std::string>{"Pumpe PT1", ""}));
    // While a frame moves the hint is hidden.
    QTest::mouseMove(handle, at({30, 30}));
    ASSERT_EQ(hints.back(), "Pumpe PT1");
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at({30, 30}));
    ASSERT_EQ(root.Selection.size(), 1u);
    QTest::mouseMove(handle, at({31, 30}));
    QTest::mouseMove(handle, at({50, 50}));
    ASSERT_TRUE(root.Selection[0]->Moving);
    EXPECT_EQ(hints.back(), "");
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at({50, 50}));
}

// An element's hint goes when a dialog (its properties) or a menu opens over the panel.
TEST_F(FrontplTest, TheHintGoesWhenADialogOrAMenuOpens) {
    Create();
    ShowForHints(QSize(300, 200));
    TTenKeys* e = AddOn(0, QPoint(40, 40));
    e->Hint = "Hinweis";
    const QPoint on = e->mapTo(window.get(), e->rect().center());
    const QPoint off = root.mapTo(window.get(), QPoint(5, 5));
    THintBox* box = window->HintBox();
    PointerTo(on);
    ASSERT_FALSE(box->isHidden());
    {
        QDialog dialog(window.get());
        dialog.show();
        EXPECT_TRUE(box->isHidden());
    }
    PointerTo(off);
    PointerTo(on);
    ASSERT_FALSE(box->isHidden());
    QMenu menu(window.get());
    menu.addAction(QStringLiteral("Eigenschaften"));
    menu.popup(window->mapToGlobal(QPoint(100, 100)));
    EXPECT_TRUE(box->isHidden());
    menu.close();
}

// During a run the element under the resting pointer shows its hint as a tool tip, while hints are
// on: the option, the hint button and F8 switch them.
TEST_F(FrontplTest, DuringARunTheElementUnderThePointerShowsItsHintWhileHintsAreOn) {
    Create();
    TTenKeys* pump = AddOn(0, QPoint(40, 40));
    pump->Hint = "Pumpe";
    TTenKeys* silent = AddOn(0, QPoint(120, 40));
    window->Options.HintBtn = true;  // the hint button is offered during the run
    window->resize(400, 300);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    window->SetRunning(true);
    // The pointer rests on the element: the tool tip's question goes to the widget under it.
    const auto restOn = [&](TFP_Element* element) {
        // No tip left from before (a hidden tip fades out only after a while).
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("qtooltip_label")) w->hide();
        }
        const QPoint global = element->mapToGlobal(element->rect().center());
        QTest::mouseMove(window.get(), window->mapFromGlobal(global));
        QWidget* under = window->childAt(window->mapFromGlobal(global));
        EXPECT_NE(under, nullptr);
        if (under == nullptr) return QString();
        QHelpEvent help(QEvent::ToolTip, under->mapFromGlobal(global), global);
        QApplication::sendEvent(under, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(restOn(pump), QStringLiteral("Pumpe"));
    EXPECT_EQ(restOn(silent), QString());
    // The hint button released: nothing shows; F8 switches hints on again.
    QTest::mouseClick(window->Button("HintBtn"), Qt::LeftButton);
    EXPECT_EQ(restOn(pump), QString());
    test::TypeInto(window.get(), Qt::Key_F8);
    EXPECT_EQ(restOn(pump), QStringLiteral("Pumpe"));
    // The project's option off ("Hinweistexte anzeigen"): nothing shows.
    TFrontplWindowBlock block = InitialWindowBlock();
    window->TakeWindowBlock(block);
    block.ShowHint = false;
    window->ApplyWindowBlock(block);
    EXPECT_EQ(restOn(pump), QString());
    block.ShowHint = true;
    window->ApplyWindowBlock(block);
    EXPECT_EQ(restOn(pump), QStringLiteral("Pumpe"));
    window->SetRunning(false);
    QToolTip::hideText();
}

TEST_F(FrontplTest, IdleCheckHidesTheHintOutsideTheWindow) {
    Create();
    ShowForHints(QSize(300, 200));
    TTenKeys* e = AddOn(0, QPoint(40, 40));
    e->Hint = "Hinweis";
    PointerTo(e->mapTo(window.get(), e->rect().center()));
    THintBox* box = window->HintBox();
    ASSERT_FALSE(box->isHidden());
    window->HideHintOutside(window->mapToGlobal(QPoint(150, 120)));
    EXPECT_FALSE(box->isHidden());
    window->HideHintOutside(window->mapToGlobal(QPoint(-40, 120)));
    EXPECT_TRUE(box->isHidden());
}

TEST_F(FrontplTest, GridOfTheMainSettingsFileInAndOut) {
    Create();
    struct Case {
        int grid;
        bool visible;
        int colour;
        bool snap;
        int step;
    };
    for (const Case& c : {Case{8, true, 0x123456, true, 8}, Case{32, false, 12632256, true, 32},
                          Case{5, true, 0x00FF00, false, 1}, Case{16, false, 0, true, 16}}) {
        SCOPED_TRACE(c.grid);
        TMainSettings in;
        in.FPGrid = c.grid;
        in.FPGridVisible = c.visible;
        in.FPGridColor = c.colour;
        window->ApplyMainSettings(in);
        EXPECT_EQ(window->SpeedButton("SB_Raster")->Pressed(), c.snap);
        if (c.snap) {
            EXPECT_TRUE(window->SpeedButton("SB_R" + std::to_string(c.grid))->Pressed());
        }
        EXPECT_EQ(FrontPanelState().GridStep, c.step);
        EXPECT_EQ(FrontPanelState().GridVisible, c.visible);
        EXPECT_EQ(window->SpeedButton("SB_ZeichneRaster")->Pressed(), c.visible);
        EXPECT_EQ(window->SpeedButton("GridColorBtn")->Color(), c.colour);
        window->setGeometry(20, 30, 640, 480);
        TMainSettings out;
        window->TakeMainSettings(out);
        EXPECT_EQ(out.FPGrid, c.step);
        EXPECT_EQ(out.FPGridVisible, c.visible);
        EXPECT_EQ(out.FPGridColor, c.colour);
        EXPECT_FALSE(out.FPMax);
        EXPECT_EQ(out.FP.W, 640);
        EXPECT_EQ(out.FP.H, 480);
    }
}

TEST_F(FrontplTest, HelpOpensTheProgramsHelpWhenStopped) {
    class TRecordingHelp : public platform::HelpService {
    public:
        void ShowContext(const QString&, int context) override { contexts.push_back(context); }
        std::vector<int> contexts;
    } help;
    platform::ScopedHelpService scope(help);
    Create();
    window->show();
    ASSERT_TRUE(test::MakeActive(window.get()));
    test::TypeInto(window.get(), Qt::Key_F1);  // F1 in the editing look
    // The help button shows in the editing look.
    ASSERT_TRUE(window->ButtonVisible("HelpBtn"));
    QTest::mouseClick(window->Button("HelpBtn"), Qt::LeftButton);
    EXPECT_EQ(help.contexts, (std::vector<int>{5000, 5000}));
    // Running with the button switched off: F1 does nothing, and there is no button to click.
    window->Options.HelpBtn = false;
    window->SetRunning(true);
    ASSERT_TRUE(test::MakeActive(window.get()));
    test::TypeInto(window.get(), Qt::Key_F1);
    EXPECT_FALSE(window->ButtonVisible("HelpBtn"));
    EXPECT_EQ(help.contexts.size(), 2u);
    window->SetRunning(false);
}

TEST_F(FrontplTest, ClosingAndIcon) {
    Create();
    int closes = 0, stops = 0;
    window->OnCloseRequest = [&closes] { ++closes; };
    window->OnStopRequest = [&stops] { ++stops; };
    window->RuntimeMode = true;
    {
        QCloseEvent event;
        QApplication::sendEvent(window.get(), &event);
        EXPECT_FALSE(event.isAccepted());
    }
    EXPECT_EQ(closes, 1);
    window->RuntimeMode = false;
    window->SetRunning(true);
    {
        QCloseEvent event;
        QApplication::sendEvent(window.get(), &event);
        EXPECT_FALSE(event.isAccepted());
    }
    EXPECT_EQ(stops, 1);
    window->SetRunning(false);
    {
        QCloseEvent event;
        QApplication::sendEvent(window.get(), &event);
        EXPECT_TRUE(event.isAccepted());
    }

    window->SetIconFile("/nonexistent/none.ico");
    EXPECT_TRUE(window->Options.IconFile.empty());
    EXPECT_TRUE(messages.empty());
}

// The window's icon and help files named in other letters than their folders and files have here
// (as projects from elsewhere name them): each is the one file that differs only in letter case.
TEST_F(FrontplTest, IconAndHelpFileInAnyLetterCase) {
    QTemporaryDir dir;
    const std::string root = PathFromQ(dir.path()) + "/";
    const TValueScope<std::string> program(ProgramFolder, root + "prog/");
    ASSERT_TRUE(QDir().mkpath(PathToQ(root + "prog/Icons")));
    ASSERT_TRUE(QDir().mkpath(PathToQ(root + "Docs")));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(PathToQ(root + "prog/Icons/Panel.png"), "PNG"));
    {
        QFile help(PathToQ(root + "Docs/Anlage.pdf"));
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        help.write("%PDF-1.4\n");
    }
    Create();
    // Named whole, and below the program folder.
    for (const std::string& name : {root + "PROG/icons/PANEL.PNG", std::string("ICONS/panel.png")}) {
        SCOPED_TRACE(name);
        window->SetIconFile("");
        window->SetIconFile(name);
        EXPECT_EQ(window->Options.IconFile, name);
    }
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener openerGuard(opener);
    window->Options.HelpBtn = true;
    window->Options.HelpFile = root + "DOCS/anlage.PDF";
    window->SetRunning(true);
    window->HelpBtnClick();
    window->SetRunning(false);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(PathToQ(root + "Docs/Anlage.pdf")));
}

TEST_F(FrontplTest, SettingsFiles) {
    QTemporaryDir dir;
    const auto path = [&dir](const char* name) { return PathFromQ(dir.filePath(QLatin1String(name))); };
    Create();
    std::string projectFile = path("pump.prj");
    window->ProjectFileName = [&projectFile] { return projectFile; };
    std::vector<std::string> proposed;
    std::string chosen;
    // A click on a button of the tool row, as the user makes it.
    const auto click = [this](const char* name) {
        ASSERT_TRUE(window->ButtonVisible(name)) << name;
        QTest::mouseClick(window->Button(name), Qt::LeftButton);
    };
    const auto exists = [](const std::string& file) { return QFileInfo::exists(PathToQ(file)); };
    window->ChooseSettingsFile = [&](bool, const std::string& name) -> std::optional<std::string> {
        proposed.push_back(name);
        return chosen;
    };
    bool answer = false;
    std::vector<std::string> questions;
    FrontPanelState().AskYesNo = [&](const std::string& caption, const std::string&) {
        questions.push_back(caption);
        return answer;
    };
    TTenKeys* e = AddOn(0);
    e->ElementName = "PT1";
    e->Value = 2.5;

    // An unnamed project proposes "New_project.EST" in English.
    {
        test::ScopedLanguage english(1);
        projectFile.clear();
        window->SetRunning(true);
        chosen = path("a.EST");
        click("SaveBtn");
        EXPECT_TRUE(exists(chosen));
        EXPECT_EQ(proposed.back(), "New_project.EST");
    }
    test::ScopedLanguage german(0);
    projectFile = path("pump.prj");

    // Saving over a file leaves none of its old sections; "Project" holds the title.
    {
        TIniFile old(path("b.EST"), false);
        old.WriteString("Old.Section", "Value", "1");
        old.UpdateFile();
    }
    chosen = path("b.EST");
    click("SaveBtn");
    {
        TIniFile saved(path("b.EST"), false);
        EXPECT_FALSE(saved.SectionExists("Old.Section"));
        EXPECT_EQ(saved.ReadString("Tessoran", "Project", ""), "PUMP");
        EXPECT_EQ(saved.ReadString("MainModul.Frontplatte.PT1", "Value", ""), "2.5");
    }

    // Loading: the value comes back; a file without "Project" loads nothing.
    e->Value = 0;
    EXPECT_TRUE(window->LoadSettingsFile(path("b.EST")));
    EXPECT_EQ(e->Value, 2.5);
    {
        TIniFile bad(path("c.EST"), false);
        bad.WriteString("MainModul.Frontplatte.PT1", "Value", "9");
        bad.UpdateFile();
    }
    e->Value = 1;
    EXPECT_FALSE(window->LoadSettingsFile(path("c.EST")));
    EXPECT_EQ(e->Value, 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Diese Datei enth\xE4lt keine g\xFCltigen Einstellungen!"), std::string::npos);

    // Saved under another window title: the warning; No loads nothing, Yes loads what matches.
    window->Title = "Anlage";
    root.ElementName = "Anlage";
    e->Value = 0;
    answer = false;
    EXPECT_FALSE(window->LoadSettingsFile(path("b.EST")));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(e->Value, 0);
    answer = true;
    messages.clear();
    EXPECT_TRUE(window->LoadSettingsFile(path("b.EST")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 8), "Hinweis|");
    window->Title = "Frontplatte";
    root.ElementName = "Frontplatte";

    // The set-list flag leaves position and size alone; a maximised window writes no bounds. (A
    // running panel takes a size of the user's only while "Grösse einstellbar" is on.)
    window->Options.Skalierbar = true;
    window->SetRunning(true);
    window->setGeometry(50, 60, 500, 400);
    {
        TIniFile keys(path("d.EST"), false);
        keys.WriteString("Tessoran", "Project", "PUMP");
        keys.WriteInteger("Tessoran", "Left", 5);
        keys.WriteInteger("Tessoran", "Width", 300);
        keys.UpdateFile();
    }
    ASSERT_TRUE(window->LoadSettingsFile(path("d.EST"), true));
    EXPECT_EQ(window->geometry(), QRect(50, 60, 500, 400));
    ASSERT_TRUE(window->LoadSettingsFile(path("d.EST")));
    EXPECT_EQ(window->SavedBounds, QRect(5, 60, 300, 400));  // missing keys keep the window's place
    EXPECT_EQ(window->Options.ToolbarMode, 1);
    EXPECT_EQ(FrontPanelState().PanelColor, 14215660);
    window->setWindowState(Qt::WindowMaximized);
    window->SaveWindowKeys(projectFile);
    {
        TIniFile keys(TFrontplatte::DefaultSettingsFileName(projectFile), false);
        EXPECT_EQ(keys.ReadInteger("Tessoran", "Window state", 0), 2);
        EXPECT_FALSE(keys.ValueExists("Tessoran", "Left"));
    }

    EXPECT_EQ(TFrontplatte::DefaultSettingsFileName("/data/pump.prj"), "/data/PUMP_Default.set");
    EXPECT_EQ(TFrontplatte::DefaultSettingsFileName(""), ProgramFolder + "UNSAVED_Default.set");

    // The default settings file: values saved at a stop come back at the next start.
    e->Value = 7;
    window->SaveDefaultSettings(projectFile);
    e->Value = 0;
    window->LoadDefaultSettings(projectFile);
    EXPECT_EQ(e->Value, 7);

    // A file opened is proposed again; a new project forgets it and goes back to the editing look.
    window->Options.OpenBtn = window->Options.SaveBtn = true;
    window->SetRunning(true);
    chosen = path("b.EST");
    click("OpenBtn");
    ASSERT_EQ(e->Value, 2.5);  // loaded
    proposed.clear();
    click("SaveBtn");
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(proposed.back(), path("b.EST"));
    window->ResetForNewProject();
    EXPECT_FALSE(window->Running());
    EXPECT_TRUE(window->EditingLook());
    window->SetRunning(true);
    proposed.clear();
    click("SaveBtn");
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(proposed.back(), "PUMP.EST");
}

}  // namespace
}  // namespace nemrix
