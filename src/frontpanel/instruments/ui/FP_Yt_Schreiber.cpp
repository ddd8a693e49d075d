/*
 * Draws and records measured values over time on a chart with a tool bar, a popup menu and hotkeys
 * that share one set of commands. AddPoint stores samples in Channels, Advance moves the visible
 * span on, and RebuildDisplay copies a thinned part of Channels into the chart's curves, so the
 * curves are only a view of the data. Starting, stopping and playing are left to callbacks given
 * through SetRecorderEvents. The time base decides the sample interval, and applying it outside
 * play mode clears the data, so it has to come before points are loaded. Settings, the element
 * record and graph files each keep their own selection of this state.
 */
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>

#include "core/text/PinValueText.h"
#include "core/stream/Codepage.h"
#include "core/board/DesignBlock.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/stream/RealCodecs.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "platform/Clock.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "uikit/ui/KitFileDialog.h"
#include "platform/FileName.h"

namespace nemrix {

const char* const TFPGraf::kFileFilter = "Graph (*.GRF)|*.GRF";

namespace {

// The constructor adds one curve per entry, so curve i and Channels[i] belong together everywhere
// below.
constexpr uint32_t kCurveColours[kYtChannels] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF};
// Edge of a tool button in pixels. Eight of them from x = 2 end at 2 + 8 * 22 = 178, just short of
// the time base column at 184.
constexpr int kButton = 22;
constexpr int kToggle = 15;

// Settings keys.
constexpr char kKeyLow[] = "yRangeLow";
// SaveSettings writes these names and LoadSettings asks for every one of them in its check, so a
// renamed key makes an already saved section count as incomplete.
constexpr char kKeyHigh[] = "yRangeHigh";
constexpr char kKeyUnit[] = "yRangeUnit";
constexpr char kKeyTimebase[] = "TimebaseIndex";
constexpr char kKeySoftScroll[] = "Softscroll";
constexpr char kKeyAutoZoom[] = "Autozoom";
constexpr char kKeyControls[] = "Controls";

// The program's own glyphs: 16 x 16 drawings in one style.
const char kMagnifier[] =
    "<circle cx='6.5' cy='6.5' r='4.5' fill='#e8f2ff' stroke='#24508c' stroke-width='1.5'/>"
    "<line x1='9.8' y1='9.8' x2='14.5' y2='14.5' stroke='#24508c' stroke-width='2.2'/>";
// Plus and minus are centred on 6.5, 6.5, the middle of the magnifier's lens, so that they can be
// laid over it unchanged.
const char kPlusSign[] = "<path d='M4.5 6.5h4M6.5 4.5v4' stroke='#202020' stroke-width='1.3'/>";
const char kMinusSign[] = "<path d='M4.5 6.5h4' stroke='#202020' stroke-width='1.3'/>";
// The two arrows sit in the corners the lens leaves free and tell the Y zoom buttons from the X
// zoom buttons.
const char kVertical[] = "<path d='M14 1v6M12.5 2.5L14 1l1.5 1.5M12.5 5.5L14 7l1.5-1.5' stroke='#a02020' fill='none'/>";
const char kHorizontal[] = "<path d='M9 14.5h6M10.5 13L9 14.5l1.5 1.5M13.5 13l1.5 1.5-1.5 1.5' stroke='#a02020' fill='none'/>";

// Wraps the drawing in a 16 x 16 view box. The renderer fits that box to the pixmap, so the same
// body works at any size.
QPixmap RenderSvg(const QString& body, int size) {
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' "
                                       "viewBox='0 0 16 16'>") +
                        body + QStringLiteral("</svg>");
    QSvgRenderer renderer(svg.toUtf8());
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; without this fill, rubbish would show wherever the
    // drawing leaves gaps.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon Glyph(const QString& body) { return QIcon(RenderSvg(body, 16)); }

// Finds the drawing by the button's object name. The comparison is case sensitive and the names
// mix "SB_" and "sb_", so they must match the tables in the tool bar exactly. An unknown name
// gives an empty body and thus a fully transparent icon.
QString GlyphBody(const char* name) {
    const QString n = QLatin1String(name);
    const QString magnifier = QLatin1String(kMagnifier);
    if (n == "SB_Start") return QStringLiteral("<circle cx='8' cy='8' r='5' fill='#d01010' stroke='#701010'/>");
    if (n == "SB_Stop") return QStringLiteral("<rect x='3.5' y='3.5' width='9' height='9' fill='#303030'/>");
    if (n == "SB_Play") return QStringLiteral("<path d='M5 3l8 5-8 5z' fill='#109010' stroke='#105010'/>");
    if (n == "SB_Load") {
        return QStringLiteral("<path d='M1.5 3.5h5l1 2h7v8h-13z' fill='#f0c850' stroke='#806018'/>"
                              "<path d='M1.5 13.5l2.5-6h12l-2.5 6z' fill='#f8dc80' stroke='#806018'/>");
    }
    if (n == "SB_Save") {
        return QStringLiteral("<rect x='1.5' y='1.5' width='13' height='13' fill='#3a5ca8' stroke='#1c2e58'/>"
                              "<rect x='4' y='2' width='8' height='5' fill='#ffffff'/>"
                              "<rect x='4.5' y='9.5' width='7' height='5' fill='#c8c8c8'/>");
    }
    if (n == "SB_Print") {
        return QStringLiteral("<rect x='4.5' y='1.5' width='7' height='5' fill='#ffffff' stroke='#404040'/>"
                              "<rect x='1.5' y='6.5' width='13' height='6' fill='#9a9a9a' stroke='#404040'/>"
                              "<rect x='4.5' y='10.5' width='7' height='4' fill='#ffffff' stroke='#404040'/>");
    }
    if (n == "SB_Clipboard") {
        return QStringLiteral("<rect x='2.5' y='2.5' width='11' height='12' fill='#c08848' stroke='#604020'/>"
                              "<rect x='4.5' y='4.5' width='7' height='8' fill='#ffffff'/>"
                              "<rect x='5.5' y='1' width='5' height='3' fill='#808080'/>");
    }
    if (n == "SB_YRange") {
        return QStringLiteral("<path d='M2 4h12M2 8h12M2 12h12' stroke='#505050'/>"
                              "<rect x='4' y='2.5' width='3' height='3' fill='#24508c'/>"
                              "<rect x='9' y='6.5' width='3' height='3' fill='#24508c'/>"
                              "<rect x='6' y='10.5' width='3' height='3' fill='#24508c'/>");
    }
    if (n == "SB_ZoomPlus") return magnifier + QLatin1String(kPlusSign) + QLatin1String(kVertical);
    if (n == "SB_ZoomMinus") return magnifier + QLatin1String(kMinusSign) + QLatin1String(kVertical);
    if (n == "sb_ZoomXPlus") return magnifier + QLatin1String(kPlusSign) + QLatin1String(kHorizontal);
    if (n == "sb_ZoomXMinus") return magnifier + QLatin1String(kMinusSign) + QLatin1String(kHorizontal);
    if (n == "SB_ZoomAll") return magnifier + QStringLiteral("<rect x='4' y='4' width='5' height='5' fill='none' stroke='#202020'/>");
    if (n == "sb_ZoomReset") return magnifier + QStringLiteral("<path d='M4.5 5.5h4M4.5 7.5h4' stroke='#202020'/>");
    return {};
}

// The toggle button's two glyphs: 0 shows the tool bar, 1 hides it.
QIcon ToggleGlyph(int index) {
    return Glyph(index == 0 ? QStringLiteral("<path d='M3 11l5-6 5 6z' fill='#404040'/>")
                            : QStringLiteral("<path d='M3 5l5 6 5-6z' fill='#404040'/>"));
}

// Passes a value through the 6-byte real, the format in which the element's record keeps interval
// and range, so that the value in memory does not differ from the one read back later.
long double Round48(long double v) { return ThroughReal48(v); }

void SetTextColourOf(QWidget* w, uint32_t colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ColorFromBGR(colour));
    w->setPalette(p);
}

