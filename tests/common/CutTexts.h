#pragma once
// The texts of a shown window that its widgets cut: every caption (a label, a group box's title),
// check box, radio button and button whose text is wider than the room the widget gives it, where
// the widget is seen (its parents' edges, a scroll area's view, the window's edge included).
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace nemrix::test {

// The part of the widget's width that its parents up to its window leave in sight, in its own
// coordinates (a widget scrolled out of a view's height is not cut: it is a scroll away).
inline QRect SeenPart(const QWidget& widget) {
    QRect seen = widget.rect();
    for (const QWidget* w = &widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (parent == nullptr) break;
        const QRect edges(widget.mapFrom(parent, QPoint(0, 0)), parent->size());
        seen.setLeft(std::max(seen.left(), edges.left()));
        seen.setRight(std::min(seen.right(), edges.right()));
    }
    return seen;
}

// Whether the widget and every parent up to its window show.
inline bool Shows(const QWidget& widget) {
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        if (w->isHidden()) return false;
        if (w->isWindow()) break;
    }
    return true;
}

// The text as shown: without the mnemonic marks, its widest line's advance.
inline int TextAdvance(const QFontMetrics& metrics, QString text) {
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// One text that is cut: what it is, its text, the room it needs and the room it has.
inline std::string CutText(const QWidget& widget, const QString& text, int needed, int room) {
    return std::string(widget.metaObject()->className()) + " \"" + text.toStdString() + "\" (" +
           widget.objectName().toStdString() + ") needs " + std::to_string(needed) + ", has " + std::to_string(room);
}

// The room along the line that the part `inside` of the widget leaves in sight.
inline int RoomIn(const QWidget& widget, const QRect& inside) { return (inside & SeenPart(widget)).width(); }

inline std::vector<std::string> CutTexts(const QWidget& window) {
    std::vector<std::string> cut;
    const auto check = [&](const QWidget& w, const QString& text, int needed, const QRect& inside) {
        if (text.trimmed().isEmpty() || !Shows(w)) return;
        const int room = RoomIn(w, inside);
        if (needed > room) cut.push_back(CutText(w, text, needed, room));
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        const QString text = label->text();
        // Words that wrap onto more lines and pictures are not lines of text.
        if (label->wordWrap() || Qt::mightBeRichText(text) || text.isEmpty()) continue;
        QRect inside = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
        if (label->indent() > 0) inside.adjust(label->indent(), 0, 0, 0);
        check(*label, text, TextAdvance(label->fontMetrics(), text), inside);
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const QString text = button->text();
        if (text.isEmpty()) continue;
        const QStyle* style = button->style();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const int advance = TextAdvance(button->fontMetrics(), text);
        if (qobject_cast<const QCheckBox*>(button) != nullptr) {
            check(*button, text, advance, style->subElementRect(QStyle::SE_CheckBoxContents, &option, button));
        } else if (qobject_cast<const QRadioButton*>(button) != nullptr) {
            check(*button, text, advance, style->subElementRect(QStyle::SE_RadioButtonContents, &option, button));
        } else if (qobject_cast<const QPushButton*>(button) != nullptr) {
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(*button, text, advance + icon, style->subElementRect(QStyle::SE_PushButtonContents, &option, button));
        } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) continue;
            const int icon = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull()
                                 ? tool->iconSize().width() + 4
                                 : 0;
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            check(*button, text, advance + icon, button->rect().adjusted(frame, 0, -frame, 0));
        }
    }
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        const QString text = box->title();
        if (text.isEmpty()) continue;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = text;
        option.subControls = QStyle::SC_GroupBoxLabel;
        if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The title's room: from where it starts to the box's right edge.
        check(*box, text, TextAdvance(box->fontMetrics(), text), QRect(label.left(), label.top(), box->width() - label.left(), label.height()));
    }
    return cut;
}

}  // namespace nemrix::test
