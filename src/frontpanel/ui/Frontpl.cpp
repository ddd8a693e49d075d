#include "frontpanel/ui/Frontpl.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPainter>
#include <QPrinter>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/files/FileErrors.h"
#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/stream/IniFile.h"
#include "core/files/ProjectFile.h"
#include "core/files/SettingsPlace.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/Hintbox.h"
#include "frontpanel/ui/ElementPictures.h"
#include "core/ui/PrinterService.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/SmallScreenLayouts.h"
#include "core/ui/ToolGlyphs.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Sizer.h"
#include "frontpanel/ui/Frontpl_Web.h"
#include "frontpanel/ui/PickColor.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitScrollBarLook.h"
#include "uikit/ui/KitSimplePanel.h"
#include "uikit/ui/KitSpeedButton.h"
#include "uikit/ui/KitTextKeys.h"
#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitFileDialog.h"
#include "platform/FileName.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

constexpr int kToolPanelHeight = 25;
constexpr int kProgramHelpContext = 5000;
constexpr int kStatusbarHeight = 24;  // a row of the editing tools
constexpr int kStatusRowGap = 2;      // between two rows of them
constexpr int kClosedHeight = 2;
constexpr int kPrintMargin = 8;  // room kept beyond the farthest element on a printed page

QString Q(const std::string& text) { return FromCp1252(text); }

// The drop-down box whose open list the widget lies in (the list is a window of its own while it
// is open); none when it lies in no such list.
QComboBox* DropDownBoxOfList(const QWidget* w) {
    const QWidget* list = w != nullptr ? w->window() : nullptr;
    if (list == nullptr || list->windowType() != Qt::Popup) return nullptr;
    auto* box = qobject_cast<QComboBox*>(list->parentWidget());
    return box != nullptr && box->view() != nullptr && box->view()->window() == list ? box : nullptr;
}

// The open list of the box highlights the box's entry (a hotkey typed into the list chose another
// one), so that the list's Return keeps it.
void ListFollowsEntry(QComboBox& box) {
    QAbstractItemView* view = box.view();
    const QModelIndex entry = box.model()->index(box.currentIndex(), box.modelColumn(), box.rootModelIndex());
    if (!entry.isValid()) {
        view->clearSelection();
        return;
    }
    view->setCurrentIndex(entry);
    view->scrollTo(entry, QAbstractItemView::EnsureVisible);
}

// Whether the key is a hotkey (bound to an action) of the element the box is part of: typed into
// the box's open list, such a key is the hotkey's alone, whether it chose another entry or not.
bool IsHotkeyOfBox(const QComboBox& box, uint16_t vkey, uint8_t shift, bool press) {
    if (vkey == 0) return false;
    for (const QWidget* w = box.parentWidget(); w != nullptr; w = w->parentWidget()) {
        const auto* element = dynamic_cast<const TFP_Element*>(w);
        if (element == nullptr) continue;
        return std::any_of(element->Hotkeys.begin(), element->Hotkeys.end(), [&](const auto& hotkey) {
            return hotkey->Key == vkey && hotkey->Action != 0 && (!press || hotkey->ShiftState == shift);
        });
    }
    return false;
}

std::string Config(const char* what) { return Translate("Konfiguration") + ": " + Translate(what); }

}  // namespace

// =============================================================================== creation

TFrontplatte::TFrontplatte(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Frontplatte"));
    CreateWidgets();
    TFrontPanelState& state = FrontPanelState();
    state.HiddenPanel = hiddenPanel_;
    state.GridStep = 16;
    state.GridVisible = false;
    state.GridColor = 0x808080;
    ShowGridColor();
    state.PanelColor = kDefaultPanelColor;
    Title = DefaultFrontPanelTitle();
    TranslateCaptions();
    setWindowTitle(Q(Title));
    TabControl1->addTab(Q(DefaultPanelCaption(0)));
    resize(640, 480);
    SavedBounds = geometry();
    placedBounds_ = geometry();
    SetRunning(false);
    qApp->installEventFilter(this);
    // The tool panel's auto-hide looks at the pointer once a second.
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, this, [this] { ToolPanelTick(); });
    timer->start();
    PrintPanel = [this](int) { PrintRequest(); };
    state.LoadSetFile = [this](const std::string& fileName) { return LoadSettingsFile(fileName, true); };
    state.PictureSettings = [this] { return PictureSettings(); };
    state.KeepChangedSettings = [this](TIniFile& before) { KeepChangedSettings(before); };
    OnRunError = [](const QString& text) {
        HandleApplicationException(std::make_exception_ptr(EFileError(text)));
    };
}

TFrontplatte::~TFrontplatte() {
    qApp->removeEventFilter(this);
    // No request is served once the window is gone.
    StopWebPublishing();
    // The pages belong to the project: they leave the window before it goes.
    if (shown_ != nullptr) {
        scrollBox_->takeWidget();
        if (!shown_->ReturnToHolder()) shown_->setParent(nullptr);
    }
    if (FrontPanelState().HiddenPanel == hiddenPanel_) FrontPanelState().HiddenPanel = nullptr;
    FrontPanelState().LoadSetFile = nullptr;
    FrontPanelState().PictureSettings = nullptr;
    FrontPanelState().KeepChangedSettings = nullptr;
    // Elements parked here belong to their pages.
    for (QObject* child : hiddenPanel_->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) w->setParent(nullptr);
    }
}

void TFrontplatte::CreateWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The tool strip: an etched edge at the bottom; it opens and closes by its height.
    toolPanel_ = new TKitSimplePanel(this);
    toolPanel_->setObjectName(QStringLiteral("NewToolPanel"));
    toolPanel_->SetCtlXP(false);
    toolPanel_->resize(415, kToolPanelHeight);
    toolPanel_->Bevel()->SetMode(TKitBevelMode::bmEdge);
    toolPanel_->Bevel()->SetBorderSides(fsBottom);
    toolPanel_->setFixedHeight(kToolPanelHeight);
    auto* tools = new QHBoxLayout(toolPanel_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    TabControl1 = new QTabBar(toolPanel_);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    tools->addWidget(TabControl1, 1);
    toolBar_ = new QWidget(toolPanel_);
    auto* bar = new QHBoxLayout(toolBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        const char* glyph;
    } toolButtons[] = {{"OpenBtn", "OPEN"},          {"SaveBtn", "SAVE"},  {"PrintBtn", "PRINT"},
                       {"CopyBtn", "COPY"},          {"InternalBtn", "FP_INTERNAL"}, {"HWBtn", "CONFIGUREHW"},
                       {"DlgBtn", "FP_DLG"},         {"HintBtn", "HINT"},  {"HelpBtn", "HELP"}};
    for (const auto& t : toolButtons) {
        const char* name = t.name;
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ToolGlyphIcon(t.glyph));
        b->setIconSize(QSize(18, 18));
        b->setFixedSize(24, 24);
        b->setAutoRaise(true);
        // A click on a tool leaves the keys where they were (a space or Return typed later must
        // not print).
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        buttons_[name] = b;
    }
    Button("HintBtn")->setCheckable(true);
    Button("HintBtn")->setChecked(true);
    // While the panels are published: the address a browser opens, as a link.
    webAddress_ = new QLabel(toolPanel_);
    webAddress_->setObjectName(QStringLiteral("WebAddress"));
    webAddress_->setTextFormat(Qt::RichText);
    webAddress_->setOpenExternalLinks(true);
    webAddress_->setContentsMargins(6, 0, 6, 0);
    webAddress_->hide();
    tools->addWidget(webAddress_);
    // The buttons keep their size at the right end, whatever the tabs leave free.
    toolBar_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    bar->setSpacing(1);
    tools->addWidget(toolBar_, 0, Qt::AlignRight);
    layout->addWidget(toolPanel_);

    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setWidgetResizable(true);
    // Bars whose thumb reads as the thumb, where the view is.
    UseKitScrollBarLook(*scrollBox_);
    layout->addWidget(scrollBox_, 1);

    statusbar_ = new QWidget(this);
    statusbar_->setObjectName(QStringLiteral("Statusbar"));
    statusbar_->setFixedHeight(kStatusbarHeight);
    // The editing tools in three groups (grid, nudge, alignment) in one row; a window narrower
    // than the row (beside the palette of a main window on a small screen) has the groups go on in
    // a second row, so that it may be as narrow as its widest group and every tool stays at hand.
    statusRows_ = new TWrapRowLayout(statusbar_);
    statusRows_->setContentsMargins(2, 1, 2, 1);
    statusRows_->setSpacing(kStatusRowGap);
    QHBoxLayout* status = nullptr;
    const auto startGroup = [this, &status] {
        auto* group = new QWidget(statusbar_);
        status = new QHBoxLayout(group);
        // The room between two groups of a row as between two buttons of a group.
        status->setContentsMargins(0, 0, std::max(0, status->spacing() - kStatusRowGap), 0);
        statusRows_->addWidget(group);
    };
    // Flat speed buttons; a group index makes a button latch (with AllowAllUp it toggles).
    const auto tool = [this, &status](const char* name, const QString& text, int width, int group, bool allUp) {
        auto* b = new TKitSpeedButton(status->parentWidget());
        b->setObjectName(QLatin1String(name));
        b->SetCaption(text);
        b->SetButtonStyle(TKitUserButtonStyle::ubsFlat);
        b->SetColor(clBtnFace);
        b->SetGroupIndex(group);
        b->SetAllowAllUp(allUp);
        b->setFixedSize(width, 22);
        status->addWidget(b);
        buttons_[name] = b;
        return b;
    };
    startGroup();
    TKitSpeedButton* raster = tool("SB_Raster", QStringLiteral("Raster"), 48, 1, true);
    raster->SetPressed(true);
    raster->OnClick = [this, raster](QObject*) { SetSnap(raster->Pressed()); };
    for (int step : {4, 8, 16, 32}) {
        TKitSpeedButton* b = tool(("SB_R" + std::to_string(step)).c_str(), QString::number(step), 23, 2, false);
        b->SetPressed(step == 16);
        b->OnClick = [this, step](QObject*) { SetGridStep(step); };
    }
    TKitSpeedButton* show = tool("SB_ZeichneRaster", QStringLiteral("V"), 23, 3, true);
    show->OnClick = [this, show](QObject*) { SetGridVisible(show->Pressed()); };
    TKitSpeedButton* colour = tool("GridColorBtn", QString(), 23, 0, false);
    colour->OnClick = [this](QObject*) {
        FrontPanelState().GridColor = PickColor(FrontPanelState().GridColor, this);
        ShowGridColor();
        if (ActivePage() != nullptr) {
            ActivePage()->update();
            ActivePage()->UpdateTransparentElements();
        }
    };
    // The nudge and alignment buttons show their glyphs, not captions.
    const auto glyphTool = [&tool](const char* name, const char* glyph) {
        TKitSpeedButton* b = tool(name, QString(), 23, 0, false);
        b->SetGlyph(ToolGlyphImage(glyph, 16));
        b->SetUseCaption(false);
        return b;
    };
    const struct {
        const char* name;
        const char* glyph;
        int tag;
    } cursors[] = {{"SB_Left", "MOVE_LEFT", 1}, {"SB_Up", "MOVE_UP", 2}, {"SB_Down", "MOVE_DOWN", 3},
                   {"SB_Right", "MOVE_RIGHT", 4}};
    startGroup();
    for (const auto& c : cursors) {
        const int tag = c.tag;
        glyphTool(c.name, c.glyph)->OnClick = [this, tag](QObject*) { CursorClick(tag); };
    }
    const struct {
        const char* name;
        const char* glyph;
        int kind;
    } aligns[] = {{"ar_Links_Btn", "ALIGN_LEFT", 0}, {"SpeedButton3", "ALIGN_HCENTER", 4},
                  {"ar_Rechts_Btn", "ALIGN_RIGHT", 1}, {"ar_Oben_Btn", "ALIGN_TOP", 2},
                  {"SpeedButton4", "ALIGN_VCENTER", 5}, {"ar_Unten_Btn", "ALIGN_BOTTOM", 3}};
    startGroup();
    for (const auto& a : aligns) {
        const int kind = a.kind;
        glyphTool(a.name, a.glyph)->OnClick = [this, kind](QObject*) { AlignClick(kind); };
    }
    layout->addWidget(statusbar_);

    hiddenPanel_ = new QWidget(this);
    hiddenPanel_->setObjectName(QStringLiteral("HiddenPanel"));
    hiddenPanel_->setGeometry(-100, -100, 10, 10);
    hiddenPanel_->setEnabled(false);
    hiddenPanel_->hide();

    hintBox_ = new THintBox(this);
    hintBox_->hide();

    // The window manager may restack the main window after it told the program (restoring it from
    // the task bar raises it after activating it): the panel is raised again a moment later,
    // unless a dialog has come up meanwhile (a menu command's, opened as its menu closed), which
    // stays in front.
    raiseAgain_ = new QTimer(this);
    raiseAgain_->setObjectName(QStringLiteral("RaiseAgain"));
    raiseAgain_->setSingleShot(true);
    raiseAgain_->setInterval(200);
    QObject::connect(raiseAgain_, &QTimer::timeout, this, [this] {
        if (isVisible() && !isMinimized() && QApplication::activeModalWidget() == nullptr) raise();
    });

    QObject::connect(TabControl1, &QTabBar::currentChanged, this, [this](int) { TabControl1Change(); });
    QObject::connect(TabControl1, &QTabBar::customContextMenuRequested, this, [this](QPoint at) {
        if (EditingLook()) TabMenu()->exec(TabControl1->mapToGlobal(at));
    });

    // The buttons of the tool bar.
    SetButtonClick("SaveBtn", [this] { SaveBtnClick(); });
    SetButtonClick("OpenBtn", [this] { OpenBtnClick(); });
    SetButtonClick("DlgBtn", [this] {
        if (ButtonVisible("DlgBtn")) SetupBtnClick();
    });
    SetButtonClick("CopyBtn", [this] { CopyBtnClick(); });
    SetButtonClick("PrintBtn", [this] { PrintBtnClick(); });
    // The button's pressed state is whether hints show, however it changes (a click, F8).
    QObject::connect(Button("HintBtn"), &QToolButton::toggled, this, [this](bool on) { Options.ShowHint = on; });
    SetButtonClick("HelpBtn", [this] { HelpBtnClick(); });
    SetButtonClick("HWBtn", [this] {
        if (OnHardwareRequest) OnHardwareRequest();
    });
    SetButtonClick("InternalBtn", [this] {
        if (OnConfigRequest) OnConfigRequest();
    });
    toolPanel_->installEventFilter(this);
    statusbar_->installEventFilter(this);
}