// Rounds to the nearest int, halves to the even neighbour in the default rounding mode (2.5 gives
// 2, 3.5 gives 4). The test is written as a negation so that NaN fails it too: NaN and large
// negative values give the smallest int, large positive ones the largest. Converting such values
// directly would be undefined.
int RoundIndex(double v) {
    if (!(std::fabs(v) < 2147483647.0)) return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// =============================================================================== tool bar

TYT_Control::TYT_Control(QWidget* parent) : QWidget(parent) {
    resize(kWidth, kHeight);
    // One tool button: where to store its pointer, its object name (also the key of its glyph),
    // the number that TFPGraf::Command switches on, the German hint, and a caption that replaces
    // the glyph when it is not null.
    struct TButtonDef {
        QToolButton** button;
        const char* name;
        int tag;
        const char* hint;
        const char* caption;
    };
    // The tags must agree with the cases in TFPGraf::Command. They do not follow the order on the
    // bar, so a button can be moved without renumbering.
    const TButtonDef row1[] = {
        {&SB_Start, "SB_Start", 1, "Aufnahme", nullptr},
        {&SB_Stop, "SB_Stop", 2, "Stop", nullptr},
        {&SB_Play, "SB_Play", 13, "Wiedergabe", nullptr},
        {&SB_Load, "SB_Load", 8, "Laden", nullptr},
        {&SB_Save, "SB_Save", 7, "Speichern", nullptr},
        {&SB_Print, "SB_Print", 6, "Drucken", nullptr},
        {&SB_Clipboard, "SB_Clipboard", 10, "Zwischenablage", nullptr},
        {&SB_YRange, "SB_YRange", 9, "Eigenschaften", nullptr},
    };
    // The literal in the next page's hint is split after \xE4 because the following "c" is itself
    // a hex digit and would be taken into the escape.
    const TButtonDef row2[] = {
        {&SB_ZoomPlus, "SB_ZoomPlus", 11, "Zoom Y+", nullptr},
        {&SB_ZoomMinus, "SB_ZoomMinus", 12, "Zoom Y-", nullptr},
        {&sb_ZoomXPlus, "sb_ZoomXPlus", 17, "Zoom X+", nullptr},
        {&sb_ZoomXMinus, "sb_ZoomXMinus", 18, "Zoom X-", nullptr},
        {&SB_ZoomAll, "SB_ZoomAll", 5, "Zoom Alles", nullptr},
        {&sb_ZoomReset, "sb_ZoomReset", 14, "Zoom Reset", nullptr},
        {&sb_PageMinus, "sb_PageMinus", 15, "Vorherige Seite", "<"},
        {&sb_PagePlus, "sb_PagePlus", 16, "N\xE4" "chste Seite", ">"},
    };
    const auto make = [this](const TButtonDef& def, int x, int y) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(def.name));
        b->setAutoRaise(true);
        b->setGeometry(x, y, kButton, kButton);
        // The click handler in TFPGraf reads the command number back from this property.
        b->setProperty("tag", def.tag);
        b->setToolTip(FromCp1252(def.hint));
        // Keeps the German text apart from the tool tip, so that ApplyHints can return to it after
        // another language has overwritten the tip.
        b->setProperty("germanHint", FromCp1252(def.hint));
        if (def.caption != nullptr) {
            b->setText(QLatin1String(def.caption));
        } else {
            b->setIcon(Glyph(GlyphBody(def.name)));
            b->setIconSize(QSize(16, 16));
        }
        *def.button = b;
    };
    // The first row lies at y = 1, the second directly below it at y = 23; x runs from 2 to 156 in
    // steps of 22.
    for (int i = 0; i < 8; ++i) make(row1[i], 2 + i * kButton, 1);
    for (int i = 0; i < 8; ++i) make(row2[i], 2 + i * kButton, 1 + kButton);

    Label1 = new QLabel(QStringLiteral("Timebase"), this);
    Label1->setGeometry(184, 3, 80, 16);
    TB_Combo = new QComboBox(this);
    TB_Combo->setObjectName(QStringLiteral("TB_Combo"));
    TB_Combo->setGeometry(184, 21, 80, 22);
    // The position in this list is the time base index itself, so the order of the texts has to
    // agree with YtTimebaseSeconds. Filling the box selects entry 0, which goes unnoticed because
    // TFPGraf connects to the signal only afterwards.
    for (const std::string& text : YtTimebaseTexts()) TB_Combo->addItem(FromCp1252(text));
    QPalette comboPalette = TB_Combo->palette();
    comboPalette.setColor(QPalette::Base, Qt::black);
    comboPalette.setColor(QPalette::Button, Qt::black);
    comboPalette.setColor(QPalette::Text, Qt::cyan);
    comboPalette.setColor(QPalette::ButtonText, Qt::cyan);
    TB_Combo->setPalette(comboPalette);

    StatusLabel = new QLabel(this);
    StatusLabel->setGeometry(270, 3, 178, 16);
    StatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    xPosLabel = new QLabel(this);
    xPosLabel->setGeometry(270, 24, 90, 16);
    yPosLabel = new QLabel(this);
    yPosLabel->setGeometry(360, 24, 90, 16);
}

// TFPGraf connects the clicks and resets the hints by walking this list. A new button that is
// missing here would show on the bar but do nothing.
std::vector<QToolButton*> TYT_Control::Buttons() const {
    return {SB_Start,    SB_Stop,      SB_Play,      SB_Load,       SB_Save,    SB_Print,
            SB_Clipboard, SB_YRange,   SB_ZoomPlus,  SB_ZoomMinus,  sb_ZoomXPlus, sb_ZoomXMinus,
            SB_ZoomAll,  sb_ZoomReset, sb_PageMinus, sb_PagePlus};
}

