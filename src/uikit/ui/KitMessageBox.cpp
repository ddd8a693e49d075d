/*
 * Shows a modal message box and reports which standard button ended it. The text first has its
 * line breaks unified and is set as plain text, so markup in it stays literal. The answer comes
 * from the clicked button, or else from the result code of exec.
 */
#include "uikit/ui/KitMessageBox.h"

#include <QAbstractButton>

namespace nemrix {

QString KitMessageText(const QString& text) {
    QString shown = text;
    // The pair goes first: replacing "\r" first would turn "a\r\nb" into "a\n\nb", two breaks for
    // one.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::StandardButton KitMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          const std::function<void(QMessageBox&)>& prepare) {
    QMessageBox box(icon, caption, KitMessageText(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    // Runs after defaultButton is set, so a default chosen here wins.
    if (prepare) prepare(box);
    const int result = box.exec();
    if (QAbstractButton* clicked = box.clickedButton()) {
        const QMessageBox::StandardButton pressed = box.standardButton(clicked);
        if (pressed != QMessageBox::NoButton) return pressed;
    }
    // Reached without a clicked standard button; the code counts only if it is one of the offered
    // buttons.
    const auto ended = static_cast<QMessageBox::StandardButton>(result);
    if (ended != QMessageBox::NoButton && buttons.testFlag(ended)) return ended;
    return QMessageBox::NoButton;
}

}  // namespace nemrix
