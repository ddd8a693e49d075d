/*
 * Supplies the parts from which instrument windows build their tool column, and the helpers that
 * publish that column on a web page. Glyphs are rendered from small SVG bodies and go into flat
 * buttons; MakeToolColumn creates the panel with its buttons, and PlaceToolColumn must run
 * afterwards, and again after a resize, to give them their positions. WriteToolImageMap then reads
 * the buttons' actual rectangles and hints, so the web areas follow the layout on screen.
 */
#include "frontpanel/instruments/ui/ToolPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "core/model/GrundBT.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/ui/FP_Poti.h"

namespace nemrix {

namespace {

// PlaceToolColumn's button rows 1, 23 and 45 lie this far apart and are written out there, so a
// new size needs new rows too.
constexpr int kButton = 22;

}  // namespace

QIcon ToolPanelGlyph(const char* svgBody) {
    // The wrapper quotes its attributes with single quotes, as the bodies do, so that they fit
    // into C strings unescaped.
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' "
                                       "viewBox='0 0 16 16'>") +
                        QLatin1String(svgBody) + QStringLiteral("</svg>");
    QSvgRenderer renderer(svg.toUtf8());
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, and the glyph covers only part of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return QIcon(pixmap);
}

QIcon PolarityGlyph(int index) {
    // SVG's y axis points down, so v-11 draws the step upwards. Any index other than 0 gives the
    // falling edge.
    return ToolPanelGlyph(index == 0 ? "<path d='M1.5 13.5h5v-11h8' fill='none' stroke='#101010' stroke-width='1.4'/>"
                                       "<path d='M4 9l2.5-3.5L9 9z' fill='#d01010'/>"
                                     : "<path d='M1.5 2.5h5v11h8' fill='none' stroke='#101010' stroke-width='1.4'/>"
                                       "<path d='M4 7l2.5 3.5L9 7z' fill='#d01010'/>");
}

QIcon ToolGlyph(int index) {
    // Index 1 points right, any other index left.
    return ToolPanelGlyph(index == 1 ? "<path d='M5 3l6 5-6 5z' fill='#404040'/>"
                                     : "<path d='M11 3l-6 5 6 5z' fill='#404040'/>");
}

QIcon PrintGlyph() {
    return ToolPanelGlyph("<rect x='4.5' y='1.5' width='7' height='5' fill='#ffffff' stroke='#404040'/>"
                          "<rect x='1.5' y='6.5' width='13' height='6' fill='#9a9a9a' stroke='#404040'/>"
                          "<rect x='4.5' y='10.5' width='7' height='4' fill='#ffffff' stroke='#404040'/>");
}

QIcon StartGlyph() { return ToolPanelGlyph("<path d='M4 2.5l9 5.5-9 5.5z' fill='#109010' stroke='#105010'/>"); }

QToolButton* FlatButton(QWidget* parent, const char* name, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->resize(kButton, kButton);
    return b;
}

void SetBackground(QWidget* widget, uint32_t colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ColorFromBGR(colour));
    widget->setPalette(p);
    // Without this a child widget would not fill itself with its Window colour. Starting from the
    // widget's own palette keeps its other roles.
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, uint32_t colour) {
    QPalette p = widget->palette();
    // Only the WindowText role changes, the one labels draw with; buttons and edit fields use
    // other roles.
    p.setColor(QPalette::WindowText, ColorFromBGR(colour));
    widget->setPalette(p);
}

void AquaOnBlack(QComboBox* combo) {
    QPalette p = combo->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) p.setColor(role, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        // The text colour is set for each state separately, because setting a role without a state
        // would give the disabled list the aqua too.
        p.setColor(QPalette::Active, role, QColor(0, 255, 255));
        p.setColor(QPalette::Inactive, role, QColor(0, 255, 255));
        p.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    }
    combo->setPalette(p);
    // The drop-down is a widget of its own and is given the palette explicitly.
    combo->view()->setPalette(p);
}

TRecordingLamp::TRecordingLamp(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The lamp covers itself whole: what lies behind it (its group) is not painted again when it
    // changes colour, as it does at every sweep.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRecordingLamp::paintEvent(QPaintEvent* event) {
    TFP_Element::CountPaint();
    {
        // The inner block ends this painter before QFrame opens its own, since a widget takes only
        // one active painter at a time. The frame comes second so that the fill does not cover it.
        QPainter painter(this);
        painter.fillRect(rect(), ColorFromBGR(Colour));
    }
    QFrame::paintEvent(event);
}

TToolColumn MakeToolColumn(QWidget* window, const std::string& printHint, const std::string& startHint) {
    TToolColumn column;
    // The window owns the panel and the panel owns the buttons, so the returned struct holds plain
    // pointers that are valid only as long as the window lives.
    column.Panel = new QFrame(window);
    column.Panel->setObjectName(QStringLiteral("Panel2"));
    column.Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    column.Panel->setLineWidth(1);
    column.Panel->setAutoFillBackground(true);
    column.Tools = FlatButton(column.Panel, "ToolBtn", ToolGlyph(1));
    column.Tools->setToolTip(FromCp1252(ByLanguage("Werkzeuge", "Tools", "Outils")));
    column.Print = FlatButton(column.Panel, "PrintBtn", PrintGlyph());
    column.Print->setToolTip(FromCp1252(printHint));
    column.Start = FlatButton(column.Panel, "SB_Start", StartGlyph());
    column.Start->setToolTip(FromCp1252(startHint));
    return column;
}

int PlaceToolColumn(const TToolColumn& column, QWidget* window, int width) {
    // In a window 400 wide a column of 60 starts at 340, with its buttons at x = 60 - 22 - 2 = 36.
    // In a window 40 wide the column starts at 0 and is cut to 40.
    const int left = std::max(0, window->width() - width);
    column.Panel->setGeometry(left, 0, std::min(width, window->width()), window->height());
    const int x = column.Panel->width() - kButton - 2;
    column.Tools->move(x, 1);
    column.Print->move(x, 23);
    column.Start->move(x, 45);
    return left;
}

void WriteToolImageMap(TFP_Element& element, TWebPage& page, const TToolMapButtons* buttons) {
    WriteWebMapOpening(element, page);
    // Without buttons the map holds just the area for the whole element.
    if (buttons != nullptr) {
        const auto area = [&](int action, const QToolButton* button) {
            page.push_back(element.ImageMapRect(action, element.ControlRectToClient(*button), ToCp1252(button->toolTip())));
        };
        if (buttons->StartOffered) area(6, buttons->Start);
        if (buttons->ToolsShown) area(4, buttons->Polarity);
        area(16, buttons->Tools);
    }
    // The whole element comes last: where areas of an image map overlap, the first one listed
    // wins, so in front it would swallow the buttons.
    page.push_back(element.ImageMapRect(1, element.rect(), element.Hint));
    page.push_back("</map>");
}

int ListIndex(int index, int count) { return index >= 0 && index < count ? index : -1; }

std::vector<std::string> ItemsOf(const QComboBox* combo) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(combo->count()));
    for (int i = 0; i < combo->count(); ++i) items.push_back(ToCp1252(combo->itemText(i)));
    return items;
}

int WebNumber(const std::string& text) {
    long long value = 0;
    // substr(1) throws on an empty string, so that case is answered first. A lone code letter
    // leaves an empty rest.
    if (text.empty()) return 0;
    if (TFP_Element::TextToWhole(text.substr(1, 1000), value) == std::errc::invalid_argument) return 0;
    // "T12" gives 12. "T99999999999" is cut to the largest int, which ListIndex turns into -1.
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace nemrix