void TYT_Control::paintEvent(QPaintEvent*) {
    // One lowered panel.
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Dark lines at the top and left and light ones at the bottom and right give the sunken look.
    // The light ones are drawn last and so win the two corners they share with the dark ones.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// =============================================================================== construction

TFPGraf::TFPGraf(QWidget* parent) : TFP_Element(parent), sampleInterval_(Round48(0.1L)) {
    // Rounded like every later change of the range, so that a new element already holds values its
    // record can store.
    YRangeLow = Round48(-10);
    YRangeHigh = Round48(10);
    SetBevelOuter(bvLowered);
    SetBevelWidth(1);
    HintergrundFarbe = 0xFFFFFF;
    BackgroundFollowsPanel = false;
    Hint = ByLanguage("Y(t)-Schreiber", "Y(t)-Plotter", "Plotteur-Y(t)");

    Chart = new TGraf(this);
    Chart->SetUpForElement(static_cast<uint32_t>(HintergrundFarbe), TTimeMode::tmZeit);
    Chart->AutoZoom = false;
    for (uint32_t colour : kCurveColours) Chart->AddCurve()->Colour = colour;
    // The curves hold only points picked for the current view, so a changed zoom means picking
    // them again from Channels.
    Chart->OnZoomChanged = [this] { RebuildDisplay(); };
    Chart->Raster->OnReadout = [this] { ReadoutChanged(); };

    Controls = new TYT_Control(this);
    for (QToolButton* b : Controls->Buttons()) {
        // The tag is read at the click, not captured, so the button's property stays the one place
        // that says what it does.
        QObject::connect(b, &QToolButton::clicked, this, [this, b] { Command(b->property("tag").toInt()); });
    }
    QObject::connect(Controls->TB_Combo, &QComboBox::currentIndexChanged, this, [this] { TimebaseChanged(); });

    // A child of the chart, not of the tool bar: it has to stay reachable while the bar is hidden.
    ToggleButton = new QToolButton(Chart);
    ToggleButton->setObjectName(QStringLiteral("ToggleButton"));
    ToggleButton->setAutoRaise(true);
    ToggleButton->setIconSize(QSize(11, 11));
    QObject::connect(ToggleButton, &QToolButton::clicked, this,
                     [this] { SetBedienteilSichtbar(!BedienteilSichtbar()); });

    Popup = new QMenu(this);
    struct TItem {
        // A menu entry in three languages with its Command number; a null German text marks a
        // separator.
        const char* de;
        const char* en;
        const char* fr;
        int tag;
    };
    // PopupOpening and ShowPlayControls address entries by their position in this table,
    // separators counted: 1 is playback, 4 the settings, 9 loading. An entry inserted in between
    // shifts those numbers.
    const TItem items[] = {
        {"Aufnahme", "Record", "Record", 1},
        {"Wiedergabe", "Play", "Play", 13},
        {"Stop", "Stop", "Stop", 2},
        {nullptr, nullptr, nullptr, 0},
        {"Einstellungen...", "Settings...", "Setup...", 9},
        {nullptr, nullptr, nullptr, 0},
        {"Zoom alles", "Zoom all", "Zoomer tout", 5},
        {"Zoom reset", "Zoom reset", "Zoom reset", 14},
        {nullptr, nullptr, nullptr, 0},
        {"Laden...", "Load...", "Charger...", 8},
        {"Speichern...", "Save...", "Sauver...", 7},
        {"Drucken...", "Print...", "Imprimer...", 6},
        {"Zwischenablage", "Clipboard", "Presse-papiers", 10},
    };
    for (const TItem& item : items) {
        QAction* action;
        if (item.de == nullptr) {
            action = Popup->addSeparator();
        } else {
            action = Popup->addAction(FromCp1252(ByLanguage(item.de, item.en, item.fr)));
            const int tag = item.tag;
            QObject::connect(action, &QAction::triggered, this, [this, tag] { Command(tag); });
        }
        // Separators are stored as well, otherwise the positions would no longer match the table.
        menuItems_.push_back(action);
    }
    QObject::connect(Popup, &QMenu::aboutToShow, this, [this] { PopupOpening(); });

    Timer = new TKitHiTimer(this);
    Timer->SetUseThread(false);
    Timer->SetInterval(10);
    Timer->SetSynchronize(true);
    Timer->SetThreadPriority(TThreadPriority::tpHighest);

    // The position of a name is the hotkey's action number: 0 does nothing, 1 to 13 are handled by
    // HotkeyAction, except 5 (print), which HotkeyRelease handles. New actions belong at the end.
    ActionNames = {" ---",  "= REC", "= STP", "= PLY", "= CPY", "= PRT", "= ZM+",
                   "= ZM-", "= ZMA", "= ZMR", "= SC+", "= SC-", "= TB+", "= TB-"};
    HotkeyActions = ActionNames;
    AddHotkeys(10, [this](THotkey* sender) { HotkeyAction(sender); },
               [this](THotkey* sender) { HotkeyRelease(sender); });

    ApplyHints();
    resize(320, 192);
    setMinimumSize(TYT_Control::kWidth, 2 * TYT_Control::kHeight);
    SetUnitCaption();
    Chart->SetRange(Chart->Raster->XMin, Chart->Raster->XMax, static_cast<double>(YRangeLow),
                    static_cast<double>(YRangeHigh));
    SetBedienteilSichtbar(true);
    // The grid needs its final width before the time base is applied: SetTimebaseIndex leads
    // through SetSampleInterval and Clear to Advance, which works out the time span from the
    // grid's width.
    LayoutParts();
    SetTimebaseIndex();
    // The view starts as its dialog and its record leave it.
    ZoomReset();
}

TFPGraf::~TFPGraf() {
    // The timer is a child object and outlives this class's own members until the base destructor
    // runs. Stopping it and dropping its handler first keeps a late tick from reaching members
    // that are already gone.
    Timer->SetEnabled(false);
    Timer->SetOnTimer({});
}

// Sets every button to its German hint first and then lays the English or French text over it, so
// the method can be called again after a change of language. The two X zoom buttons are not in the
// table and keep their own hints in each language.
void TFPGraf::ApplyHints() {
    Controls->TB_Combo->setToolTip(FromCp1252(Translate("Abtastrate")));
    for (QToolButton* b : Controls->Buttons()) b->setToolTip(b->property("germanHint").toString());
    // The table below holds pointers into this string, so it must live until the loop has ended.
    const std::string properties = Translate("Eigenschaften");
    struct THint {
        QToolButton* button;
        const char* en;
        const char* fr;
    };
    const TYT_Control& c = *Controls;
    const THint hints[] = {
        {c.SB_Start, "Record", "Rec"},
        {c.SB_Stop, "Stop", "Stop"},
        {c.SB_Play, "Play", "Play"},
        {c.SB_Load, "Load", "Charger"},
        {c.SB_Save, "Save", "Sauver"},
        {c.SB_Print, "Print", "Imprimer"},
        {c.SB_Clipboard, "Clipboard", "Presse-papiers"},
        {c.SB_YRange, properties.c_str(), properties.c_str()},
        {c.SB_ZoomAll, "Zoom all", "Zoomer tout"},
        {c.SB_ZoomPlus, "Zoom +", "Zoomer +"},
        {c.SB_ZoomMinus, "Zoom -", "Zoomer -"},
        {c.sb_ZoomReset, nullptr, "Zoomer reset"},
        {c.sb_PagePlus, "Next page", "Prochaine suivante"},
        {c.sb_PageMinus, "Previous page", "Prochaine pr\xE9" "c\xE9" "dente"},
    };
    for (const THint& h : hints) {
        // German, and English where none is given, keep the buttons' own hints.
        const char* text = ByLanguage<const char*>(nullptr, h.en, h.fr);
        if (text != nullptr) h.button->setToolTip(FromCp1252(text));
    }
}

// =============================================================================== layout

void TFPGraf::SetBedienteilSichtbar(bool visible) {
    // Stored before the layout runs, because LayoutParts reads it to decide how much height the
    // bar takes.
    controlsVisible_ = visible;
    Controls->setVisible(visible);
    if (visible) Controls->raise();
    ToggleButton->setIcon(ToggleGlyph(visible ? 1 : 0));
    // Gives the height of a hidden bar to the chart, or takes it back for a shown one.
    LayoutParts();
}

// Takes the frame off all four sides, reserves the bar's height at the bottom and leaves the rest
// to the chart. A width of 320 with an inset of 2 leaves 316; sizes too small for the frame end at
// 0, not below.
void TFPGraf::LayoutParts() {
    const int inset = FrameInset();
    const int w = std::max(0, width() - 2 * inset);
    const int bar = controlsVisible_ ? TYT_Control::kHeight : 0;
    const int h = std::max(0, height() - 2 * inset - bar);
    // The old width, taken before the chart is resized, so that a real change can be recognised
    // further down.
    const int gridWidth = Chart->Raster->width();
    Chart->setGeometry(inset, inset, w, h);
    // The plot's width sets the time span: it follows the element also while it is not shown.
    if (!Chart->isVisible()) Chart->LayoutParts();
    Controls->setGeometry(inset, inset + h, w, TYT_Control::kHeight);
    // Lower left corner of the chart, in the chart's own coordinates. With h = 100 the button
    // starts at 100 - 15 - 1 = 84 and leaves one free pixel row beneath it.
    ToggleButton->setGeometry(1, std::max(0, h - kToggle - 1), kToggle, kToggle);
    ToggleButton->raise();
    // An empty recorder shows the span its grid holds (a sample a pixel), as a new or read one
    // does, whatever changed the grid's width (its size, its frame). A time window or the
    // automatic zoom sets a span of its own.
    const bool empty = std::all_of(Channels.begin(), Channels.end(), [](const auto& c) { return c.empty(); });
    if (Chart->Raster->width() != gridWidth && empty && !Running && !Chart->AutoZoom && TimeWindow <= 0 &&
        sampleInterval_ > 0) {
        // The count has no effect here: Advance uses it only once a channel holds two samples.
        Advance(0);
    }
}

void TFPGraf::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    LayoutParts();
}

void TFPGraf::contextMenuEvent(QContextMenuEvent* event) {
    // popup returns at once, unlike exec, so the code that called for the menu is not held up
    // while it is open.
    Popup->popup(event->globalPos());
    event->accept();
}

void TFPGraf::PopupOpening() {
    for (int index : {5, 7, 8, 9}) menuItems_[static_cast<std::size_t>(index)]->setEnabled(!Running);
}

// update only asks for a repaint; Qt merges the requests, so calling this several times in one go
// costs little.
void TFPGraf::RepaintAll() {
    Chart->PlotPanel->update();
    Chart->Raster->update();
    for (TKurve* curve : Chart->Curves) curve->update();
    Chart->XScale->update();
    Chart->YScale->update();
}

// Changing YUnit alone does not touch the chart, so each place that sets the unit has to call this
// afterwards.
void TFPGraf::SetUnitCaption() { Chart->SetUnitCaption(YUnit); }

// The plot has a colour of its own and must follow the element's background. Code that writes
// HintergrundFarbe directly has to set the plot colour itself, as ReadFromStream does.
void TFPGraf::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    Chart->SetPlotColour(static_cast<uint32_t>(colour));
}

// =============================================================================== commands

void TFPGraf::RecordRequest() {
    // A running recording is stopped (and saved, when a prefix is set) before the data is cleared.
    if (Running && OnStop) OnStop();
    // Must stand between stop and record: the stop may still need the old points, and the new
    // recording has to begin with empty channels.
    Clear();
    if (OnRecord) OnRecord();
}