void TFrontplatte::SetButtonClick(const std::string& name, std::function<void()> click) {
    // What a tool opens belongs to this window, the main window's commands' dialogs too.
    QObject::connect(Button(name), &QToolButton::clicked, this, [this, click = std::move(click)] {
        const TDialogOwner owner(this);
        click();
    });
}

void TFrontplatte::TranslateCaptions() {
    const auto hint = [this](const char* name, const std::string& text) { buttons_.at(name)->setToolTip(Q(text)); };
    hint("InternalBtn", Config("Anwendung") + "...");
    hint("HWBtn", Config("Hardware") + "... F6");
    hint("DlgBtn", Config("Frontplatte") + "... F7");
    hint("OpenBtn", ByLanguage("Einstellungen laden... F3", "Load setting... F3", "Charger r\xE9glages... F3"));
    hint("SaveBtn", ByLanguage("Einstellungen speichern... F2", "Save setting... F2", "Sauvegarder r\xE9glages... F2"));
    hint("PrintBtn", ByLanguage("Frontplatte drucken... F5", "Print front panel... F5",
                                "Imprimer panneau de contr\xF4le... F5"));
    hint("CopyBtn", ByLanguage("Frontplatte in die Zwischenablage F4", "Copy front panel to clipboard F4",
                               "Copier panneau de contr\xF4le dans presse-papiers F4"));
    hint("HintBtn", ByLanguage("Hinweistexte ein/aus F8", "Hints on/off F8", "Commentaires on/off F8"));
    hint("HelpBtn", ByLanguage("Hilfedokument anzeigen... F1", "Show help document... F1",
                               "Montrer document d\xB4" "aide... F1"));
    SpeedButton("SB_Raster")->SetCaption(Q(ByLanguage("Raster", "Grid", "Grille")));
    hint("SB_Raster", ByLanguage("Fangen ein/aus", "Capture on/off", "Capture on/off"));
    for (int step : {4, 8, 16, 32}) {
        hint(("SB_R" + std::to_string(step)).c_str(),
             std::string(ByLanguage("Raster: ", "Grid: ", "Grille: ")) + std::to_string(step) +
                 ByLanguage(" Pixel", " pixels", " pixels"));
    }
    hint("SB_ZeichneRaster", ByLanguage("Raster anzeigen", "Show grid", "Montrer grille"));
    hint("SB_Left", ByLanguage("Nach links", "Move left", "D\xE9placer \xE0 gauche"));
    hint("SB_Right", ByLanguage("Nach rechts", "Move right", "D\xE9placer \xE0 droite"));
    hint("SB_Up", ByLanguage("Nach oben", "Move up", "D\xE9placer en haut"));
    hint("SB_Down", ByLanguage("Nach unten", "Move down", "D\xE9placer en bas"));
    hint("ar_Links_Btn", ByLanguage("Links ausrichten", "Adjust left", "Ajuster \xE0 gauche"));
    hint("ar_Rechts_Btn", ByLanguage("Rechts ausrichten", "Adjust right", "Ajuster \xE0 droite"));
    hint("ar_Oben_Btn", ByLanguage("Oben ausrichten", "Adjust top", "Ajuster en haut"));
    hint("ar_Unten_Btn", ByLanguage("Unten ausrichten", "Adjust bottom", "Ajuster en bas"));
    hint("SpeedButton3", ByLanguage("Zentrieren", "Adjust center", "Ajuster au centre"));
    hint("SpeedButton4", ByLanguage("Zentrieren", "Adjust center", "Ajuster au centre"));
    hint("GridColorBtn", ByLanguage("Rasterfarbe", "Grid colour", "Couleur grille"));
}

QToolButton* TFrontplatte::Button(const std::string& name) const {
    const auto it = buttons_.find(name);
    return it != buttons_.end() ? qobject_cast<QToolButton*>(it->second) : nullptr;
}

TKitSpeedButton* TFrontplatte::SpeedButton(const std::string& name) const {
    const auto it = buttons_.find(name);
    return it != buttons_.end() ? qobject_cast<TKitSpeedButton*>(it->second) : nullptr;
}

bool TFrontplatte::ButtonVisible(const std::string& name) const {
    const auto it = buttons_.find(name);
    return it != buttons_.end() && !it->second->isHidden();
}

