#include "uikit/ui/KitBrowseEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace nemrix {

TKitBrowseEdit::TKitBrowseEdit(QWidget* owner) : QWidget(owner) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    button_->setAutoRaise(true);
    button_->setFixedWidth(18);
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString&) {
        if (OnChange) OnChange(this);
    });
    connect(button_, &QToolButton::clicked, this, [this] { Browse(); });
}

TKitBrowseEdit::~TKitBrowseEdit() = default;

void TKitBrowseEdit::SetText(const QString& text) {
    if (edit_->text() == text) return;
    edit_->setText(text);
    edit_->setCursorPosition(0);
}

QString TKitBrowseEdit::GetText() const { return edit_->text(); }

void TKitBrowseEdit::Browse() {
    edit_->setFocus();
    const QString start = StartWithLast && !GetText().isEmpty() ? GetText() : QString();
    QString chosen;
    if (ChooseFolder) {
        chosen = ChooseFolder(window(), Title, start);
    } else {
        chosen = QFileDialog::getExistingDirectory(window(), Title, start);
    }
    if (chosen.isEmpty()) return;
    if (!chosen.endsWith(QLatin1Char('/'))) chosen += QLatin1Char('/');
    SetText(chosen);
    if (OnDlgChange) OnDlgChange(this);
}

}  // namespace nemrix
