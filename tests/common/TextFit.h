/*
 * Shows a window so that its layouts settle, then compares, in pixels, the width each text needs
 * with the width its widget leaves for it. ClippedTexts walks the descendant widgets, with one
 * branch per kind of widget to work out both widths; ShownText and LongestLine supply the needed
 * width, and a local check turns each shortfall into a message. A QApplication must exist, and the
 * window is hidden on return even if it was visible before.
 */
#pragma once
// Measures the texts of a laid-out window against the room their widgets give them: labels,
// push buttons, check and radio boxes, group box titles and table headers. Each text that does
// not fit is reported with what it needs and what it has, so a test can show all at once.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <algorithm>
#include <string>
#include <vector>

namespace nemrix::test {

// The text as shown: without the "&" of a mnemonic ("&&" shows one "&").
inline QString ShownText(QString text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "&" before another character is dropped and that character is taken as it is, so "A &&
        // B" gives "A & B" and "E&xit" gives "Exit". A "&" at the very end stays.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

inline int LongestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    // horizontalAdvance measures a string as one line, so the lines are measured apart; an empty
    // text gives width 0.
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline std::vector<std::string> ClippedTexts(QWidget& window) {
    window.show();
    // Handles the layout events that show() posts; without it the sizes read below could be those
    // from before the layout.
    QApplication::processEvents();
    std::vector<std::string> clipped;
    const auto check = [&clipped](const QWidget* w, const QString& text, int need, int room) {
        if (need <= room) return;
        clipped.push_back(std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" needs " +
                          std::to_string(need) + " px, has " + std::to_string(room));
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Also leaves out widgets inside a hidden parent, such as the pages behind the current
        // tab.
        if (!w->isVisibleTo(&window)) continue;
        const QFontMetrics metrics(w->font());
        QStyle* style = w->style();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A wrapping label can break its text into more lines, so one width says nothing about
            // it.
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
            QString text = label->text();
            // Measured raw, the tags would count as text: "<b>Name</b>" shows four characters. A
            // PlainText label does show its tags, so its text is kept.
            if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            // indent() is negative while unset; subtracted as it is, it would add to the room.
            const int indent = std::max(label->indent(), 0);
            check(label, text, LongestLine(metrics, ShownText(text)),
                  label->contentsRect().width() - 2 * label->margin() - indent);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The style may give a default or flat button a different contents rectangle, so the
            // option must carry both flags.
            if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
            if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
            const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // Icon and text share the contents rectangle: a 16 px icon takes 20 px with its gap.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(button, button->text(), metrics.horizontalAdvance(ShownText(button->text())) + icon, room.width());
        } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
            auto* box = static_cast<QAbstractButton*>(w);
            if (box->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
            const QRect room = style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                                     &option, box);
            check(box, box->text(), metrics.horizontalAdvance(ShownText(box->text())), room.width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty()) continue;
            // The title sits inside the frame with a few pixels on either side.
            check(group, group->title(), metrics.horizontalAdvance(ShownText(group->title())) + 16, group->width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->model() == nullptr || header->orientation() != Qt::Horizontal) continue;
            const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                // A hidden section has size 0 and would be reported for any text.
                if (header->isSectionHidden(i)) continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                check(header, text, LongestLine(metrics, text) + margin, header->sectionSize(i));
            }
        }
    }
    window.hide();
    return clipped;
}

}  // namespace nemrix::test