// The common entry for tool bar and menu, switching on the tags of their tables. Hotkeys use a
// different numbering and go through HotkeyAction. A tag without a case is ignored.
void TFPGraf::Command(int tag) {
    switch (tag) {
        case 1: RecordRequest(); break;
        case 2:
            if (OnStop) OnStop();
            Chart->Raster->update();
            break;
        case 5: ZoomAll(); break;
        case 6: Chart->Print(); break;
        case 7: {
            // A chooser that has been set replaces the file dialog. Otherwise the lambda is called
            // on the spot and turns the dialog's empty name into "no file". Either way an empty
            // result means cancelled, and nothing is written.
            const std::optional<std::string> file = ChooseSaveFile ? ChooseSaveFile() : [this]() -> std::optional<std::string> {
                const QString name = TKitFileDialog::SaveFileName(
                    this, QString(), QString(), QStringLiteral("Graph (*.GRF *.grf)"), QStringLiteral("GRF"));
                if (name.isEmpty()) return std::nullopt;
                return PathFromQ(name);
            }();
            if (!file) break;
            // This runs inside a Qt signal handler, and exceptions must not travel through Qt's
            // event code; they are caught here and reported.
            try {
                SaveGrf(*file);
            } catch (...) {
                ReportError(std::current_exception());
            }
            break;
        }
        case 8: {
            // A file loaded now would be mixed with the recording: refused while running.
            if (Running) break;
            const std::optional<std::string> file = ChooseLoadFile ? ChooseLoadFile() : [this]() -> std::optional<std::string> {
                const QString name = TKitFileDialog::OpenFileName(this, QString(), QString(),
                                                                  QStringLiteral("Graph (*.GRF *.grf)"));
                if (name.isEmpty()) return std::nullopt;
                return PathFromQ(name);
            }();
            if (!file) break;
            // As with saving, a failed load is reported here and must not leave the signal
            // handler.
            try {
                LoadGrf(*file);
            } catch (...) {
                ReportError(std::current_exception());
            }
            break;
        }
        case 9: EditByUser(); break;
        case 10: Chart->CopyToClipboard(); break;
        case 11: Chart->ZoomYIn(); break;
        case 12: Chart->ZoomYOut(); break;
        case 13:
            if (OnPlay) OnPlay();
            break;
        case 14: ZoomReset(); break;
        case 15: PageMinus(); break;
        case 16: PagePlus(); break;
        case 17: Chart->ZoomXIn(); break;
        case 18: Chart->ZoomXOut(); break;
        default: break;
    }
}

void TFPGraf::ReportError(std::exception_ptr error) { HandleApplicationException(error); }

// Only notes the choice. The sample interval itself changes when SetTimebaseIndex runs. An index
// of -1, meaning nothing is selected, is ignored.
void TFPGraf::TimebaseChanged() {
    const int index = Controls->TB_Combo->currentIndex();
    if (index >= 0) TimebaseIndex = static_cast<int16_t>(index);
}

// Runs on the key press; Action is the position in ActionNames. Number 5, printing, is left out on
// purpose and handled in HotkeyRelease.
void TFPGraf::HotkeyAction(THotkey* sender) {
    QComboBox* combo = Controls->TB_Combo;
    switch (sender->Action) {
        case 1: RecordRequest(); break;
        case 2:
            if (OnStop) OnStop();
            Chart->Raster->update();
            break;
        case 3:
            if (OnPlay) OnPlay();
            break;
        case 4: Chart->CopyToClipboard(); break;
        case 6: Chart->ZoomYIn(); break;
        case 7: Chart->ZoomYOut(); break;
        case 8: ZoomAll(); break;
        case 9: ZoomReset(); break;
        case 10: PagePlus(); break;
        case 11: PageMinus(); break;
        case 12:
            // SetRunning disables the box during a run, so this test also keeps the keys from
            // changing the time base then. The second condition stops at the last entry; there is
            // no wrap to the first.
            if (combo->isEnabled() && combo->currentIndex() < combo->count() - 1) {
                combo->setCurrentIndex(combo->currentIndex() + 1);
                TimebaseIndex = static_cast<int16_t>(combo->currentIndex());
            }
            break;
        case 13:
            // The counterpart downwards: it stops at entry 0.
            if (combo->isEnabled() && combo->currentIndex() > 0) {
                combo->setCurrentIndex(combo->currentIndex() - 1);
                TimebaseIndex = static_cast<int16_t>(combo->currentIndex());
            }
            break;
        default: break;
    }
}

void TFPGraf::HotkeyRelease(THotkey* sender) {
    // All other actions have already been carried out on the press and must not run a second time.
    if (sender->Action != 5) return;
    // A print at run time by a key goes where the preview's print goes; the reason nothing was
    // printed is said in full (the status line is too short for it).
    ReportPrintFailure(this, Chart->PrintPage());
}

// Hands over the callbacks through which the recorder asks its owner to act. Each may be empty:
// the code tests it before every call.
void TFPGraf::SetRecorderEvents(TEvent sampleIntervalChanged, TEvent record, TEvent play, TEvent stop) {
    OnSampleIntervalChange = std::move(sampleIntervalChanged);
    OnRecord = std::move(record);
    OnPlay = std::move(play);
    OnStop = std::move(stop);
}

// =============================================================================== recording

void TFPGraf::Clear() {
    for (auto& channel : Channels) {
        channel.clear();
        // Asks for the memory back as well. Once the capacity is zero, AddPoint reserves the full
        // room again at the next recording's first point.
        channel.shrink_to_fit();
    }
    for (TKurve* curve : Chart->Curves) curve->Points.clear();
    // The list holds plain pointers that this code deletes itself, so the notes go first and the
    // list is emptied after them.
    for (TKommentar* note : Chart->Raster->Comments) delete note;
    Chart->Raster->Comments.clear();
    // Has to come before Advance, which takes over the Y limits the grid has at that moment; a
    // zoomed Y axis would otherwise survive the clearing.
    ResetRange();
    Advance(1);
    RepaintAll();
}

void TFPGraf::ClearContent() { Clear(); }

// Appends one sample. A channel number outside the range is dropped silently, so a caller gets no
// sign of it.
void TFPGraf::AddPoint(int channel, double x, double y) {
    if (channel < 0 || channel >= kYtChannels) return;
    std::vector<TRecorderPoint>& list = Channels[static_cast<std::size_t>(channel)];
    // A recording's first point makes room for all it may hold: no copies while it grows (the
    // pages are only taken as the points come).
    if (list.capacity() == 0) list.reserve(static_cast<std::size_t>(kYtMaxPoints));
    list.push_back({x, y});
    // The point that reaches the limit is still kept, then the recording is asked to stop. A
    // single full channel is enough.
    if (list.size() >= static_cast<std::size_t>(kYtMaxPoints) && OnStop) OnStop();
}

// Moves the view on to the newest samples, in one of three ways: automatic zoom shows everything,
// a time window shows the last TimeWindow seconds, and otherwise each pixel of the grid stands for
// one sample. n is the number of new samples, used for scrolling.
void TFPGraf::Advance(int n) {
    if (Chart->AutoZoom) {
        ZoomAll();
        return;
    }
    // The longest channel sets the position, so channels with fewer samples do not hold the view
    // back.
    std::size_t c = 0;
    for (const auto& channel : Channels) c = std::max(c, channel.size());
    const double interval = static_cast<double>(sampleInterval_);
    const double e = interval * static_cast<double>(c);
    TRaster* grid = Chart->Raster;
    if (TimeWindow > 0) {
        // The range follows each call, while the repainting below is held back.
        Chart->SetRange(e - static_cast<double>(TimeWindow), e, grid->YMin, grid->YMax);
        platform::Clock& clock = platform::GetClock();
        const int64_t now = clock.PerformanceCounter();
        const double elapsed = static_cast<double>(now - LastPaint) / static_cast<double>(clock.PerformanceFrequency());
        // Repaints only when the picture has moved by about a pixel: a window of 60 s on 300
        // pixels gives one repaint every 0.2 s. The lower limit of 1 prevents a division by zero
        // while the plot has no width.
        if (elapsed >= static_cast<double>(TimeWindow) / std::max(1, Chart->PlotPanel->width())) {
            Chart->PlotPanel->update();
            Chart->Raster->update();
            for (TKurve* curve : Chart->Curves) curve->update();
            Chart->XScale->update();
            LastPaint = now;
        }
        return;
    }
    // With 500 samples at 0.1 s and a grid of 300 pixels, e is 50 and the range runs from 20 to
    // 49.9, which is samples 200 to 499: exactly one per pixel.
    Chart->SetRange(e - interval * grid->width(), e - interval, grid->YMin, grid->YMax);
    if (c >= 2) {
        // The shift is only noted here. RefreshChanged has the chart carry it out, so that several
        // steps can be noted before one refresh.
        Chart->NoteScroll(n);
        MarkChanged(QRect());
    } else {
        // With fewer than two samples there is nothing to shift, so these parts are repainted in
        // full.
        Chart->PlotPanel->update();
        Chart->Raster->update();
        for (TKurve* curve : Chart->Curves) curve->update();
        Chart->XScale->update();
    }
}