void TFrontplatte::ShowWebAddress() {
    if (webAddress_ == nullptr) return;
    if (Block.WebMode == 0) {
        webAddress_->hide();
        webAddress_->setToolTip(QString());
        return;
    }
    const QString address = Q(CompanionBrowserAddress());
    webAddress_->setText(QStringLiteral("Web: <a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
    webAddress_->setToolTip(Q(ByLanguage("Ver\xF6" "ffentlichte Frontplatten im Browser \xF6" "ffnen",
                                         "Open the published front panels in a browser",
                                         "Ouvrir les panneaux publi\xE9s dans un navigateur")));
    webAddress_->show();
}

void TFrontplatte::ShowGridColor() { SpeedButton("GridColorBtn")->SetColor(TColor(FrontPanelState().GridColor)); }

// =============================================================================== pages

void TFrontplatte::SetRootPage(TDesign* page) {
    if (root_ == page) return;
    if (shown_ != nullptr) {
        scrollBox_->takeWidget();
        if (shown_ != root_ && !shown_->ReturnToHolder()) shown_->setParent(nullptr);
    }
    if (root_ != nullptr) {
        root_->setParent(nullptr);
        root_->TabControl = nullptr;
        root_->SettingsEvent = nullptr;
    }
    root_ = page;
    shown_ = nullptr;
    if (page == nullptr) return;
    page->CanMoveToPanel = true;
    page->TabControl = TabControl1;
    page->ElementName = Title;
    FrontPanelState().RootPageName = Title;
    ShowDesign(page);
}

void TFrontplatte::ShowDesign(TDesign* page) {
    if (page == nullptr) return;
    if (shown_ != nullptr && shown_ != page) {
        shown_->Deselect(-1);
        shown_->RenumberElements();
        shown_->SortByZOrder();
        scrollBox_->takeWidget();
        // A macro's page goes back onto the page that holds it.
        if (!shown_->ReturnToHolder()) shown_->setParent(nullptr);
    }
    shown_ = page;
    if (scrollBox_->widget() != page) {
        page->LeaveHolder();
        scrollBox_->setWidget(page);
    }
    // A page shown from the page that holds it takes the mouse itself.
    page->SetEditedOnPage(false);
    page->setEnabled(true);
    SizeShownPage();
    page->SortByZOrder();
    if (page == root_) {
        page->SettingsEvent = [this] {
            const TDialogOwner owner(this);
            SetupBtnClick();
        };
        setWindowTitle(Q(Title));
    } else {
        setWindowTitle(Q(projectfile::Upper(page->ElementName)));
        if (page->FrontplattenNR >= 0 && page->FrontplattenNR < TabControl1->count()) {
            TabControl1->setCurrentIndex(page->FrontplattenNR);
        }
    }
    ShowTabBar();
    TabControl1Change();
    if (OnPageShown) OnPageShown();
}

void TFrontplatte::SizeShownPage() {
    if (shown_ == nullptr) return;
    if (Options.FullScreen && shown_ == root_ && !EditingLook()) {
        scrollBox_->setWidgetResizable(false);
        const QRect screen = this->screen() != nullptr ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
        shown_->setGeometry(0, 0, screen.width(), screen.height() - 2);
    } else {
        scrollBox_->setWidgetResizable(true);
    }
}

void TFrontplatte::ShowTabBar() { TabControl1->setVisible(TabControl1->count() > 1 && shown_ == root_); }

void TFrontplatte::SetRunning(bool running) {
    if (!running) FrontPanelState().RepaintAfterEdit = true;
    if (running && !running_) printErrorReported_ = false;
    running_ = running;
    // The look sizes the page as showing it does: every road into a run shows the same page.
    SizeShownPage();
    ApplyWindowLook();
    if (ActivePage() != nullptr) ActivePage()->UpdateTransparentElements();
}

void TFrontplatte::SetEditMode(bool editing, TDesign* page) {
    if (page == nullptr) return;
    // The page itself stays enabled: in editing its mouse handlers arrange the elements.
    page->SetisEditing(editing);
    page->setEnabled(true);
}

TBorderStyle TFrontplatte::ComputeBorderStyle(bool editingLook, bool running, bool runtimeMode,
                                              const TOptions& options) {
    TBorderStyle b;
    b.Style = (editingLook || (running && options.Skalierbar)) ? 2 : 1;
    if (options.ToolTitel && (options.Skalierbar || editingLook)) b.Style = 5;
    if (options.ToolTitel && !options.Skalierbar && (running || runtimeMode)) b.Style = 4;
    if (options.FullScreen && (running || runtimeMode)) b.Style = 0;
    b.MinMax = (options.Skalierbar && !options.FullScreen) || editingLook;
    return b;
}

void TFrontplatte::FreeHeldSize() {
    if (!freeSize_) return;
    const TSizeLimits limits = *std::exchange(freeSize_, std::nullopt);
    // Free for the layout again, which gives the window its least size; a least or greatest size
    // set from elsewhere comes back as it was.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (layout() != nullptr) {
        layout()->invalidate();
        layout()->activate();
    }
    if (minimumSize() != limits.Min) setMinimumSize(limits.Min);
    if (maximumSize() != limits.Max) setMaximumSize(limits.Max);
}

void TFrontplatte::HoldSizeForBorder() {
    const bool fixed = border_.Style == 1 || border_.Style == 4;
    if (!fixed || windowState() != Qt::WindowNoState) {
        FreeHeldSize();
        return;
    }
    if (!freeSize_) freeSize_ = TSizeLimits{minimumSize(), maximumSize()};
    setFixedSize(size());
}

void TFrontplatte::ApplyWindowLook() {
    FreeHeldSize();
    const TBorderStyle computed = ComputeBorderStyle(EditingLook(), running_, RuntimeMode, Options);
    const auto apply = [this](const TBorderStyle& b) {
        Qt::WindowFlags flags = Qt::Window;
        if (b.Style == 0) flags |= Qt::FramelessWindowHint;
        if (b.Style == 4 || b.Style == 5) flags |= Qt::Tool;
        if (b.Style == 1 || b.Style == 4) flags |= Qt::MSWindowsFixedSizeDialogHint;
        flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (b.MinMax) flags |= Qt::WindowMinMaxButtonsHint;
        if (b.Style == 0) flags &= ~(Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
        // Only a change of what is set here gives the window a new frame: Qt adds hints of its
        // own (the system menu with the title), and every new frame takes the window off the
        // screen and maps it anew, which the window manager may take for a new window to focus
        // or, the two following each other closely, leave unmapped.
        const Qt::WindowFlags ours = Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                     Qt::MSWindowsFixedSizeDialogHint;
        if ((windowFlags() & ours) != (flags & ours)) {
            const bool shown = isVisible();
            QWindow* native = windowHandle();
            if (shown && native != nullptr && (windowFlags() & Qt::WindowType_Mask) == (flags & Qt::WindowType_Mask)) {
                // Only the border and its buttons change (every run's start and stop): the window
                // system is told in place. Hidden and shown again for it, the window was now and
                // then dropped by the window manager and stayed away while the program took it
                // for shown.
                overrideWindowFlags(flags);
                native->setFlags(flags);
            } else {
                // A new border must not move the window: its client area stays where it was.
                const QRect keep = geometry();
                setWindowFlags(flags);
                setGeometry(keep);
                if (shown) show();
            }
        }
        border_ = b;
    };
    // The editing geometry comes back when the window returns to the editing look or leaves the
    // full screen; while the editing look stays, the window stays where the user put it.
    // (The status bar shows in the editing look alone.)
    const bool backToEditing = EditingLook() && statusbar_->isHidden();
    if ((!Options.FullScreen && border_.Style == 0) || backToEditing) {
        apply(computed);
        setWindowState(Qt::WindowNoState);
        if (!Options.AutoSave && SavedBounds.isValid()) setGeometry(SavedBounds);
    }
    apply(computed);
    if (computed.Style == 0) setWindowState(Qt::WindowMaximized);
    toolBar_->show();
    const bool editing = EditingLook();
    const auto shownWhile = [this](const char* name, bool on) { buttons_.at(name)->setVisible(on); };
    shownWhile("OpenBtn", Options.OpenBtn && running_);
    shownWhile("SaveBtn", Options.SaveBtn && running_);
    shownWhile("HintBtn", Options.HintBtn && running_);
    shownWhile("DlgBtn", Options.DlgBtn || editing);
    shownWhile("HelpBtn", Options.HelpBtn || editing);
    shownWhile("HWBtn", Options.HWBtn || editing);
    shownWhile("PrintBtn", Options.PrintBtn || editing);
    shownWhile("CopyBtn", Options.CopyBtn || editing);
    shownWhile("InternalBtn", Options.InternalBtn || editing);
    statusbar_->setVisible(editing);
    SetEditMode(editing, root_);
    if (root_ != nullptr && root_ == shown_ && !scrollBox_->widgetResizable()) root_->move(root_->x(), 0);
    // A run's start and stop bring the window back onto the screen it mostly lies on.
    if (computed.Style != 0) KeepWindowOnScreen(*this);
    HoldSizeForBorder();
}

void TFrontplatte::RememberBounds() {
    SavedBounds = geometry();
    userBounds_.reset();
    if (!RuntimeMode && SavedBounds != placedBounds_) userBounds_ = SavedBounds;
}

void TFrontplatte::PlaceClearOf(const QWidget& other, const std::vector<QRect>& keepClear, bool always,
                                const std::vector<QRect>& neverCover,
                                const std::optional<std::vector<QRect>>& leastPreferClear, const QRect& board) {
    if (windowState() != Qt::WindowNoState) return;
    if (!always) {
        const QRect outer = OuterGeometry(*this);
        if (std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& k) { return k.intersects(outer); })) return;
    }
    const bool held = SizeHeld();
    FreeHeldSize();
    PlaceWindowClearOf(*this, other, keepClear, neverCover, leastPreferClear, board);
    SavedBounds = geometry();
    placedBounds_ = geometry();
    if (held) HoldSizeForBorder();
}

// =============================================================================== window block

void TFrontplatte::ApplyWindowBlock(const TFrontplWindowBlock& block, bool withBounds) {
    Block = block;
    if (withBounds) {
        FreeHeldSize();  // held again by the look applied at the end
        SavedBounds = QRect(block.Left, block.Top, std::max(0, block.Width), std::max(0, block.Height));
        setGeometry(SavedBounds);
        // Bounds stored on another screen layout come back where the user can reach the window.
        if (KeepWindowOnScreen(*this)) SavedBounds = geometry();
        placedBounds_ = geometry();
    }
    Title = block.Title;
    setWindowTitle(Q(Title));
    FrontPanelState().RootPageName = Title;
    if (root_ != nullptr) root_->ElementName = Title;
    {
        const QSignalBlocker quiet(TabControl1);
        while (TabControl1->count() > 0) TabControl1->removeTab(0);
        for (const std::string& caption : block.TabCaptions) TabControl1->addTab(Q(caption));
        if (TabControl1->count() == 0) TabControl1->addTab(Q(DefaultPanelCaption(0)));
        TabControl1->setCurrentIndex(std::clamp(block.TabIndex, 0, TabControl1->count() - 1));
    }
    Options.DlgBtn = block.DlgBtn;
    Options.OpenBtn = block.OpenBtn;
    Options.SaveBtn = block.SaveBtn;
    Options.HelpBtn = block.HelpBtn;
    Options.ToolTitel = block.ToolTitel;
    Options.Skalierbar = block.Skalierbar;
    Options.AutoSave = block.AutoSave;
    Options.HelpFile = block.HelpFile;
    Options.ShowHint = block.ShowHint;
    Options.HintBtn = block.HintBtn;
    Options.PrintBtn = block.PrintBtn;
    Options.CopyBtn = block.CopyBtn;
    Options.HWBtn = block.HWBtn;
    Options.InternalBtn = block.InternalBtn;
    Options.ToolbarMode = block.ToolbarMode;
    Options.FullScreen = block.FullScreen;
    WindowState = block.WindowState;
    Button("HintBtn")->setChecked(Options.ShowHint);
    SetIconFile(block.IconFile);
    FrontPanelState().PanelColor = block.Color;
    TabControl1Change();
    SetRunning(running_);
    if (shown_ != nullptr) ShowDesign(shown_);
    SetWebMode(block.WebMode);
}

void TFrontplatte::ResetForNewProject() {
    LastSettingsFile.clear();
    SetRunning(false);
}

void TFrontplatte::TakeWindowBlock(TFrontplWindowBlock& block) const {
    const QRect bounds = geometry();
    block.Left = bounds.x();
    block.Top = bounds.y();
    block.Width = bounds.width();
    block.Height = bounds.height();
    block.Title = Title.substr(0, kWindowTitleLength);
    block.TabCaptions.clear();
    for (int i = 0; i < TabControl1->count(); ++i) block.TabCaptions.push_back(ToCp1252(TabControl1->tabText(i)));
    block.TabIndex = TabControl1->currentIndex();
    block.DlgBtn = Options.DlgBtn;
    block.OpenBtn = Options.OpenBtn;
    block.SaveBtn = Options.SaveBtn;
    block.HelpBtn = Options.HelpBtn;
    block.ToolTitel = Options.ToolTitel;
    block.Skalierbar = Options.Skalierbar;
    block.AutoSave = Options.AutoSave;
    block.HelpFile = Options.HelpFile;
    block.ShowHint = Options.ShowHint;
    block.HintBtn = Options.HintBtn;
    block.PrintBtn = Options.PrintBtn;
    block.CopyBtn = Options.CopyBtn;
    block.IconFile = Options.IconFile;
    block.HWBtn = Options.HWBtn;
    block.Color = FrontPanelState().PanelColor;
    block.InternalBtn = Options.InternalBtn;
    block.ToolbarMode = Options.ToolbarMode;
    block.PrintOffsetX = Block.PrintOffsetX;
    block.PrintOffsetY = Block.PrintOffsetY;
    block.PreviewOffsetX = Block.PreviewOffsetX;
    block.PreviewOffsetY = Block.PreviewOffsetY;
    block.Zoom = Block.Zoom;
    block.PrintScale = Block.PrintScale;
    block.Headline = Block.Headline;
    block.BlackWhite = Block.BlackWhite;
    block.Centred = Block.Centred;
    block.Background = Block.Background;
    block.PrinterIndex = Block.PrinterIndex;
    block.Orientation = Block.Orientation;
    block.CommentLines = Block.CommentLines;
    // The companion path is written back as it was read; it is never started.
    block.CompanionPath = Block.CompanionPath;
    block.WebMode = Block.WebMode;
    block.RefreshSeconds = Block.RefreshSeconds;
    block.WindowState = (windowState() & Qt::WindowMaximized) ? 2 : (windowState() & Qt::WindowMinimized) ? 1 : 0;
    block.FullScreen = Options.FullScreen;
}

