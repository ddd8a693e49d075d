#pragma once
// The multi-line tooltip panel that follows the mouse over the board and the front panel. It never
// takes mouse input; its owner places and shows it.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

namespace nemrix {

class THintBox : public QWidget {
    Q_OBJECT
public:
    explicit THintBox(QWidget* parent = nullptr);

    // Stores the text (Windows-1252), sizes the box and repaints it; nothing when the text is the
    // current one. Returns whether anything changed.
    bool SetHintText(const std::string& text);
    // The same for a text as the screen shows it (a file name in it as the system has it).
    bool SetScreenText(const QString& text);
    // The text shown, in Windows-1252 ("?" for what the code page lacks) and as shown.
    std::string HintText() const;
    const QString& ScreenText() const { return text_; }
    const QStringList& Lines() const { return lines_; }

    // What the owners do with a hint at the mouse (mouse position in the parent's coordinates):
    // an empty text hides the box; otherwise the text is set, the box placed with its bottom 5
    // pixels above the mouse and its right edge at least 10 pixels inside the parent's width,
    // shown and raised.
    void ShowAt(const std::string& text, QPoint mouse);
    void ShowScreenTextAt(const QString& text, QPoint mouse);
    // The top-left corner ShowAt uses for a box of this size.
    static QPoint PlaceAbove(QPoint mouse, QSize box, int windowWidth);

    // The text split into its lines: one carriage return at the very end is dropped first; every
    // further carriage return starts a new line; at least one line.
    static QStringList SplitLines(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QStringList lines_{QString()};
    QFont font_;
};

}  // namespace nemrix