// The noted shift has to be carried out before the base class refreshes the element; otherwise the
// refresh would work on a picture that has not moved yet.
void TFPGraf::RefreshChanged(const QRect& part) {
    Chart->CarryOutScroll();
    TFP_Element::RefreshChanged(part);
}

// Takes sample i to lie at i times the interval: XMin = 20 at 0.1 s gives 200, and the rounding
// removes the small error of the division. The result may be negative or beyond the data, so
// callers have to limit it.
int TFPGraf::FirstVisibleIndex() const {
    return RoundIndex(Chart->Raster->XMin / static_cast<double>(sampleInterval_));
}

int TFPGraf::LastVisibleIndex() const {
    return RoundIndex(Chart->Raster->XMax / static_cast<double>(sampleInterval_));
}

// Gives 0 for an unknown channel; Point relies on this to refuse a wrong channel and a wrong index
// with a single test.
int TFPGraf::PointCount(int channel) const {
    if (channel < 0 || channel >= kYtChannels) return 0;
    return static_cast<int>(Channels[static_cast<std::size_t>(channel)].size());
}

// An index or channel outside the data gives a default point instead of an access past the end.
TRecorderPoint TFPGraf::Point(int channel, int index) const {
    if (index < 0 || index >= PointCount(channel)) return {};
    return Channels[static_cast<std::size_t>(channel)][static_cast<std::size_t>(index)];
}

// Fills each curve's point list from its channel for the visible span. Samples are thinned to
// about one per pixel, so that drawing a long recording costs no more than the grid is wide.
// Thinning picks samples and forms no mean or peak, so a short spike between two picked ones does
// not show.
void TFPGraf::RebuildDisplay() {
    const TRaster* grid = Chart->Raster;
    const double interval = static_cast<double>(sampleInterval_);
    for (int i = 0; i < kYtChannels && i < static_cast<int>(Chart->Curves.size()); ++i) {
        const std::vector<TRecorderPoint>& data = Channels[static_cast<std::size_t>(i)];
        const int count = static_cast<int>(data.size());
        // One point makes no line. The list is left as it is; Clear is what empties it.
        if (count < 2) continue;
        std::vector<TChartPoint>& list = Chart->Curves[static_cast<std::size_t>(i)]->Points;
        list.clear();
        // The view may reach before the first sample or past the last one, so both ends are
        // limited to what is stored.
        const int first = std::max(0, FirstVisibleIndex());
        const int last = std::min(LastVisibleIndex(), count - 1);
        // A channel without visible samples keeps an empty list; the next one is rebuilt.
        if (first >= last) continue;
        // Samples per pixel: a span of 300 s at 0.1 s on 300 pixels gives 3000 / 300 = 10. It
        // never falls below 1, since a sample can be picked only once however far the view is
        // zoomed in.
        const double d = std::max(1.0, (grid->XMax - grid->XMin) / interval / std::max(1, grid->width()));
        const auto add = [&](int j) { list.push_back({data[static_cast<std::size_t>(j)].X, data[static_cast<std::size_t>(j)].Y}); };
        // Starts one sample before the view where there is one, so that the line enters from the
        // left edge.
        add(first > 0 ? first - 1 : 0);
        // The exact comparison works because std::max returns its 1.0 unchanged. The view that
        // Advance sets, 29.9 s at 0.1 s on 300 pixels, gives 0.997 and lands here.
        if (d == 1.0) {
            // A sample per pixel or fewer (as while recording): every sample after the first
            // visible one up to the one after the last, a plain copy.
            const int end = std::min(last + 1, count - 1);
            list.reserve(static_cast<std::size_t>(end - first + 1));
            for (int k = first + 1; k <= end; ++k) add(k);
            continue;
        }
        // 64 bits, because the step past the end may exceed an int.
        int64_t j = first;
        for (int64_t k = 1;; ++k) {
            // Each position is worked out from the start and not by adding up steps, so rounding
            // errors do not grow. From first = 0 with d = 2.5 the picks are 2, 5, 8 and 10.
            j = first + static_cast<int64_t>(std::rint(static_cast<double>(k) * d));
            if (j > last) break;
            add(static_cast<int>(j));
        }
        // The loop ends with j as the first pick beyond the view. If that sample exists it is
        // added, so the line runs on to the right edge.
        if (j <= count - 1) add(static_cast<int>(j));
    }
}

void TFPGraf::ZoomAll() {
    // During a run the view belongs to Advance. Only automatic zoom, where Advance itself calls
    // this method, may pass.
    if (Running && !Chart->AutoZoom) return;
    // The limits start reversed, so that the first point found replaces them both ways.
    double xMin = 1e30, xMax = -1e30, yMin = 1e30, yMax = -1e30;
    for (const auto& channel : Channels) {
        for (const TRecorderPoint& p : channel) {
            xMin = std::min(xMin, p.X);
            xMax = std::max(xMax, p.X);
            yMin = std::min(yMin, p.Y);
            yMax = std::max(yMax, p.Y);
        }
    }
    // A constant signal would give a range of no height. A steady 5 is shown from -99995 to 100005
    // instead.
    if (yMin == yMax) {
        yMin -= 100000;
        yMax += 100000;
    }
    Chart->SetRange(xMin, xMax, yMin, yMax);
    RepaintAll();
}

// Puts Y back to the configured range. X becomes 0 to TimeWindow when a window is set and
// otherwise stays where it is. It does not repaint; ZoomReset adds that for callers that need it.
void TFPGraf::ResetRange() {
    const double xMin = TimeWindow > 0 ? 0.0 : Chart->Raster->XMin;
    const double xMax = TimeWindow > 0 ? static_cast<double>(TimeWindow) : Chart->Raster->XMax;
    Chart->SetRange(xMin, xMax, static_cast<double>(YRangeLow), static_cast<double>(YRangeHigh));
}

void TFPGraf::ZoomReset() {
    ResetRange();
    RepaintAll();
}

// Turns one page forward without a gap: 0 to 30 becomes 30 to 60. Y returns to the configured
// range, so a Y zoom is lost on turning.
void TFPGraf::PagePlus() {
    const TRaster* grid = Chart->Raster;
    const double span = grid->XMax - grid->XMin;
    Chart->SetRange(grid->XMax, grid->XMax + span, static_cast<double>(YRangeLow), static_cast<double>(YRangeHigh));
    RepaintAll();
}

// The same backwards, 30 to 60 becoming 0 to 30. There is no stop at zero, so turning back further
// shows negative times.
void TFPGraf::PageMinus() {
    const TRaster* grid = Chart->Raster;
    const double span = grid->XMax - grid->XMin;
    Chart->SetRange(grid->XMin - span, grid->XMin, static_cast<double>(YRangeLow), static_cast<double>(YRangeHigh));
    RepaintAll();
}

void TFPGraf::ReadoutChanged() {
    Controls->xPosLabel->setText(FromCp1252(Chart->Raster->XText));
    // The unit is joined on at each readout, so a changed YUnit appears here without further work.
    Controls->yPosLabel->setText(FromCp1252(Chart->Raster->YText + " " + YUnit));
}

// Takes a new interval and brings data and run into line with it. Stored samples belong to the old
// spacing, so outside play mode they are cleared even when nothing is running.
void TFPGraf::SetSampleInterval(long double seconds) {
    sampleInterval_ = Round48(seconds);
    if (OnSampleIntervalChange) OnSampleIntervalChange();
    // A running recording is stopped (and saved) before the data is cleared, then restarts with the
    // new interval; a playback keeps its data and plays again.
    const bool running = Running;
    // Both states are copied before OnStop is called: a stop that ends in SetRunning(false) clears
    // them, and the choice between clearing, recording and playing below would then go wrong.
    const bool playing = PlayMode_;
    if (running && OnStop) OnStop();
    if (!playing) Clear();
    if (!running) return;
    if (playing) {
        if (OnPlay) OnPlay();
    } else if (OnRecord) {
        OnRecord();
    }
}

