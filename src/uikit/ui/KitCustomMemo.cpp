#include "uikit/ui/KitCustomMemo.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace nemrix {

// =============================================================================== lines

int TKitMemoStrings::GetCount() const { return static_cast<int>(memo_.text_.size()); }

QString TKitMemoStrings::GetLine(int i) const {
    return i >= 0 && i < memo_.text_.size() ? memo_.text_[i] : QString();
}

void TKitMemoStrings::SetLine(int i, const QString& text) {
    if (i < 0 || i >= memo_.text_.size() || memo_.text_[i] == text) return;
    memo_.text_[i] = text;
    QTextCursor cursor(memo_.editor_->document()->findBlockByNumber(i));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    memo_.ScrollToEnd();
}

int TKitMemoStrings::Add(const QString& text) {
    memo_.text_.append(text);
    if (memo_.text_.size() == 1) {
        memo_.editor_->setPlainText(text);
    } else {
        QTextCursor cursor(memo_.editor_->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(text);
    }
    memo_.ScrollToEnd();
    return GetCount();
}

void TKitMemoStrings::Delete(int i) {
    if (i < 0 || i >= memo_.text_.size()) return;
    memo_.text_.removeAt(i);
    if (memo_.text_.isEmpty()) {
        memo_.editor_->clear();
        return;
    }
    QTextCursor cursor(memo_.editor_->document()->findBlockByNumber(i));
    if (i < memo_.text_.size()) {
        // The line and the break after it.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else {
        // The last line keeps the break before it out: take that break with it.
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void TKitMemoStrings::Clear() {
    memo_.text_.clear();
    memo_.editor_->clear();
}

// =============================================================================== memo

TKitCustomMemo::TKitCustomMemo(QWidget* parent) : TKitCustomBevelPanel(parent), editor_(new QPlainTextEdit(this)) {
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setUndoRedoEnabled(false);
    editor_->viewport()->installEventFilter(this);
    editor_->setContextMenuPolicy(Qt::NoContextMenu);
    resize(185, 89);
    SetScrollBars(TKitMemoScrollBarKind::skNone);
    SetBoolProp(0, true);
    ApplyColours();
    LayoutEditor();
}

void TKitCustomMemo::LayoutEditor() { editor_->setGeometry(AlignRect().ToQRect()); }

void TKitCustomMemo::FaceChanged(QObject* sender) {
    TKitCustomBevelPanel::FaceChanged(sender);
    LayoutEditor();
}

TKitCustomMemo::~TKitCustomMemo() = default;

QString TKitCustomMemo::GetText() const { return text_.join(QStringLiteral("\r\n")); }

void TKitCustomMemo::SetText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_ = plain.isEmpty() ? QStringList() : plain.split(QLatin1Char('\n'));
    ShowAll();
}

void TKitCustomMemo::ShowAll() {
    editor_->setPlainText(text_.join(QLatin1Char('\n')));
    ScrollToEnd();
}

void TKitCustomMemo::ScrollToEnd() {
    QTextCursor cursor(editor_->document());
    cursor.movePosition(QTextCursor::End);
    editor_->setTextCursor(cursor);
    editor_->ensureCursorVisible();
}

void TKitCustomMemo::SetReadOnly(bool value) {
    readOnly_ = value;
    editor_->setReadOnly(value);
}

void TKitCustomMemo::SetScrollBars(TKitMemoScrollBarKind kind) {
    scrollBars_ = kind;
    using K = TKitMemoScrollBarKind;
    const bool horizontal = kind == K::skHorizontal || kind == K::skBoth;
    const bool vertical = kind == K::skVertical || kind == K::skBoth;
    const Qt::ScrollBarPolicy automatic = Qt::ScrollBarAsNeeded;
    editor_->setHorizontalScrollBarPolicy(kind == K::skAuto ? (wordWrap_ ? Qt::ScrollBarAlwaysOff : automatic)
                                          : horizontal      ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(kind == K::skAuto ? automatic
                                        : vertical        ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
}

bool TKitCustomMemo::GetBoolProp(int index) const {
    switch (index) {
        case 0: return wordWrap_;
        case 1: return wantTabs_;
        case 2: return wantReturns_;
        case 3: return lined_;
        default: return false;
    }
}

void TKitCustomMemo::SetBoolProp(int index, bool value) {
    switch (index) {
        case 0:
            wordWrap_ = value;
            editor_->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            SetScrollBars(scrollBars_);
            break;
        case 1:
            wantTabs_ = value;
            editor_->setTabChangesFocus(!value);
            break;
        case 2: wantReturns_ = value; break;
        case 3:
            lined_ = value;
            update();
            break;
        default: break;
    }
}

void TKitCustomMemo::SetFontColor(TColor value) {
    fontColor_ = value;
    ApplyColours();
}

void TKitCustomMemo::SetMemoColor(TColor value) {
    SetColor(value);
    ApplyColours();
}

void TKitCustomMemo::ApplyColours() {
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, KitColor(Color()));
    palette.setColor(QPalette::Window, KitColor(Color()));
    palette.setColor(QPalette::Text, KitColor(fontColor_));
    editor_->setPalette(palette);
}

void TKitCustomMemo::resizeEvent(QResizeEvent* e) {
    TKitCustomBevelPanel::resizeEvent(e);
    LayoutEditor();
}

void TKitCustomMemo::changeEvent(QEvent* e) {
    TKitCustomBevelPanel::changeEvent(e);
    if (e->type() == QEvent::FontChange) editor_->setFont(font());
}

bool TKitCustomMemo::eventFilter(QObject* watched, QEvent* e) {
    if (watched == editor_->viewport() && e->type() == QEvent::MouseButtonDblClick && OnDblClick) {
        OnDblClick(this);
        return true;
    }
    return TKitCustomBevelPanel::eventFilter(watched, e);
}

}  // namespace nemrix