// =============================================================================== settings dialog

int TFrontplatte::SetupBtnClick() {
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = Q(Title);
    dialog.HelpContext = 5400;
    TPropScrollbox& page = dialog.Page();
    std::string title = Title;
    std::string tabCaption = TabControl1->currentIndex() >= 0 ? ToCp1252(TabControl1->tabText(TabControl1->currentIndex()))
                                                              : std::string();
    int colour = FrontPanelState().PanelColor;
    bool showHint = Options.ShowHint;
    int toolbarMode = Options.ToolbarMode;
    int webMode = Block.WebMode;
    int refresh = Block.RefreshSeconds;
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Titel"), title, static_cast<int>(kWindowTitleLength), 180);
    page.AddEditRow(Translate("Name"), tabCaption, 0, 180);
    page.AddColorRow(Translate("Farbe"), colour);
    page.AddFileRow("Icon", Options.IconFile, 0, 180, "Icons (*.ico)|*.ico", ".ICO");
    page.AddCheckRow(Translate("Letzte Einstellung merken"), Options.AutoSave);
    page.AddCheckRow(Translate("Kleine Titelzeile"), Options.ToolTitel);
    page.AddCheckRow(Translate("Hinweistexte anzeigen"), showHint);
    page.AddCaptionRow(Translate("Laufzeit-Optionen"));
    page.AddComboRow(Translate("Werkzeugleiste"), toolbarMode,
                     {Translate("Offen"), "Auto", Translate("Geschlossen")}, 180);
    page.AddCheckRow(Translate("Einstellungen laden"), Options.OpenBtn);
    page.AddCheckRow(Translate("Einstellungen speichern"), Options.SaveBtn);
    if (EditingLook()) page.AddCheckRow(Config("Frontplatte"), Options.DlgBtn);
    page.AddCheckRow(Config("Anwendung"), Options.InternalBtn);
    page.AddCheckRow(Config("Hardware"), Options.HWBtn);
    page.AddCheckRow(Translate("Hinweistexte ein-/ausschaltbar"), Options.HintBtn);
    page.AddCheckRow(Translate("Drucken"), Options.PrintBtn);
    page.AddCheckRow(Translate("Zwischenablage"), Options.CopyBtn);
    page.AddCheckRow(Translate("Hilfe"), Options.HelpBtn);
    page.AddFileRow(Translate("Datei") + " [" + Translate("Hilfe") + "]", Options.HelpFile, 0, 180,
                    ByLanguage("Hilfedateien (*.HLP;*.CHM)|*.HLP;*.CHM|Textdateien (*.TXT;*.RTF)|*.TXT;*.RTF|"
                               "Word-Dokumente (*.DOC;*.WRI)|*.DOC;*.WRI|HTML-Dokumente (*.HTM)|*.HTM|"
                               "Acrobat-Dateien (*.PDF)|*.PDF|Alle Dateien (*.*)|*.*",
                               "Help files (*.HLP;*.CHM)|*.HLP;*.CHM|Text files (*.TXT;*.RTF)|*.TXT;*.RTF|"
                               "Word documents (*.DOC;*.WRI)|*.DOC;*.WRI|HTML files (*.HTM)|*.HTM|"
                               "Acrobat files (*.PDF)|*.PDF|All files (*.*)|*.*",
                               "Fichiers d\xB4" "aide (*.HLP;*.CHM)|*.HLP;*.CHM|Fichiers texte (*.TXT;*.RTF)|*.TXT;*.RTF|"
                               "Documents Word (*.DOC;*.WRI)|*.DOC;*.WRI|Fichiers HTML (*.HTM)|*.HTM|"
                               "Fichiers Acrobat (*.PDF)|*.PDF|Tous fichiers (*.*)|*.*"),
                    "");
    page.AddCheckRow(Translate("Gr\xF6sse einstellbar"), Options.Skalierbar);
    page.AddCheckRow(Translate("Vollbild"), Options.FullScreen);
    page.AddCaptionRow("WebServer");
    page.AddComboRow(Translate("Ver\xF6" "ffentlichen"), webMode,
                     {Translate("Niemals"), Translate("Nur zur Laufzeit"), Translate("Jederzeit")}, 200);
    page.AddSpinRow("Refresh [s]", refresh, 0, 3600, 40);
    const int result = dialog.ShowModal();
    if (result != 1) return result;
    Title = title.substr(0, kWindowTitleLength);
    FrontPanelState().PanelColor = colour;
    Block.RefreshSeconds = refresh;
    Options.ToolbarMode = toolbarMode;
    if (TabControl1->currentIndex() >= 0) TabControl1->setTabText(TabControl1->currentIndex(), Q(tabCaption));
    Options.ShowHint = showHint;
    Button("HintBtn")->setChecked(showHint);
    SetIconFile(Options.IconFile);
    setWindowTitle(Q(Title));
    FrontPanelState().RootPageName = Title;
    if (root_ != nullptr) root_->ElementName = Title;
    SaveWindowKeys(ProjectFileName ? ProjectFileName() : std::string());
    SetRunning(running_);
    if (shown_ != nullptr) ShowDesign(shown_);
    if (!Options.AutoSave && !running_ && root_ != nullptr) root_->ResetToDefault();
    SetWebMode(webMode);
    if (FrontPanelState().SetModified) FrontPanelState().SetModified();
    return result;
}

// =============================================================================== panels

void TFrontplatte::TabControl1Change() {
    if (TDesign* page = ActivePage()) {
        page->Deselect(-1);
        page->SetAktiveFrontplatte(std::max(0, TabControl1->currentIndex()));
        ShowTabBar();
        page->UpdateTransparentElements();
    } else {
        ShowTabBar();
    }
}

void TFrontplatte::CheckeFrontplattenNummern() {
    if (root_ == nullptr) return;
    {
        const QSignalBlocker quiet(TabControl1);
        for (const auto& cell : root_->Elements) {
            const int32_t number = cell->Element->FrontplattenNR;
            if (number < TabControl1->count()) continue;
            while (TabControl1->count() <= number) TabControl1->addTab(Q(DefaultPanelCaption(TabControl1->count())));
            TabControl1->setCurrentIndex(TabControl1->count() - 1);
        }
    }
    TabControl1Change();
}

void TFrontplatte::DeleteAllElements() {
    if (root_ == nullptr) return;
    while (!root_->Elements.empty()) root_->DeleteElement(root_->Elements.front()->Element);
}

void TFrontplatte::NewPanel() {
    const int number = TabControl1->count();
    TabControl1->addTab(Q(DefaultPanelCaption(number)));
    if (root_ != nullptr) root_->MoveSelectedToPanel(number);
    TabControl1->setCurrentIndex(number);
    if (FrontPanelState().SetModified) FrontPanelState().SetModified();
}

bool TFrontplatte::DeletePanel() {
    const int index = TabControl1->currentIndex();
    if (root_ == nullptr || index < 0) return false;
    const bool used = std::any_of(root_->Elements.begin(), root_->Elements.end(),
                                  [index](const auto& cell) { return cell->Element->FrontplattenNR == index; });
    if (used) {
        const std::string caption =
            ByLanguage("Frontplatte l\xF6schen", "Delete front panel", "Effacer panneau de contr\xF4le");
        const std::string text = ByLanguage("Es k\xF6nnen nur leere Frontplatten gel\xF6scht werden!",
                                            "Only empty front panels can be deleted!",
                                            "Seuls les panneaux de contr\xF4le vides peuvent \xEAtre effac\xE9s !");
        if (FrontPanelState().ShowMessage) {
            FrontPanelState().ShowMessage(caption, text);
        } else {
            KitMessageBox(this, QMessageBox::Information, Q(caption), Q(text));
        }
        return false;
    }
    {
        const QSignalBlocker quiet(TabControl1);
        TabControl1->removeTab(index);
        for (const auto& cell : root_->Elements) {
            if (cell->Element->FrontplattenNR > index) cell->Element->SetFrontplattenNR(cell->Element->FrontplattenNR - 1);
        }
        TabControl1->setCurrentIndex(std::min(index, TabControl1->count() - 1));
    }
    TabControl1Change();
    if (FrontPanelState().SetModified) FrontPanelState().SetModified();
    return true;
}

void TFrontplatte::MovePanel(int direction) {
    const int index = TabControl1->currentIndex();
    const int other = index + direction;
    if (root_ == nullptr || index < 0 || other < 0 || other >= TabControl1->count()) return;
    for (const auto& cell : root_->Elements) {
        TFP_Element* e = cell->Element;
        if (e->FrontplattenNR == index) {
            e->SetFrontplattenNR(other);
        } else if (e->FrontplattenNR == other) {
            e->SetFrontplattenNR(index);
        }
    }
    const QString caption = TabControl1->tabText(index);
    TabControl1->setTabText(index, TabControl1->tabText(other));
    TabControl1->setTabText(other, caption);
    TabControl1->setCurrentIndex(other);
    TabControl1Change();
    if (FrontPanelState().SetModified) FrontPanelState().SetModified();
}

QMenu* TFrontplatte::TabMenu() {
    if (tabMenu_ == nullptr) {
        tabMenu_ = new QMenu(this);
        QObject::connect(tabMenu_->addAction(Q(Translate("Eigenschaften") + "...")), &QAction::triggered, this, [this] {
            if (root_ != nullptr && root_->SettingsEvent) root_->SettingsEvent();
        });
        tabMenu_->addSeparator();
        menuLeft_ = tabMenu_->addAction(Q(ByLanguage("Nach links setzen", "Move left", "D\xE9placer \xE0 gauche")));
        QObject::connect(menuLeft_, &QAction::triggered, this, [this] { MovePanel(-1); });
        menuRight_ = tabMenu_->addAction(Q(ByLanguage("Nach rechts setzen", "Move right", "D\xE9placer \xE0 droite")));
        QObject::connect(menuRight_, &QAction::triggered, this, [this] { MovePanel(1); });
        tabMenu_->addSeparator();
        QObject::connect(tabMenu_->addAction(Q(ByLanguage("Neue Frontplatte hinzuf\xFCgen", "Add new front panel",
                                                          "Ajouter nouveau panneau de contr\xF4le"))),
                         &QAction::triggered, this, [this] { NewPanel(); });
        tabMenu_->addSeparator();
        QObject::connect(tabMenu_->addAction(Q(ByLanguage("Frontplatte l\xF6schen", "Remove front panel",
                                                          "Enlever panneau decontr\xF4le"))),
                         &QAction::triggered, this, [this] { DeletePanel(); });
    }
    const int index = TabControl1->currentIndex();
    menuLeft_->setEnabled(index > 0);
    menuRight_->setEnabled(index >= 0 && index < TabControl1->count() - 1);
    return tabMenu_;
}