// Applies TimebaseIndex: sets the interval and shows the entry in the box. Except in play mode
// this clears the recording, so call it only when the time base is really to be set. An index
// outside the table changes nothing.
void TFPGraf::SetTimebaseIndex() {
    if (TimebaseIndex < 0 || TimebaseIndex >= kYtTimebaseCount) return;
    SetSampleInterval(YtTimebaseSeconds(TimebaseIndex));
    // Without the blocker, setting the box would call TimebaseChanged as if the user had made the
    // choice.
    const QSignalBlocker block(Controls->TB_Combo);
    Controls->TB_Combo->setCurrentIndex(TimebaseIndex);
}

// Switches the mode and its cursor together. The mode lasts until it is switched off or
// SetRunning(false) ends it.
void TFPGraf::SetPlayMode(bool on) {
    PlayMode_ = on;
    Chart->PlayCursor->setVisible(PlayMode_);
}

// Brings the controls into line with the state of the run; it neither starts nor stops anything
// itself. Loading and the time base are locked meanwhile, because either would disturb the data
// being recorded.
void TFPGraf::SetRunning(bool running) {
    Running = running;
    Chart->SetLocked(running);
    Chart->XCaption->setVisible(!running);
    Controls->xPosLabel->clear();
    Controls->yPosLabel->clear();
    Controls->TB_Combo->setEnabled(!running);
    Controls->SB_Load->setEnabled(!running);
    // The end of a run also ends playback, so the next one counts as a recording unless
    // SetPlayMode is called again.
    if (!running) PlayMode_ = false;
    Chart->PlayCursor->setVisible(PlayMode_);
}

void TFPGraf::ShowStatus(const std::string& text, uint32_t colour) {
    Controls->StatusLabel->setText(FromCp1252(text));
    SetTextColourOf(Controls->StatusLabel, colour);
}

void TFPGraf::SetStartZeit(TDateTime t) { Chart->SetStartZeit(t); }

void TFPGraf::MovePlayCursor(double x) {
    const TRaster* grid = Chart->Raster;
    // XToPix counts from the grid's left edge, while the cursor is placed in the coordinates of
    // the grid's parent; hence grid->x() is added. The cursor is one pixel wide and as high as the
    // grid.
    Chart->PlayCursor->setGeometry(grid->x() + grid->XToPix(x), grid->y(), 1, grid->height());
}

void TFPGraf::ShowPlayControls(bool visible) {
    Controls->SB_Play->setVisible(visible);
    // Position 1 in the menu table is the playback entry; it follows the button on the bar.
    menuItems_[1]->setVisible(visible);
}

// =============================================================================== recorder files

TGrfData TFPGraf::ToGrfData() const {
    // Collects everything a graph file keeps from the chart, the curves and the notes. It copies
    // and changes nothing, so it can also be used during a run.
    TGrfData data;
    const TRaster* grid = Chart->Raster;
    data.TimebaseIndex = TimebaseIndex;
    data.XCaption = ToCp1252(Chart->XCaption->text());
    data.UnitCaption = YUnit;
    data.XMin = grid->XMin;
    data.XMax = grid->XMax;
    data.YMin = grid->YMin;
    data.YMax = grid->YMax;
    data.XLowLimit = Chart->XLowLimit;
    data.XHighLimit = Chart->XHighLimit;
    data.YLowLimit = Chart->YLowLimit;
    data.YHighLimit = Chart->YHighLimit;
    data.Headline = Chart->Headline;
    data.TimeMode = static_cast<int>(Chart->TimeMode);
    data.StartZeit = Chart->StartZeit;
    data.CommentLines = Chart->CommentLines;
    for (int i = 0; i < kYtChannels; ++i) {
        const TKurve* curve = Chart->Curves[static_cast<std::size_t>(i)];
        TGrfCurve c;
        c.ExtraText = curve->ExtraText;
        c.Name = curve->CurveName;
        c.Colour = static_cast<int32_t>(curve->Colour);
        // Taken from Channels and not from the curve's own points, which hold only the thinned,
        // visible part.
        c.Points = Channels[static_cast<std::size_t>(i)];
        data.Curves.push_back(std::move(c));
    }
    for (const TKommentar* note : grid->Comments) {
        // A note marked as deleted can still be in the list and must not come back with the file.
        if (note->Deleted) continue;
        data.Notes.push_back({ToCp1252(note->text()), note->LabelX, note->LabelY, note->PointX, note->PointY});
    }
    return data;
}

void TFPGraf::SaveGrf(const std::string& fileName) { WriteGrfFile(fileName, ToGrfData()); }

void TFPGraf::LoadGrf(const std::string& fileName) {
    // The whole file first: a file that cannot be read changes nothing.
    TGrfData data = ReadGrfFile(fileName);
    // The index from the file is limited to the table before SetTimebaseIndex uses it, so that the
    // call takes effect for any value in the file.
    TimebaseIndex = static_cast<int16_t>(ClampYtTimebase(data.TimebaseIndex));
    SetTimebaseIndex();
    // Needed although the line above usually clears too: SetSampleInterval keeps the data in play
    // mode, and old points or notes would then stay beside the loaded ones.
    Clear();
    Chart->SetXCaption(data.XCaption);
    // Cut to the length that the unit has in the element's record.
    YUnit = data.UnitCaption.substr(0, kUnitLength);
    SetUnitCaption();
    Chart->XLowLimit = data.XLowLimit;
    Chart->XHighLimit = data.XHighLimit;
    Chart->YLowLimit = data.YLowLimit;
    Chart->YHighLimit = data.YHighLimit;
    Chart->Headline = data.Headline;
    // Files below version 40 leave the current time display and start time as they are.
    if (data.Version >= 40) {
        Chart->SetTimeMode(static_cast<TTimeMode>(data.TimeMode));
        Chart->SetStartZeit(data.StartZeit);
    }
    Chart->CommentLines = data.CommentLines;
    for (std::size_t i = 0; i < data.Curves.size(); ++i) {
        TGrfCurve& c = data.Curves[i];
        TKurve* curve = Chart->Curves[i];
        curve->ExtraText = c.ExtraText;
        curve->CurveName = c.Name;
        curve->Colour = static_cast<uint32_t>(c.Colour);
        // Moved, not copied, since the lists can be long; data is not asked for these points
        // again.
        Channels[i] = std::move(c.Points);
    }
    for (const TGrfNote& n : data.Notes) {
        // Created at 0, 0 and given its real position through the four fields below. PlaceComments
        // then puts it where it belongs.
        TKommentar* note = Chart->Raster->AddComment(0, 0);
        note->setText(FromCp1252(n.Text));
        note->adjustSize();
        note->LabelX = n.LabelX;
        note->LabelY = n.LabelY;
        note->PointX = n.PointX;
        note->PointY = n.PointY;
    }
    // Comes after the points are in Channels, because the curves are filled from them for the
    // range set here.
    Chart->SetRange(data.XMin, data.XMax, data.YMin, data.YMax);
    Chart->Raster->PlaceComments();
    RepaintAll();
}

// =============================================================================== dialog

