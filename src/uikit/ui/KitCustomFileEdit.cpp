#include "uikit/ui/KitCustomFileEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include "uikit/ui/KitLengthValidator.h"

namespace nemrix {

TKitCustomFileEdit::TKitCustomFileEdit(bool save, QWidget* owner) : QWidget(owner), save_(save) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString&) {
        if (OnChange) OnChange(this);
    });
    connect(button_, &QToolButton::clicked, this, [this] { Browse(); });
}

TKitCustomFileEdit::~TKitCustomFileEdit() = default;

void TKitCustomFileEdit::SetText(const QString& text) {
    QString t = text;
    if (maxLength_ > 0 && t.size() > maxLength_) t.truncate(maxLength_);
    if (edit_->text() == t) return;
    edit_->setText(t);
    edit_->setCursorPosition(0);
    edit_->deselect();
}

QString TKitCustomFileEdit::GetText() const { return edit_->text(); }

void TKitCustomFileEdit::SetIntProp(int index, int value) {
    if (index != 0) return;
    maxLength_ = std::max(0, value);
    // Limits typing only: a longer text already in the edit stays.
    TKitLengthValidator::Install(edit_, maxLength_);
}

QString TKitCustomFileEdit::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A description that already names its patterns in brackets gets them replaced.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p.isEmpty()) continue;
            for (const QString& v : {p, p.toLower(), p.toUpper()})
                if (!patterns.contains(v)) patterns.append(v);
        }
        if (description.isEmpty()) description = patterns.join(QLatin1Char(' '));
        lines.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return lines.join(QStringLiteral(";;"));
}

void TKitCustomFileEdit::Browse() {
    edit_->setFocus();
    QFileDialog dialog(window(), Title);
    dialog.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!Filter.isEmpty()) dialog.setNameFilter(QtFilter(Filter));
    if (!DefaultExt.isEmpty()) dialog.setDefaultSuffix(DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt);
    QString folder = InitialDir;
    const QFileInfo current(GetText());
    if (!GetText().isEmpty() && current.dir().exists()) folder = current.absolutePath();
    else if (save_ && !lastFolder_.isEmpty()) folder = lastFolder_;
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!GetText().isEmpty()) dialog.selectFile(current.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().first();
    if (save_) lastFolder_ = QFileInfo(chosen).absolutePath();
    SetText(chosen);
}

}  // namespace nemrix