// =============================================================================== keys and messages

void TFrontplatte::FormKeyDown(uint16_t key, uint8_t shift) {
    if (key == vk::Escape && OnStopRequest) OnStopRequest();
    if (key == vk::F1 + 8 && OnStartRequest) OnStartRequest();  // F9
    if (running_) {
        const auto click = [this](const char* name) {
            QToolButton* b = Button(name);
            if (!b->isHidden()) b->click();
        };
        switch (key) {
            case vk::F1: click("HelpBtn"); break;
            case vk::F1 + 1: click("SaveBtn"); break;
            case vk::F1 + 2: click("OpenBtn"); break;
            case vk::F1 + 3: click("CopyBtn"); break;
            case vk::F1 + 4: click("PrintBtn"); break;
            case vk::F1 + 5: click("HWBtn"); break;
            case vk::F1 + 6: click("DlgBtn"); break;
            case vk::F1 + 7: Button("HintBtn")->toggle(); break;
            default: break;
        }
        if (root_ != nullptr) root_->HotkeyDown(key, shift);
        DispatchToHotkeyReceivers(key, shift, true);
        return;
    }
    if (key == vk::F1) ShowHelpContext(kProgramHelpContext);
    TFrontPanelState& state = FrontPanelState();
    const int step = state.GridStep;
    if (shift & kCtrlBit) state.GridStep = 1;
    switch (key) {
        case vk::Left: CursorClick(1); break;
        case vk::Up: CursorClick(2); break;
        case vk::Right: CursorClick(4); break;
        case vk::Down: CursorClick(3); break;
        default: break;
    }
    state.GridStep = step;
}

void TFrontplatte::FormKeyUp(uint16_t key, uint8_t shift) {
    if (!running_) return;
    if (root_ != nullptr) root_->HotkeyUp(key, shift);
    DispatchToHotkeyReceivers(key, shift, false);
}

void TFrontplatte::FPActivate(int lParam) {
    const int index = (lParam & 4095) - 1;
    if (index >= 0 && index < TabControl1->count()) TabControl1->setCurrentIndex(index);
    TabControl1Change();
    if ((lParam & 4096) != 0 && PrintPanel) PrintPanel(TabControl1->currentIndex());
}

void TFrontplatte::ShowElementHint(const std::string& text, QPoint pointer) {
    if (text.empty()) {
        hintBox_->hide();
        return;
    }
    hintBox_->ShowAt(text, pointer);
}

// =============================================================================== printing and copying

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

void StoreSettings(TFrontplWindowBlock& block, const TPreviewSettings& s) {
    block.PrinterIndex = s.PrinterIndex;
    block.Orientation = s.Orientation;
    block.Centred = s.Centred;
    block.BlackWhite = s.BlackWhite;
    block.Background = s.Background;
    block.Zoom = s.Zoom;
    block.PrintScale = ZoomToScale(s.Zoom);
    block.Headline = s.Headline;
    block.CommentLines = s.CommentLines;
    block.PreviewOffsetX = s.PreviewOffset.x();
    block.PreviewOffsetY = s.PreviewOffset.y();
}

}  // namespace

namespace {

// While a picture of the panel is taken, it shows the panel as a run shows it (ElementPictures.h):
// where the page shows its grid, the transparent elements take their backgrounds without it for
// the picture, and with it again afterwards.
class TPanelPictureScope {
public:
    explicit TPanelPictureScope(TDesign* page) : page_(page != nullptr && page->ShowsGrid() ? page : nullptr) {
        picture_.emplace();
        if (page_ != nullptr) page_->UpdateTransparentElements();
    }
    ~TPanelPictureScope() {
        picture_.reset();
        if (page_ != nullptr) page_->UpdateTransparentElements();
    }
    TPanelPictureScope(const TPanelPictureScope&) = delete;
    TPanelPictureScope& operator=(const TPanelPictureScope&) = delete;

private:
    TDesign* page_;
    std::optional<TElementPictureScope> picture_;
};

}  // namespace

