/*
 * Draws a small multi-line hint box near the mouse. ShowScreenTextAt hides the box for an empty
 * text; otherwise it stores a changed text, which also splits it into lines and fixes the size,
 * and then places and raises the box. paintEvent draws the stored lines with the same font that
 * was used for measuring, so text and box fit each other.
 */
#include "core/ui/Hintbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "platform/Fonts.h"

namespace nemrix {

THintBox::THintBox(QWidget* parent) : QWidget(parent) {
    font_ = platform::MakeFont(QStringLiteral("Arial"));
    font_.setPixelSize(12);
    setFont(font_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

// "a\rb\r" gives "a" and "b", while "a\r\r" gives "a" and an empty line, as just one final return
// is dropped.
QStringList THintBox::SplitLines(const QString& text) {
    QString t = text;
    if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
    return t.split(QLatin1Char('\r'));  // never empty: "" gives one empty line
}

bool THintBox::SetHintText(const std::string& text) { return SetScreenText(FromCp1252(text)); }

std::string THintBox::HintText() const { return ToCp1252(text_); }

bool THintBox::SetScreenText(const QString& text) {
    if (text == text_) return false;
    text_ = text;
    // A line feed that follows a carriage return belongs to the line break.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    lines_ = SplitLines(t);
    QFontMetrics fm(font_);
    int width = 0, height = 0;
    for (const QString& line : lines_) {
        width = std::max(width, fm.horizontalAdvance(line));
        height += fm.height();
    }
    resize(width + 7, height + 5);
    repaint();
    return true;
}

// With a mouse at (280, 50), a box of 100 by 20 and a window 300 wide, 380 exceeds 290, so x
// becomes 190 and y 25.
QPoint THintBox::PlaceAbove(QPoint mouse, QSize box, int windowWidth) {
    int x = mouse.x();
    if (x + box.width() > windowWidth - 10) x = windowWidth - box.width() - 10;
    return QPoint(x, mouse.y() - box.height() - 5);
}

void THintBox::ShowAt(const std::string& text, QPoint mouse) { ShowScreenTextAt(FromCp1252(text), mouse); }

void THintBox::ShowScreenTextAt(const QString& text, QPoint mouse) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    // The box is hidden while text and size change, so the new text does not flash up at the old
    // place.
    if (text != text_) {
        hide();
        SetScreenText(text);
    }
    // Without a parent this width makes the limit in PlaceAbove equal to the box's right edge, so
    // x stays at the mouse.
    const int windowWidth = parentWidget() ? parentWidget()->width() : width() + 10 + mouse.x();
    move(PlaceAbove(mouse, size(), windowWidth));
    show();
    raise();
}

void THintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(QToolTip::palette().color(QPalette::ToolTipBase));
    p.drawRect(0, 0, w - 2, h - 2);  // (0,0)-(w-1,h-1) exclusive, as the platform draws rectangles
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(2, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, h - 1, w - 1, 2);
    p.setFont(font_);
    QFontMetrics fm(font_);
    int y = 2;
    for (const QString& line : lines_) {
        p.drawText(QRect(3, y, w - 3, fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        y += fm.height();
    }
}

}  // namespace nemrix