int TFPGraf::EditProperties() {
    // Runs the property dialog. Most rows work on local copies that are taken over only when the
    // result is 1, so cancelling leaves those values alone. The hotkey rows and the hint are given
    // the element's own fields instead.
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    TValueText low(YRangeLow, FloatToText(YRangeLow));
    TValueText high(YRangeHigh, FloatToText(YRangeHigh));
    std::string unit = YUnit;
    page.AddCaptionRow(Translate("Bereich"));
    page.AddRangeRow(Translate("Bereich"), low.Text, high.Text);
    page.AddEditRow(Translate("Einheit"), unit, static_cast<int>(kUnitLength), 64);

    int timebase = TimebaseIndex;
    // Entry 1 stands for tmUhrzeit and 0 for any other mode; on acceptance 0 is written back as
    // tmZeit.
    int display = Chart->TimeMode == TTimeMode::tmUhrzeit ? 1 : 0;
    TValueText window(TimeWindow, FloatToText(TimeWindow));
    page.AddCaptionRow(Translate("Zeitbasis"));
    page.AddComboRow(Translate("Abtastrate"), timebase, YtTimebaseTexts(), 120);
    // The two words are not in the shared text table (Translate would give "???").
    page.AddComboRow(Translate("Anzeige"), display,
                     {ByLanguage("Relativ", "Relative", "Relatif"), ByLanguage("Absolut", "Absolute", "Absolu")}, 120);
    page.AddEditRow(Translate("Zeitfenster") + " [s]", window.Text, 10, 64);

    std::array<uint32_t, kYtChannels> colours{};
    std::array<int, kYtChannels> widths{};
    for (int i = 0; i < kYtChannels; ++i) {
        // One copy per channel, since each row needs a variable of its own that lasts until the
        // dialog closes.
        colours[static_cast<std::size_t>(i)] = Chart->Curves[static_cast<std::size_t>(i)]->Colour;
        widths[static_cast<std::size_t>(i)] = Chart->Curves[static_cast<std::size_t>(i)]->PenWidth;
    }
    page.AddCaptionRow(Translate("Farbe"));
    for (int i = 0; i < kYtChannels; ++i) {
        page.AddColorRow(Translate("Kanal") + " " + std::to_string(i + 1), colours[static_cast<std::size_t>(i)]);
    }
    page.AddCaptionRow(Translate("Stiftbreite"));
    for (int i = 0; i < kYtChannels; ++i) {
        page.AddSpinRow(Translate("Kanal") + " " + std::to_string(i + 1), widths[static_cast<std::size_t>(i)], 0, 10, 64);
    }

    int background = HintergrundFarbe;
    uint32_t gridColour = Chart->Raster->GridColour;
    uint32_t zeroColour = Chart->Raster->ZeroColour;
    uint32_t textColour = Chart->TextColour();
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Hintergrund"), background);
    page.AddColorRow(Translate("Raster"), gridColour);
    page.AddColorRow(Translate("Nulllinien"), zeroColour);
    page.AddColorRow(Translate("Text"), textColour);

    std::string prefix = ExportPrefix_;
    bool overwrite = OverwriteFile_;
    std::string import = ImportFile_;
    page.AddCaptionRow(Translate("Export"));
    page.AddEditRow(Translate("Dateipr\xE4" "fix"), prefix, 0, 120);
    page.AddCheckRow(Translate("Datei \xFC" "berschreiben"), overwrite);
    page.AddCaptionRow(Translate("Import"));
    page.AddFileRow(Translate("Datei"), import, 0, 200, kFileFilter, "GRF");

    page.AddCaptionRow(Translate("Hotkeys"));
    for (std::size_t i = 0; i < Hotkeys.size(); ++i) {
        page.AddHotkeyRow(Translate("Hotkey") + " " + std::to_string(i + 1), *Hotkeys[i], &HotkeyActions);
    }
    bool softScroll = Chart->SoftScroll;
    bool autoZoom = Chart->AutoZoom;
    page.AddCaptionRow(Translate("Optionen"));
    page.AddCheckRow("Soft-Scrolling", softScroll);
    page.AddCheckRow("Auto-Zoom", autoZoom);
    page.AddEditRow(Translate("Hinweistext"), Hint, 0, 200);

    const int result = dialog.ShowModal();
    if (result != 1) return result;
    for (int i = 0; i < kYtChannels; ++i) {
        Chart->Curves[static_cast<std::size_t>(i)]->Colour = colours[static_cast<std::size_t>(i)];
        // The same limits as in the row above and in ReadFromStream.
        Chart->Curves[static_cast<std::size_t>(i)]->PenWidth = std::clamp(widths[static_cast<std::size_t>(i)], 0, 10);
    }
    SetHintergrundFarbe(background);
    Chart->Raster->GridColour = gridColour;
    Chart->Raster->ZeroColour = zeroColour;
    Chart->SoftScroll = softScroll;
    Chart->AutoZoom = autoZoom;
    ExportPrefix_ = prefix;
    OverwriteFile_ = overwrite;
    ImportFile_ = import;
    Chart->SetTimeMode(display == 1 ? TTimeMode::tmUhrzeit : TTimeMode::tmZeit);
    // Only a real change is applied, because SetTimebaseIndex clears the recording; changing a
    // colour must not cost the user the data.
    if (timebase != TimebaseIndex && timebase >= 0 && timebase < kYtTimebaseCount) {
        TimebaseIndex = static_cast<int16_t>(timebase);
        SetTimebaseIndex();
    }
    YUnit = unit.substr(0, kUnitLength);
    // The range is taken as a pair. A value the 6-byte real cannot hold keeps the row's old value
    // (never the format's largest in its place) and the user is told which row it was.
    std::vector<TRefusedRow> refused;
    const long double lowValue = low.Value(TextToFloat);
    const long double highValue = high.Value(TextToFloat);
    if (FitsReal48(lowValue) && FitsReal48(highValue)) {
        YRangeLow = Round48(lowValue);
        YRangeHigh = Round48(highValue);
    } else {
        // Names the text at fault: the upper value if the lower one fits, otherwise the lower one,
        // also when both are too large.
        refused.push_back({Translate("Bereich"), FitsReal48(lowValue) ? high.Text : low.Text, FloatOverflowText()});
    }
    const long double windowValue = window.Value(TextToFloat);
    if (FitsReal48(windowValue)) {
        TimeWindow = Round48(windowValue);
    } else {
        refused.push_back({Translate("Zeitfenster") + " [s]", window.Text, FloatOverflowText()});
    }
    Chart->SetTextColour(textColour);
    SetUnitCaption();
    // Puts the new range and time window into effect and repaints with the new colours, so it
    // follows all the assignments.
    ZoomReset();
    // Comes last, so the accepted values are already in effect when the user reads about the
    // refused ones.
    ReportRefusedRows(refused);
    return result;
}

// =============================================================================== settings

void TFPGraf::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // The section is named after the prefix and the element, for instance "Plan.Y1", so two
    // elements with the same name would share their values.
    const std::string section = prefix + "." + ElementName;
    // The cast to double loses nothing: the 6-byte real has a 40-bit mantissa, a double has 53
    // bits.
    ini.WriteFloat(section, kKeyLow, static_cast<double>(YRangeLow));
    ini.WriteFloat(section, kKeyHigh, static_cast<double>(YRangeHigh));
    ini.WriteString(section, kKeyUnit, YUnit);
    ini.WriteInteger(section, kKeyTimebase, TimebaseIndex);
    ini.WriteBool(section, kKeySoftScroll, Chart->SoftScroll);
    ini.WriteBool(section, kKeyAutoZoom, Chart->AutoZoom);
    ini.WriteBool(section, kKeyControls, BedienteilSichtbar());
}

// Has two uses. With checkOnly it reports whether the section is complete and changes nothing;
// otherwise it takes the values over. A missing key then keeps the element's present value, which
// is passed as the default.
bool TFPGraf::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    if (checkOnly) {
        for (const char* key : {kKeyLow, kKeyHigh, kKeyUnit, kKeyTimebase, kKeySoftScroll, kKeyAutoZoom, kKeyControls}) {
            if (!ini.ValueExists(section, key)) return false;
        }
        return true;
    }
    // The flag is used up by this call, so the next load applies the settings again. The result is
    // true because leaving the values alone is intended here.
    if (FileLoaded_) {
        // The import file loaded for this run keeps its time base and range once.
        FileLoaded_ = false;
        return true;
    }
    // A value the 6-byte real cannot hold leaves the element's value of that key.
    ReadReal48Setting(ini, section, kKeyLow, YRangeLow);
    ReadReal48Setting(ini, section, kKeyHigh, YRangeHigh);
    YUnit = ini.ReadString(section, kKeyUnit, YUnit).substr(0, kUnitLength);
    const int32_t timebase = ini.ReadInteger(section, kKeyTimebase, TimebaseIndex);
    // Limited before use, so a number edited by hand in the settings cannot point outside the
    // table.
    TimebaseIndex = static_cast<int16_t>(ClampYtTimebase(timebase));
    Chart->SoftScroll = ini.ReadBool(section, kKeySoftScroll, Chart->SoftScroll);
    Chart->AutoZoom = ini.ReadBool(section, kKeyAutoZoom, Chart->AutoZoom);
    SetBedienteilSichtbar(ini.ReadBool(section, kKeyControls, BedienteilSichtbar()));
    // Clears the recording outside play mode, so loading settings is not something to do while
    // unsaved data matters.
    SetTimebaseIndex();
    SetUnitCaption();
    Chart->SetRange(Chart->Raster->XMin, Chart->Raster->XMax, static_cast<double>(YRangeLow),
                    static_cast<double>(YRangeHigh));
    RepaintAll();
    return true;
}

// =============================================================================== record