QImage TFrontplatte::CapturePanel() {
    toolPanel_->setFixedHeight(kClosedHeight);
    const bool parked = !hiddenPanel_->isHidden();
    hiddenPanel_->hide();
    // The panel only: the editing status bar is no part of it.
    const bool status = statusbar_ != nullptr && !statusbar_->isHidden();
    if (status) statusbar_->hide();
    if (layout() != nullptr) layout()->activate();
    // The hint of the element under the pointer is the editor's, no part of the panel.
    const bool hint = hintBox_ != nullptr && !hintBox_->isHidden();
    if (hint) hintBox_->hide();
    // Rendered from the widgets themselves: nothing lying over the window can get in, and the
    // elements leave their focus marker and the editor's marks out.
    QImage image;
    {
        const TPanelPictureScope picture(shown_);
        image = grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    if (hint) hintBox_->show();
    if (status) statusbar_->show();
    if (parked) hiddenPanel_->show();
    if (status && layout() != nullptr) layout()->activate();
    return image;
}

void TFrontplatte::CopyBtnClick() {
    const QImage image = CapturePanel();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(image);
    if (root_ != nullptr) root_->UpdateTransparentElements();
}

QImage TFrontplatte::CapturePrintPage() {
    TDesign* page = shown_;
    if (page == nullptr) return CapturePanel();
    toolPanel_->setFixedHeight(kClosedHeight);
    // The page takes the room of the closed tool panel now, not when the layout gets to it: the
    // picture is the same whether the tool panel was open or not.
    if (layout() != nullptr) layout()->activate();
    // The page as large as its elements reach (at least as large as the window shows it), for
    // the time of the picture.
    QRect extent(QPoint(0, 0), page->size());
    for (const auto& cell : page->Elements) {
        const TFP_Element* element = cell->Element;
        // The elements the page shows (a selected one in its frame), not those of a panel not shown.
        if (!page->LiesOnPage(element) || element->isHidden()) continue;
        const QRect r(element->mapTo(page, QPoint(0, 0)), element->size());
        extent |= QRect(0, 0, r.right() + 1 + kPrintMargin, r.bottom() + 1 + kPrintMargin);
    }
    const QSize shownSize = page->size();
    // The scroll box would fit a page it sizes back to its view at once.
    const bool fitted = scrollBox_->widgetResizable();
    if (extent.size() != shownSize) {
        scrollBox_->setWidgetResizable(false);
        page->resize(extent.size());
    }
    QImage image(extent.size(), QImage::Format_RGB32);
    image.fill(page->palette().color(QPalette::Window));
    {
        const TPanelPictureScope picture(page);
        page->render(&image);
    }
    if (extent.size() != shownSize) {
        page->resize(shownSize);
        scrollBox_->setWidgetResizable(fitted);
    }
    return image;
}

void TFrontplatte::PrintBtnClick() {
    const QImage image = CapturePrintPage();
    ShowPrintPreview(image);
}

QString TFrontplatte::PrintPreviewCaption() const {
    return Q(ByLanguage("Druckvorschau", "Print preview", "Aper\xE7u avant impression")) + QStringLiteral(" - ") +
           windowTitle();
}

TFrontplatte::TPanelImagePlacement TFrontplatte::DrawPanelImage(QPainter& painter, QSize canvas, bool preview,
                                                                 const QImage& image, bool centredBox) {
    TPanelImagePlacement placed;
    const double iw = std::max(1, image.width()), ih = std::max(1, image.height());
    const double scale = static_cast<double>(Block.PrintScale);
    double f = 0;
    int x = 0, y = 0;
    if (!preview) {
        f = std::min(canvas.width() / iw, canvas.height() / ih) * scale;
        x = Block.PrintOffsetX;
        y = Block.PrintOffsetY;
        if (centredBox && f > 0) {
            // In the middle of the page, as the preview puts it in the middle of its paper (also for
            // a page that was never previewed).
            x = Round(canvas.width() / 2.0 / f - iw / 2);
            y = Round(canvas.height() / 2.0 / f - ih / 2);
        }
    } else {
        f = std::min(canvas.height() / ih, canvas.width() / iw) * scale;
        if (f <= 0) return placed;
        x = Round(Block.PreviewOffsetX / f);
        y = Round(Block.PreviewOffsetY / f);
        painter.fillRect(QRect(QPoint(0, 0), canvas), Qt::white);
        if (centredBox) {
            x = Round(canvas.width() / 2.0 / f - iw / 2);
            y = Round(canvas.height() / 2.0 / f - ih / 2);
            Block.PreviewOffsetX = Round(f * x);
            Block.PreviewOffsetY = Round(f * y);
        }
        Block.PrintOffsetX = x;
        Block.PrintOffsetY = y;
    }
    placed.F = f;
    placed.Image = QRect(Round(x * f), Round(y * f), Round(iw * f), Round(ih * f));
    painter.drawImage(placed.Image, image);

    QFont headlineFont(QStringLiteral("Arial"));
    placed.HeadlineHeight = Round(f * 20);
    headlineFont.setPixelSize(std::max(1, placed.HeadlineHeight));
    headlineFont.setBold(true);
    painter.setPen(Qt::black);
    if (!Block.Headline.empty()) {
        const QFontMetrics metrics(headlineFont, painter.device());
        const QString text = Q(Block.Headline);
        const int left = Round(iw * f / 2 - metrics.horizontalAdvance(text) / 2.0 + f * x);
        const int top = Round(f * y - 3.0 * metrics.height() / 2);
        painter.setFont(headlineFont);
        painter.drawText(QPoint(left, top + metrics.ascent()), text);
    }
    QFont commentFont(QStringLiteral("Arial"));
    placed.CommentHeight = Round(f * 12);
    commentFont.setPixelSize(std::max(1, placed.CommentHeight));
    const QFontMetrics metrics(commentFont, painter.device());
    painter.setFont(commentFont);
    for (std::size_t i = 0; i < Block.CommentLines.size(); ++i) {
        const int top = Round(f * (ih + y) + (static_cast<double>(i) + 1) * metrics.height());
        painter.drawText(QPoint(Round(x * f), top + metrics.ascent()), Q(Block.CommentLines[i]));
    }
    return placed;
}

int TFrontplatte::ShowPrintPreview(const QImage& image) {
    const TFrontplWindowBlock before = Block;
    TPreviewSettings settings = PreviewSettingsFrom(Block);
    settings.Subject = PrintPreviewCaption();
    settings.Target = PrintTarget;
    TPreviewHandlers handlers;
    handlers.Paint = [this, &image](TPreviewDlg& dialog, QPainter& painter, QSize box) {
        Block.PreviewOffsetX = dialog.Offset.x();
        Block.PreviewOffsetY = dialog.Offset.y();
        DrawPanelImage(painter, box, true, image, dialog.CB_Mitte->isChecked());
        dialog.Offset = QPoint(Block.PreviewOffsetX, Block.PreviewOffsetY);
    };
    handlers.TextChanged = [this](TPreviewDlg& dialog) {
        Block.Headline = dialog.TextDlg->Headline();
        Block.CommentLines = dialog.TextDlg->Lines();
    };
    handlers.ZoomChanged = [this](TPreviewDlg& dialog) {
        Block.Zoom = dialog.ZoomScroller->value();
        Block.PrintScale = ZoomToScale(Block.Zoom);
    };
    const int result = RunPrintPreview(this, settings, true, handlers);
    if (result == TPreviewDlg::kCancel) {
        Block = before;
        return result;
    }
    StoreSettings(Block, settings);
    PrintTarget = settings.Target;
    if (result == TPreviewDlg::kPrint) ReportPrintFailure(this, PrintPanelImage(image, true));
    return result;
}

TPrintOutcome TFrontplatte::PrintPanelImage(const QImage& image, bool offerDialog) {
    TPrintOutcome outcome;
    const std::unique_ptr<QPrinter> printer =
        PrinterForJob(PrintTarget, Block.PrinterIndex, Block.Orientation, offerDialog, this, outcome);
    if (!printer) return outcome;
    printer->setDocName(QStringLiteral("FPL"));
    QPainter painter;
    outcome = BeginPrintJob(painter, *printer);
    if (outcome != TPrintOutcome::Printed) return outcome;
    DrawPanelImage(painter, QSize(printer->width(), printer->height()), false, image, Block.Centred);
    painter.end();
    return outcome;
}

void TFrontplatte::PrintRequest() {
    const TPrintOutcome outcome = PrintPanelImage(CapturePrintPage());
    if (outcome == TPrintOutcome::Printed) return;
    if (!printErrorReported_ && OnRunError) OnRunError(FromCp1252(PrintFailureText(outcome)));
    printErrorReported_ = true;
}

// =============================================================================== tool panel and tools

int TFrontplatte::ToolPanelHeight() const { return toolPanel_->height(); }
int TFrontplatte::StatusbarHeight() const { return statusbar_->height(); }

int TFrontplatte::StatusbarOpenHeight() const {
    return std::max(kStatusbarHeight, statusRows_->heightForWidth(statusbar_->width()));
}

void TFrontplatte::ToolPanelTick() {
    const QPoint pointer = PointerPosition ? PointerPosition() : QCursor::pos();
    if (Options.ToolbarMode == 1 || Options.ToolbarMode == 2) {
        const QRect tools(toolPanel_->mapToGlobal(QPoint(0, -5)), QSize(toolPanel_->width(), toolPanel_->height() + 5));
        if (!tools.contains(pointer)) toolPanel_->setFixedHeight(kClosedHeight);
        const QRect status(statusbar_->mapToGlobal(QPoint(0, -5)), QSize(statusbar_->width(), statusbar_->height() + 5));
        statusbar_->setFixedHeight(status.contains(pointer) ? StatusbarOpenHeight() : kClosedHeight);
    } else {
        toolPanel_->setFixedHeight(kToolPanelHeight);
        if (EditingLook()) statusbar_->setFixedHeight(StatusbarOpenHeight());
    }
}

void TFrontplatte::SetGridStep(int step) {
    gridStep_ = step;
    FrontPanelState().GridStep = snap_ ? step : 1;
    if (ActivePage() != nullptr) {
        ActivePage()->update();
        ActivePage()->UpdateTransparentElements();
    }
}

void TFrontplatte::SetSnap(bool on) {
    snap_ = on;
    for (int step : {4, 8, 16, 32}) buttons_.at("SB_R" + std::to_string(step))->setEnabled(on);
    buttons_.at("SB_ZeichneRaster")->setEnabled(on);
    SetGridStep(gridStep_);
}

void TFrontplatte::SetGridVisible(bool on) {
    FrontPanelState().GridVisible = on;
    if (ActivePage() != nullptr) {
        ActivePage()->update();
        ActivePage()->UpdateTransparentElements();
    }
}

void TFrontplatte::ApplyMainSettings(const TMainSettings& settings) {
    SpeedButton("SB_ZeichneRaster")->SetPressed(settings.FPGridVisible);
    SetGridVisible(settings.FPGridVisible);
    FrontPanelState().GridColor = settings.FPGridColor;
    ShowGridColor();
    const int step = settings.FPGrid;
    const bool known = step == 4 || step == 8 || step == 16 || step == 32;
    if (known) SpeedButton("SB_R" + std::to_string(step))->SetPressed(true);
    SpeedButton("SB_Raster")->SetPressed(known);
    SetSnap(known);
    if (known) SetGridStep(step);
}

void TFrontplatte::TakeMainSettings(TMainSettings& settings) const {
    const TFrontPanelState& state = FrontPanelState();
    settings.FPGridVisible = state.GridVisible;
    settings.FPGridColor = state.GridColor;
    settings.FPGrid = state.GridStep;
    settings.FPMax = isMaximized();
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    settings.FP = TWindowBounds{g.x(), g.y(), g.width(), g.height()};
}

void TFrontplatte::HelpBtnClick() {
    if (!ButtonVisible("HelpBtn")) return;
    if (!running_) {
        ShowHelpContext(kProgramHelpContext);
        return;
    }
    if (Options.HelpFile.empty()) return;
    // A document only: a program is never started from here.
    OpenLink(PathToQ(PanelFilePath(Options.HelpFile)));
}

std::string TFrontplatte::PanelFilePath(const std::string& name) {
    if (name.empty()) return {};
    const auto isFile = [](const std::string& path) { return QFileInfo(PathToQ(path)).isFile(); };
    const std::string inProgram = PathAsItExists(ProgramFolder + FileNamePart(name));
    if (!FileNamePart(name).empty() && isFile(inProgram)) return inProgram;
    const std::string given = PathAsItExists(name);
    if (isFile(given)) return given;
    const std::string data = ResolveDataFile(LocalFilePath(name));
    return isFile(data) ? data : given;
}

void TFrontplatte::HideHintOutside(QPoint globalPointer) {
    if (hintBox_ == nullptr || hintBox_->isHidden()) return;
    if (!rect().contains(mapFromGlobal(globalPointer))) hintBox_->hide();
}

void TFrontplatte::CursorClick(int tag) {
    TDesign* page = ActivePage();
    if (page == nullptr || page->Selection.empty()) return;
    const int step = FrontPanelState().GridStep;
    switch (tag) {
        case 1: page->Nudge(-step, 0); break;
        case 2: page->Nudge(0, -step); break;
        case 3: page->Nudge(0, step); break;
        case 4: page->Nudge(step, 0); break;
        default: break;
    }
}

void TFrontplatte::AlignClick(int kind) {
    if (ActivePage() != nullptr) ActivePage()->AlignSelection(kind);
}

// =============================================================================== icon, events

void TFrontplatte::SetIconFile(const std::string& name) {
    const QString path = PathToQ(PanelFilePath(name));
    if (!name.empty() && QFileInfo(path).isFile() && QImageReader(path).canRead()) {
        setWindowIcon(QIcon(path));
        Options.IconFile = name;
        return;
    }
    setWindowIcon(QApplication::windowIcon());
    Options.IconFile.clear();
}

bool TFrontplatte::eventFilter(QObject* watched, QEvent* event) {
    // A dialog (an element's properties) or a menu that opens covers the panel: the element's
    // hint goes.
    if (event->type() == QEvent::Show && hintBox_ != nullptr && !hintBox_->isHidden()) {
        auto* shown = qobject_cast<QWidget*>(watched);
        if (shown != nullptr && shown->isWindow() &&
            (shown->windowType() == Qt::Dialog || shown->windowType() == Qt::Popup)) {
            hintBox_->hide();
        }
    }
    // The window belongs to the main window and stays above it, as an owned window does: the
    // window manager raises the main window when it maximises it at the start (after or before it
    // activates it), restores it and at every click into it, which would otherwise bury the panel.
    const QEvent::Type type = event->type();
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    const bool ownerChanged = watched == owner && (type == QEvent::WindowActivate ||
                                                   type == QEvent::WindowStateChange || type == QEvent::Resize);
    const bool clickIntoOwner = type == QEvent::MouseButtonPress && widget != nullptr && owner != nullptr &&
                                widget->window() == owner;
    // A menu of the main window: the window manager's raise on the click into the menu bar may
    // come while the menu holds the pointer; the panel is raised again when the menu closes.
    const bool ownersMenuClosed = type == QEvent::Hide && widget != nullptr && widget->windowType() == Qt::Popup &&
                                  widget->parentWidget() != nullptr && owner != nullptr &&
                                  widget->parentWidget()->window() == owner;
    if ((ownerChanged || clickIntoOwner || ownersMenuClosed) && !owner->isMinimized() && isVisible() &&
        !isMinimized() && QApplication::activeModalWidget() == nullptr) {
        raise();
        if (raiseAgain_ != nullptr) raiseAgain_->start();
    }
    if (watched == toolPanel_ && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        if (!(Options.ToolbarMode == 2 && (running_ || RuntimeMode))) toolPanel_->setFixedHeight(kToolPanelHeight);
    } else if (watched == statusbar_ && event->type() == QEvent::MouseMove) {
        statusbar_->setFixedHeight(StatusbarOpenHeight());
    } else if (watched == statusbar_ && event->type() == QEvent::Resize && statusbar_->height() != kClosedHeight &&
               statusbar_->height() != StatusbarOpenHeight()) {
        // Made narrower or wider: open, the bar is as high as its rows of tools.
        statusbar_->setFixedHeight(StatusbarOpenHeight());
    }
    // The wheel over the panels' tabs shows no other panel: a panel is chosen by a click on its
    // tab (or by the circuit). The wheel goes on to what holds the tabs.
    if (event->type() == QEvent::Wheel && widget != nullptr &&
        (widget == TabControl1 || (TabControl1 != nullptr && TabControl1->isAncestorOf(widget)))) {
        event->ignore();
        return true;
    }
    // During a run the Ctrl keys typed here are the panel's (its elements' and the circuit's
    // hotkeys): no command of the program takes them first. Stopped, the program's commands do.
    if (event->type() == QEvent::ShortcutOverride && running_ &&
        static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::ControlModifier)) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w != nullptr && (w == this || isAncestorOf(w)) && w->window() == this) {
            event->accept();
            return true;
        }
    }
    // During a run the elements show their hints while hints are on.
    if (event->type() == QEvent::ToolTip && running_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w != nullptr && isAncestorOf(w) && w->window() == this &&
            ElementToolTip(w, static_cast<QHelpEvent*>(event))) {
            return true;
        }
    }
    // The window sees every key of its widgets first, once: a key its widget leaves passes here
    // again on its way to each parent. During a run so does a key typed into the open list of one
    // of its drop-downs: the hotkeys act and the list still moves or closes with it (a menu that
    // is open keeps its keys).
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        const bool ownWidget = w != nullptr && (w == this || isAncestorOf(w)) && w->window() == this;
        QComboBox* dropped = running_ && InOwnDropDownList(w) ? DropDownBoxOfList(w) : nullptr;
        if (ownWidget || dropped != nullptr) {
            auto* key = static_cast<QKeyEvent*>(event);
            QWidget* focus = QApplication::focusWidget();
            if (focus != nullptr && focus->window() != this) focus = nullptr;
            const auto textFieldKeeps = [key](const QWidget* at) {
                return KitFieldKeepsKey(KitTextFieldKind(at), key->key(), key->modifiers());
            };
            if (FirstSightOfKey(w, key)) {
                const uint16_t vkey = KeyEventToVirtualKey(key->key(), key->modifiers(), key->nativeScanCode());
                const uint8_t shift = ModifiersToShiftState(key->modifiers());
                // What the key acts on may open a modal window, whose own event loop hands keys to
                // this filter before the action returns; the key's record is set again afterwards,
                // so that the same key, handed on to the parents once the window has closed, acts
                // no more.
                const TKeySeen seen = keySeen_;
                // During a run every key reaches the hotkeys whatever widget has the focus: a list,
                // a grid, a drop-down or a button that uses the key as well still gets it. Only a
                // key a text field edits with (an input element's edit, the keyboard field) is the
                // field's alone. Stopped, a key another input widget uses (the page tabs' arrows)
                // nudges no selection either. The function keys, Esc and the other Ctrl keys stay
                // the window's; a release acts only on what its press started.
                const bool fieldsKey = running_ ? textFieldKeeps(w) || textFieldKeeps(focus)
                                                : KitFocusKeepsKey(w, *key) ||
                                                      (focus != nullptr && KitFocusKeepsKey(focus, *key));
                // A hotkey of the drop-down's own element typed into its open list: the list
                // highlights the box's entry (the one the hotkey chose, or the one it could not
                // step from), and the key, which has acted, searches the list no further.
                const QPointer<QComboBox> box(dropped);
                const int entry = dropped != nullptr ? dropped->currentIndex() : -1;
                if (vkey != 0 && !(fieldsKey && event->type() == QEvent::KeyPress)) {
                    if (event->type() == QEvent::KeyPress) {
                        FormKeyDown(vkey, shift);
                    } else if (!key->isAutoRepeat()) {
                        FormKeyUp(vkey, shift);
                    }
                }
                keySeen_ = seen;
                if (box != nullptr && box->view()->isVisible() &&
                    (box->currentIndex() != entry ||
                     IsHotkeyOfBox(*box, vkey, shift, event->type() == QEvent::KeyPress))) {
                    ListFollowsEntry(*box);
                    return true;
                }
            } else if (event->type() == QEvent::KeyPress && focus != nullptr && w->isAncestorOf(focus) &&
                       textFieldKeeps(focus)) {
                // A key of a text field that the field left (PgUp, PgDn, Up and Down in a one-line
                // field) goes no further: the scroll box around the page would page the panel.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TFrontplatte::FirstSightOfKey(QWidget* at, const QKeyEvent* key) {
    // Qt hands a key that a widget leaves to its parent, the same event one level up; a widget this
    // window watches itself (the tool row, the status bar) shows it here twice at its own level.
    const bool goingUp = key == keySeen_.Event && key->type() == keySeen_.Type && key->key() == keySeen_.Key &&
                         keySeen_.At != nullptr && (at == keySeen_.At->parentWidget() || at == keySeen_.At);
    keySeen_.Event = key;
    keySeen_.Type = key->type();
    keySeen_.Key = key->key();
    keySeen_.At = at;
    return !goingUp;
}

bool TFrontplatte::InOwnDropDownList(const QWidget* w) const {
    const QComboBox* box = DropDownBoxOfList(w);
    return box != nullptr && box->window() == this && isAncestorOf(box);
}

bool TFrontplatte::ElementToolTip(QWidget* at, QHelpEvent* help) {
    // The element under the pointer, the pointer on one of its parts included; a page is none.
    TFP_Element* element = nullptr;
    for (QWidget* w = at; w != nullptr && w != this; w = w->parentWidget()) {
        if (auto* e = dynamic_cast<TFP_Element*>(w)) {
            if (dynamic_cast<TDesign*>(e) == nullptr) element = e;
            break;
        }
    }
    if (element == nullptr) return false;
    if (!Options.ShowHint) {
        QToolTip::hideText();
        return true;
    }
    // A part with a tip of its own (a recorder's tool button) shows that one.
    if (!at->toolTip().isEmpty()) return false;
    const std::string& text = element->Hint;
    if (!element->ShowHint || text.find_first_not_of(' ') == std::string::npos) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(), Q(text), at);
    return true;
}

