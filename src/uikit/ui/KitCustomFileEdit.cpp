#include "uikit/ui/KitCustomFileEdit.h"
#include "uikit/ui/KitFileDialog.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace nemrix {

TKitCustomFileEdit::TKitCustomFileEdit(bool save, QWidget* owner) : TKitCustomBrowseEdit(owner), save_(save) {}

TKitCustomFileEdit::~TKitCustomFileEdit() = default;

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
    setFocus();
    TKitFileDialog dialog(window(), Title);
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
    if (OnDlgChange) OnDlgChange(this);
}

}  // namespace nemrix