void TFPGraf::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The order and kind of these fields is the format: ReadFromStream has to fetch them in the
    // same sequence. Nothing marks a field by name, so new ones go at the end, together with a
    // version test in the reader.
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    WriteRawReal48(writer, sampleInterval_);
    WriteRawReal48(writer, YRangeLow);
    WriteRawReal48(writer, YRangeHigh);
    WriteRawShortString(writer, YUnit, kUnitLength);
    WriteRawByte(writer, Chart->SoftScroll ? 1 : 0);
    WriteRawInt16(writer, TimebaseIndex);
    writer.WriteBoolean(Chart->AutoZoom);
    // No count is written. The reader expects as many colours as it has curves, so the number of
    // channels is part of the format too; the same holds for the pen widths below.
    for (const TKurve* curve : Chart->Curves) writer.WriteInteger(static_cast<int32_t>(curve->Colour));
    writer.WriteInteger(static_cast<int32_t>(Chart->Raster->GridColour));
    writer.WriteInteger(static_cast<int32_t>(Chart->Raster->ZeroColour));
    writer.WriteInteger(static_cast<int32_t>(Chart->TextColour()));
    for (const TKurve* curve : Chart->Curves) writer.WriteInteger(int32_t{curve->PenWidth});
    writer.WriteString(ExportPrefix_);
    writer.WritePath(ImportFile_);
    writer.WriteBoolean(OverwriteFile_);
    writer.WriteBoolean(BedienteilSichtbar());
    writer.WriteInteger(static_cast<int32_t>(Chart->TimeMode));
    Chart->WritePrintSettings(writer);
    writer.WriteFloat(TimeWindow);
}

// Mirrors WriteToStream field by field. Older versions end earlier, and what they lack keeps the
// value the element already has.
void TFPGraf::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // The base record sets the background without the setter: the plot follows it here.
    Chart->SetPlotColour(static_cast<uint32_t>(HintergrundFarbe));
    // Held back until the raw fields are read; the element is resized further down.
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    // Has to be read to keep the position in the stream, but the time base index below decides:
    // SetTimebaseIndex replaces this interval with the one from the table.
    sampleInterval_ = ReadRawReal48(reader);
    YRangeLow = ReadRawReal48(reader);
    YRangeHigh = ReadRawReal48(reader);
    YUnit = ReadRawShortString(reader, kUnitLength);
    SetUnitCaption();
    Chart->SoftScroll = ReadRawByte(reader) != 0;
    int timebase = ReadRawInt16(reader);
    // Records below version 3 count their time bases six places lower: a stored 2 means entry 8
    // here.
    if (version < 3) timebase += 6;
    TimebaseIndex = static_cast<int16_t>(ClampYtTimebase(timebase));
    resize(std::max(0, w), std::max(0, h));
    // Brings the grid to its new width before SetTimebaseIndex, which works out the visible span
    // from it.
    LayoutParts();
    SetTimebaseIndex();
    if (version >= 40) {
        Chart->AutoZoom = reader.ReadBoolean();
        for (TKurve* curve : Chart->Curves) curve->Colour = static_cast<uint32_t>(reader.ReadInteger());
        Chart->Raster->GridColour = static_cast<uint32_t>(reader.ReadInteger());
        Chart->Raster->ZeroColour = static_cast<uint32_t>(reader.ReadInteger());
        // Keeps the three colour bytes and drops whatever stands in the top one.
        Chart->SetTextColour(static_cast<uint32_t>(reader.ReadInteger()) & 0xFFFFFF);
        // A width outside 0 to 10 is pulled to the nearest limit and does not fail the load.
        for (TKurve* curve : Chart->Curves) curve->PenWidth = std::clamp(reader.ReadInteger(), 0, 10);
        ExportPrefix_ = reader.ReadString();
        ImportFile_ = RecorderImportPath(reader.ReadPath());
        OverwriteFile_ = reader.ReadBoolean();
        SetBedienteilSichtbar(reader.ReadBoolean());
        const int32_t mode = reader.ReadInteger();
        // An unknown number becomes tmZeit, so that no value outside the enumeration reaches the
        // chart.
        Chart->SetTimeMode(mode >= 0 && mode <= 2 ? static_cast<TTimeMode>(mode) : TTimeMode::tmZeit);
        Chart->ReadPrintSettings(reader);
        // The time window is present from version 41 on; a version 40 record ends just before it.
        if (version >= 41) TimeWindow = Round48(reader.ReadFloat());
    }
    // Repeated at the end because the time window, read only just now, also decides the X range.
    ZoomReset();
}

// =============================================================================== web

void TFPGraf::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    page.push_back("</BR>");
    page.push_back("<form action=\"" + HtmlEscape(FrontPanelState().WebLinkPrefix) + "/Submit\">");
    // The letter T comes back in front of the chosen index and is what SetWebValue looks for.
    WriteWebSelect(page, YtTimebaseTexts(), Controls->TB_Combo->currentIndex(), Controls->TB_Combo->width(),
                   ToCp1252(Controls->TB_Combo->toolTip()), 'T');
    page.push_back("</BR>");
    page.push_back("<input type=\"submit\" value=\"" + HtmlEscape(Translate("Absenden")) + "\">");
    page.push_back("</form>");
}

void TFPGraf::WriteWebImage(TWebPage& page) { WriteWebImageMap(page); }

void TFPGraf::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

// Translates a code from the web image map into a button. These numbers are separate from the
// Command tags: recording is 6 here and 1 there. Null means the code is not a button's.
QToolButton* TFPGraf::WebButton(int code) const {
    const TYT_Control& c = *Controls;
    switch (code) {
        case 3: return c.sb_ZoomReset;
        case 4: return c.SB_ZoomPlus;
        case 5: return c.SB_ZoomMinus;
        case 6: return c.SB_Start;
        case 7: return c.SB_Stop;
        case 9: return c.sb_PageMinus;
        case 10: return c.sb_PagePlus;
        case 11: return c.SB_ZoomAll;
        case 13: return c.SB_Play;
        case 14: return c.sb_ZoomXPlus;
        case 15: return c.sb_ZoomXMinus;
        case 16: return ToggleButton;
        default: return nullptr;
    }
}

void TFPGraf::WriteWebImageMap(TWebPage& page) {
    // The picture is saved before the page that links to it is written.
    SaveSnapshot();
    std::string name = GetWebName();
    // The same cleaned name is used for the map and for the reference to it; both must match or
    // the areas do nothing.
    std::replace(name.begin(), name.end(), ':', ' ');
    const std::string escaped = HtmlEscape(name);
    page.push_back("<img src=\"" + HtmlEscape(WebPictureLink()) + "\" border=\"0\" alt=\"" +
                   HtmlEscape(Hint) + "\" usemap=\"#" + escaped + "\">");
    page.push_back("<map name=\"" + escaped + "\">");
    if (BedienteilSichtbar()) {
        for (int code : {6, 7, 13, 4, 5, 3, 11, 10, 9, 14, 15}) {
            QToolButton* b = WebButton(code);
            // Asks for isHidden and not for isVisible, because the latter is also false when only
            // the window around the button is not shown. The play button, for one, can be hidden
            // by ShowPlayControls.
            if (b->isHidden()) continue;
            page.push_back(ImageMapRect(code, ControlRectToClient(*b), ToCp1252(b->toolTip())));
        }
    }
    page.push_back(ImageMapRect(16, ControlRectToClient(*ToggleButton), ToCp1252(ToggleButton->toolTip())));
    // The whole element comes last: where areas overlap, the browser takes the first one, so the
    // buttons must stand before it.
    page.push_back(ImageMapRect(1, rect(), Hint));
    page.push_back("</map>");
}

void TFPGraf::WebAction(int code) {
    if (QToolButton* b = WebButton(code)) {
        // A click takes the same path as one made with the mouse, and Qt ignores it on a disabled
        // button.
        b->click();
        return;
    }
    TFP_Element::WebAction(code);
}

// Takes the form's answer: "T5" selects entry 5. Text with another first letter only causes a
// repaint.
void TFPGraf::SetWebValue(const std::string& text) {
    if (!text.empty() && text[0] == 'T') {
        const std::string rest = text.substr(1);
        int index = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
        // Anything that is not wholly a number counts as entry 0: a bare "T", "T5x", or a value
        // too large for an int. "T-1" is a valid number and is turned away by the range test
        // below.
        if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) index = 0;
        // A number outside the list changes nothing.
        if (index >= 0 && index < Controls->TB_Combo->count()) {
            Controls->TB_Combo->setCurrentIndex(index);
            // Called outright because the box signals only a change, not the choice of the entry
            // it already shows.
            TimebaseChanged();
        }
    }
    update();
}

}  // namespace nemrix