void TFrontplatte::closeEvent(QCloseEvent* event) {
    if (RuntimeMode) {
        if (OnCloseRequest) OnCloseRequest();
        event->ignore();
        return;
    }
    if (running_) {
        if (OnStopRequest) OnStopRequest();
        event->ignore();
        return;
    }
    event->accept();
}

void TFrontplatte::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (ActivePage() != nullptr) ActivePage()->ResizePending = true;
}

// =============================================================================== settings files

namespace {

constexpr char kWindowSection[] = "Tessoran";
constexpr char kPrefix[] = "MainModul";

}  // namespace

std::string TFrontplatte::SettingsFilter() {
    return ByLanguage("Einstellungen (*.EST)|*.EST", "Settings (*.EST)|*.EST", "R\xE9glages (*.EST)|*.EST");
}

std::string TFrontplatte::DefaultSettingsFileName(const std::string& projectFile) {
    if (projectFile.empty()) return ProgramFolder + "UNSAVED_Default.set";
    return ProjectSettingsFileName(projectFile);
}

void TFrontplatte::WriteWindowSettings(TIniFile& ini) {
    const char* s = kWindowSection;
    ini.WriteBool(s, "InternalBtn", Options.InternalBtn);
    ini.WriteBool(s, "OpenBtn", Options.OpenBtn);
    ini.WriteBool(s, "SaveBtn", Options.SaveBtn);
    ini.WriteBool(s, "HelpBtn", Options.HelpBtn);
    ini.WriteBool(s, "ToolTitel", Options.ToolTitel);
    ini.WriteInteger(s, "ToolbarMode", Options.ToolbarMode);
    ini.WriteBool(s, "Skalierbar", Options.Skalierbar);
    ini.WriteBool(s, "AutoSave", Options.AutoSave);
    // File names in the settings file: as before where the code page holds them, else UTF-8.
    ini.WriteString(s, "HelpFile", PathToRecordField(Options.HelpFile));
    ini.WriteBool(s, "ShowHint", Options.ShowHint);
    ini.WriteBool(s, "HintBtn", Options.HintBtn);
    ini.WriteBool(s, "PrintBtn", Options.PrintBtn);
    ini.WriteBool(s, "CopyBtn", Options.CopyBtn);
    ini.WriteString(s, "IconFile", PathToRecordField(Options.IconFile));
    ini.WriteBool(s, "HWBtn", Options.HWBtn);
    ini.WriteInteger(s, "Color", FrontPanelState().PanelColor);
    ini.WriteBool(s, "FullScreen", Options.FullScreen);
    const int state = (windowState() & Qt::WindowMaximized) ? 2 : (windowState() & Qt::WindowMinimized) ? 1 : 0;
    ini.WriteInteger(s, "Window state", state);
    if (state == 0) {
        // The bounds as ReadWindowSettings applies them (the client area, as in the window block):
        // a run's stop and the next start keep the window where it is.
        const QRect bounds = geometry();
        ini.WriteInteger(s, "Left", bounds.x());
        ini.WriteInteger(s, "Top", bounds.y());
        ini.WriteInteger(s, "Width", bounds.width());
        ini.WriteInteger(s, "Height", bounds.height());
        placedBounds_ = bounds;
    }
}

void TFrontplatte::ReadWindowSettings(TIniFile& ini, bool fromSetList) {
    const char* s = kWindowSection;
    // A file without window keys (the default settings file before a project's first stop)
    // changes neither the options nor the place of the window.
    if (!ini.SectionExists(s)) {
        SetRunning(running_);
        return;
    }
    Options.InternalBtn = ini.ReadBool(s, "InternalBtn", false);
    Options.OpenBtn = ini.ReadBool(s, "OpenBtn", false);
    Options.SaveBtn = ini.ReadBool(s, "SaveBtn", false);
    Options.HelpBtn = ini.ReadBool(s, "HelpBtn", false);
    Options.ToolTitel = ini.ReadBool(s, "ToolTitel", false);
    Options.ToolbarMode = ini.ReadInteger(s, "ToolbarMode", 1);
    Options.Skalierbar = ini.ReadBool(s, "Skalierbar", false);
    Options.AutoSave = ini.ReadBool(s, "AutoSave", false);
    Options.HelpFile = PathFromRecordField(ini.ReadString(s, "HelpFile", ""));
    Options.ShowHint = ini.ReadBool(s, "ShowHint", false);
    Button("HintBtn")->setChecked(Options.ShowHint);
    Options.HintBtn = ini.ReadBool(s, "HintBtn", false);
    Options.PrintBtn = ini.ReadBool(s, "PrintBtn", false);
    Options.CopyBtn = ini.ReadBool(s, "CopyBtn", false);
    SetIconFile(PathFromRecordField(ini.ReadString(s, "IconFile", "")));
    Options.HWBtn = ini.ReadBool(s, "HWBtn", false);
    FrontPanelState().PanelColor = ini.ReadInteger(s, "Color", kDefaultPanelColor);
    if (!fromSetList) {
        Options.FullScreen = ini.ReadBool(s, "FullScreen", false);
        // Keys the file does not hold leave the window where it is: a project without saved
        // window keys (its first run) keeps the place the user gave the window.
        const QRect now = geometry();
        const QRect bounds(ini.ReadInteger(s, "Left", now.x()), ini.ReadInteger(s, "Top", now.y()),
                           std::max(0, ini.ReadInteger(s, "Width", now.width())),
                           std::max(0, ini.ReadInteger(s, "Height", now.height())));
        const int state = ini.ReadInteger(s, "Window state", WindowState);
        FreeHeldSize();  // held again by the look applied at the end
        setWindowState(Qt::WindowNoState);
        setGeometry(bounds);
        KeepWindowOnScreen(*this);
        if (!Options.FullScreen) SavedBounds = geometry();
        placedBounds_ = geometry();
        setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
        WindowState = state;
    }
    SetRunning(running_);
}

