#pragma once
// TKitCustomMemo: the kit's multi-line text view on a bevel panel. Its text is a list of lines
// (CR LF between them in Text()); TKitMemoStrings is the Lines view that adds, replaces, deletes
// and clears lines, each change shown at once. The text area is a frameless plain-text editor
// laid out inside the bevel; read-only, scroll bars, font and colours follow the memo's settings.
#include <QString>
#include <QStringList>

#include "uikit/KitObject.h"
#include "uikit/ui/KitCustomBevelPanel.h"

class QPlainTextEdit;

namespace nemrix {

class TKitCustomMemo;

enum class TKitMemoScrollBarKind { skHorizontal, skVertical, skBoth, skAuto, skNone };

// The memo's lines. An empty memo has no line.
class TKitMemoStrings {
public:
    explicit TKitMemoStrings(TKitCustomMemo& memo) : memo_(memo) {}
    int GetCount() const;
    // Line i, or an empty text outside the lines.
    QString GetLine(int i) const;
    // Replaces line i (nothing outside the lines).
    void SetLine(int i, const QString& text);
    // Appends a line; the new count.
    int Add(const QString& text);
    void Delete(int i);
    void Clear();

private:
    TKitCustomMemo& memo_;
};

class TKitCustomMemo : public TKitCustomBevelPanel {
    Q_OBJECT
public:
    explicit TKitCustomMemo(QWidget* parent = nullptr);
    ~TKitCustomMemo() override;

    TKitMemoStrings& GetLines() { return lines_; }
    // The lines joined with CR LF.
    QString GetText() const;
    void SetText(const QString& text);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    TKitMemoScrollBarKind ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TKitMemoScrollBarKind kind);
    // 0 WordWrap, 1 WantTabs, 2 WantReturns, 3 Lined.
    bool GetBoolProp(int index) const;
    void SetBoolProp(int index, bool value);
    // The text's colour ($00BBGGRR); the font itself is the widget's font.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);
    // Background of the text area (the control's Color).
    void SetMemoColor(TColor value);

    TNotifyEvent OnDblClick;

    // The text area (tests read what it shows).
    const QPlainTextEdit& Editor() const { return *editor_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void FaceChanged(QObject* sender) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TKitMemoStrings;
    void ApplyColours();
    void LayoutEditor();
    void ShowAll();
    void ScrollToEnd();

    QPlainTextEdit* editor_;
    TKitMemoStrings lines_{*this};
    QStringList text_;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    bool wantTabs_ = false;
    bool wantReturns_ = true;
    bool lined_ = false;
    TKitMemoScrollBarKind scrollBars_ = TKitMemoScrollBarKind::skNone;
    TColor fontColor_ = 0x000000;
};

}  // namespace nemrix