bool TFrontplatte::SaveBtnClick() {
    if (!ButtonVisible("SaveBtn")) return false;
    const std::string project = ProjectFileName ? ProjectFileName() : std::string();
    std::string name = project.empty() ? std::string() : TDesign::FileTitleUpper(project);
    if (name.empty()) name = ByLanguage("Neues_Projekt", "New_project", "Nouveau_projet");
    const std::string proposed = LastSettingsFile.empty() ? name + ".EST" : LastSettingsFile;
    std::optional<std::string> file;
    if (ChooseSettingsFile) {
        file = ChooseSettingsFile(true, proposed);
    } else {
        TKitFileDialog dialog(this, QString(), PathToQ(proposed));
        dialog.PrepareSave(QStringLiteral("EST"));
        dialog.setNameFilter(Q(SettingsFilter()).section(QLatin1Char('|'), 0, 0));
        if (KitRunDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            file = PathFromQ(dialog.selectedFiles().first());
        }
    }
    if (!file) return false;
    return SaveSettingsFile(*file);
}

bool TFrontplatte::SaveSettingsFile(const std::string& fileName) {
    const std::string project = ProjectFileName ? ProjectFileName() : std::string();
    TIniFile ini(PathToQ(fileName), false);
    for (const std::string& section : ini.ReadSections()) ini.EraseSection(section);
    ini.WriteString(kWindowSection, "Project",
                    project.empty() ? std::string() : PathToRecordField(TDesign::FileTitleUpper(project)));
    WriteWindowSettings(ini);
    if (root_ != nullptr) root_->SaveSettings(ini, kPrefix);
    if (ini.UpdateFile()) return true;
    // A save that fails says so, naming the file: a place that is no regular file by its kind,
    // any other failure with the system's reason.
    const QString reason =
        ini.Refusal() != platform::RegularFileError::None ? RefusedPlaceReason(ini.Refusal()) : ini.ErrorString();
    if (FrontPanelState().ShowMessage) {
        FrontPanelState().ShowMessage(ToCp1252(windowTitle()), FileWriteError(fileName, reason));
    } else {
        KitMessageBox(this, QMessageBox::Warning, windowTitle(), FileWriteMessage(fileName, reason));
    }
    return false;
}

bool TFrontplatte::OpenBtnClick() {
    if (!ButtonVisible("OpenBtn")) return false;
    std::optional<std::string> file;
    if (ChooseSettingsFile) {
        file = ChooseSettingsFile(false, LastSettingsFile);
    } else {
        const QString chosen = TKitFileDialog::OpenFileName(this, QString(), PathToQ(LastSettingsFile),
                                                            Q(SettingsFilter()).section(QLatin1Char('|'), 0, 0));
        if (!chosen.isEmpty()) file = PathFromQ(chosen);
    }
    if (!file) return false;
    LastSettingsFile = *file;
    return LoadSettingsFile(*file);
}

bool TFrontplatte::LoadSettingsFile(const std::string& fileName, bool fromSetList) {
    // A file larger than any settings file, or one that cannot be read, is said by its name.
    const platform::RegularFile probe = platform::OpenRegularFile(fileName, TIniFile::kMaxFileSize);
    if (probe.fd >= 0) ::close(probe.fd);
    if (probe.error == platform::RegularFileError::TooLarge || probe.error == platform::RegularFileError::Unreadable) {
        if (FrontPanelState().ShowMessage) {
            FrontPanelState().ShowMessage(ToCp1252(windowTitle()), FileOpenError(fileName, OpenRefusalReason(probe)));
        } else {
            KitMessageBox(this, QMessageBox::Warning, windowTitle(),
                          FileOpenMessage(fileName, OpenRefusalReason(probe)));
        }
        return false;
    }
    TIniFile ini(PathToQ(fileName), false);
    const auto message = [this](const std::string& caption, const std::string& text) {
        if (FrontPanelState().ShowMessage) {
            FrontPanelState().ShowMessage(caption, text);
        } else {
            KitMessageBox(this, QMessageBox::Warning, Q(caption), Q(text));
        }
    };
    if (ini.Refusal() != platform::RegularFileError::None) {
        // A folder, device, FIFO or socket: said as such, never waited on.
        const std::string caption = ToCp1252(windowTitle());  // not a file name: the window's caption
        if (FrontPanelState().ShowMessage) {
            FrontPanelState().ShowMessage(caption, FileOpenError(fileName, RefusedPlaceReason(ini.Refusal())));
        } else {
            KitMessageBox(this, QMessageBox::Warning, windowTitle(),
                          FileOpenMessage(fileName, RefusedPlaceReason(ini.Refusal())));
        }
        return false;
    }
    if (ini.ReadString(kWindowSection, "Project", "ERROR") == "ERROR") {
        message(ToCp1252(windowTitle()),
                ByLanguage("Diese Datei enth\xE4lt keine g\xFCltigen Einstellungen!", "No valid setting found in this file!",
                           "Aucun r\xE9glage valide trouv\xE9 dans ce fichier !"));
        return false;
    }
    bool matches = root_ != nullptr;
    if (root_ != nullptr) {
        for (const std::string& section : ini.ReadSections()) {
            if (section != kWindowSection && !root_->MatchesSection(kPrefix, section)) matches = false;
        }
        if (!root_->LoadSettings(ini, kPrefix, true)) matches = false;
    }
    if (!matches) {
        const std::string caption = ByLanguage("Warnung", "Warning", "Warning");
        const std::string text = ByLanguage(
            "Die Einstellungsdatei stimmt nicht mit dem Projekt \xFC" "berein.\rDas Laden kann zu unerwarteten "
            "Einstellungen f\xFChren.\r\rM\xF6" "chten Sie die Einstellung trotzdem laden?",
            "The setting in this file does not match the project.\rUnexpected settings can occur.\r\rLoad setting "
            "file anyway?",
            "Les r\xE9glages de ce fichier ne correspondent pas \xE0 ce fichier.\rDes r\xE9glages inappropri\xE9s "
            "peuvent survenir.\r\rCharger tout de m\xEAme les r\xE9glages ?");
        const bool yes = FrontPanelState().AskYesNo
                             ? FrontPanelState().AskYesNo(caption, text)
                             : KitMessageBox(this, QMessageBox::Warning, Q(caption), Q(text),
                                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!yes) return false;
    }
    ReadWindowSettings(ini, fromSetList);
    if (root_ != nullptr) root_->LoadSettings(ini, kPrefix, false);
    if (!matches) {
        message(ByLanguage("Hinweis", "Information", "Information"),
                ByLanguage("Bitte \xFC" "berpr\xFC" "fen Sie die Einstellungen und\rspeichern Sie die Einstellungsdatei "
                           "neu ab.",
                           "Please verify all settings and \rsave the setting file again.",
                           "V\xE9rifiez s\xB4il vous plait tous les r\xE9glages et \rsauvegardez \xE0 nouveau le "
                           "fichier des r\xE9glages."));
    }
    return true;
}

void TFrontplatte::SaveDefaultSettings(const std::string& projectFile) {
    SaveSettingsInto(DefaultSettingsFileName(projectFile));
}

// The project's settings file is kept beside it: read and written only as a regular file in its
// own place, never through a link (a refused one reads as empty and is not written).
bool TFrontplatte::SaveSettingsInto(const std::string& fileName, QString* error) {
    TIniFile ini(PathToQ(fileName), false, platform::Links::Refuse);
    WriteWindowSettings(ini);
    if (root_ != nullptr) root_->SaveSettings(ini, kPrefix);
    if (ini.UpdateFile()) return true;
    if (error != nullptr) {
        *error = ini.Refusal() != platform::RegularFileError::None ? RefusedPlaceReason(ini.Refusal()) : ini.ErrorString();
    }
    return false;
}

void TFrontplatte::SaveWindowKeys(const std::string& projectFile) {
    TIniFile ini(PathToQ(DefaultSettingsFileName(projectFile)), false, platform::Links::Refuse);
    WriteWindowSettings(ini);
    ini.UpdateFile();
}

namespace {

// What the page's elements and those of the pages on it write into a settings file, but for the
// elements whose settings are run values.
void PictureOf(TDesign& page, TIniFile& ini, const std::string& prefix) {
    const std::string p = prefix + (page.ElementName.empty() ? "" : ".") + page.ElementName;
    for (auto it = page.Elements.rbegin(); it != page.Elements.rend(); ++it) {
        TFP_Element* element = (*it)->Element;
        if (auto* inner = dynamic_cast<TDesign*>(element)) {
            PictureOf(*inner, ini, p);
        } else if (!element->SettingsAreRunValues()) {
            element->SaveSettings(ini, p);
        }
    }
}

}  // namespace

std::unique_ptr<TIniFile> TFrontplatte::PictureSettings() {
    if (running_ || root_ == nullptr) return nullptr;
    auto picture = std::make_unique<TIniFile>(QString(), false);
    PictureOf(*root_, *picture, kPrefix);
    return picture;
}

void TFrontplatte::KeepChangedSettings(TIniFile& before) {
    const std::unique_ptr<TIniFile> after = PictureSettings();
    if (after == nullptr) return;
    struct TChange {
        std::string Section, Key;
        std::optional<std::string> Value;  // none: the key went
    };
    std::vector<TChange> changes;
    for (const std::string& section : after->ReadSections()) {
        for (const std::string& key : after->ReadSection(section)) {
            std::string value = after->ReadString(section, key, std::string());
            if (!before.ValueExists(section, key) || before.ReadString(section, key, std::string()) != value) {
                changes.push_back({section, key, std::move(value)});
            }
        }
    }
    for (const std::string& section : before.ReadSections()) {
        for (const std::string& key : before.ReadSection(section)) {
            if (!after->ValueExists(section, key)) changes.push_back({section, key, std::nullopt});
        }
    }
    if (changes.empty()) return;
    const std::string fileName = DefaultSettingsFileName(ProjectFileName ? ProjectFileName() : std::string());
    if (!QFileInfo::exists(PathToQ(fileName))) return;
    TIniFile ini(PathToQ(fileName), false, platform::Links::Refuse);
    if (ini.Refusal() != platform::RegularFileError::None) return;
    for (const TChange& change : changes) {
        if (change.Value) {
            ini.WriteString(change.Section, change.Key, *change.Value);
        } else {
            ini.DeleteKey(change.Section, change.Key);
        }
    }
    if (!ini.UpdateFile()) {
        HandleApplicationException(std::make_exception_ptr(EFileError(FileWriteMessage(fileName, ini.ErrorString()))));
    }
}

void TFrontplatte::LoadDefaultSettings(const std::string& projectFile) {
    const std::optional<QRect> userBounds = std::exchange(userBounds_, std::nullopt);
    TIniFile ini(PathToQ(DefaultSettingsFileName(projectFile)), false, platform::Links::Refuse);
    ReadWindowSettings(ini, false);
    // The place and size the user gave the window before this run's start stay (a panel made
    // larger for its elements does not shrink back to the size of the last run's end).
    if (userBounds && !Options.FullScreen && windowState() == Qt::WindowNoState) {
        const bool held = SizeHeld();
        FreeHeldSize();
        setGeometry(*userBounds);
        KeepWindowOnScreen(*this);
        SavedBounds = geometry();
        placedBounds_ = geometry();
        if (held) HoldSizeForBorder();
    }
    if (root_ != nullptr) root_->LoadSettings(ini, kPrefix, false);
}

}  // namespace nemrix
