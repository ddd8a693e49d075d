/*
 * Builds Qt file dialogs and rewrites part of what their detail view shows. Each static function
 * makes a dialog on the stack, sets its mode and hands it to Chosen, which runs it and returns one
 * path or an empty text. The constructor puts a proxy model over Qt's file model, and that proxy
 * replaces the size, type and date texts and passes on the rest. It reads the dialog's name
 * filters again whenever it needs a type, so filters may change at any time. Showing the dialog
 * widens those three columns, and accepting it can first check the folder.
 */
#include "uikit/ui/KitFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeView>

#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

// The dialog's files as the program's language writes them: sizes and dates in the default
// locale, the types of the program's own files from the dialog's filters.
class TSessionFileModel : public QIdentityProxyModel {
public:
    // The dialog is also the parent, so it owns the model.
    explicit TSessionFileModel(QFileDialog* dialog) : QIdentityProxyModel(dialog), dialog_(dialog) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Columns 1 to 3 of Qt's file model are size, type and date. The name in column 0 and
        // every role but the display text, icons for example, go through unchanged, as does
        // everything while no file model is set as the source.
        if (role != Qt::DisplayRole || files == nullptr || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale;
        switch (index.column()) {
            case 1:
                if (!files->isDir(source)) return locale.formattedDataSize(files->size(source));
                break;
            case 2:
                if (!files->isDir(source)) {
                    // suffix() is what follows the last dot, so "Plan.PRJ" is looked up as "prj".
                    // An empty result means no filter describes the file, and Qt's own type text
                    // is used.
                    const QString type = FilterTypes().value(files->fileInfo(source).suffix().toLower());
                    if (!type.isEmpty()) return type;
                }
                break;
            case 3: {
                const QDateTime modified = files->lastModified(source);
                if (modified.isValid()) return locale.toString(modified, QLocale::ShortFormat);
                break;
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    // The widest type the filters name.
    QString WidestType(const QFontMetrics& metrics) const {
        // Stays empty when no filter names a single suffix; the type column then asks for no more
        // than the margin.
        QString widest;
        for (const QString& type : FilterTypes()) {
            if (metrics.horizontalAdvance(type) > metrics.horizontalAdvance(widest)) widest = type;
        }
        return widest;
    }

private:
    // Suffix (lower case) -> the description of the filter that names that suffix alone; built
    // again when the dialog's filters changed.
    const QHash<QString, QString>& FilterTypes() const {
        const QStringList filters = dialog_->nameFilters();
        // The view asks for texts cell by cell, so the filters are parsed only when the list
        // differs from the one last seen. The returned reference shows the new contents after a
        // rebuild.
        if (filters == filters_) return types_;
        filters_ = filters;
        types_.clear();
        // Splits "Projekt (*.prj)" into "Projekt" and "*.prj". Only the last pair of brackets
        // counts as patterns; a filter without one is skipped.
        static const QRegularExpression shape(QStringLiteral("^(.*\\S)\\s*\\(([^()]*)\\)\\s*$"));
        for (const QString& filter : filters) {
            const QRegularExpressionMatch m = shape.match(filter);
            if (!m.hasMatch()) continue;
            QString suffix;
            bool single = true;
            for (const QString& pattern : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // A pattern not starting with "*." gives an empty suffix and rules the filter out.
                // "*.jpg *.JPG" still counts as one suffix, while "*.jpg *.png" fails at its
                // second pattern and "*.*" at its wildcard.
                const QString s = pattern.startsWith(QStringLiteral("*.")) ? pattern.mid(2).toLower() : QString();
                if (s.isEmpty() || s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')) ||
                    (!suffix.isEmpty() && s != suffix)) {
                    single = false;
                    break;
                }
                suffix = s;
            }
            // When two filters name the same suffix, the first one's description is kept.
            if (single && !suffix.isEmpty() && !types_.contains(suffix)) types_.insert(suffix, m.captured(1));
        }
        return types_;
    }

    QFileDialog* dialog_;
    // Mutable because data() is const and fills this cache on demand.
    mutable QStringList filters_;
    mutable QHash<QString, QString> types_;
};

QString Chosen(TKitFileDialog& dialog) {
    if (KitRunDialog(dialog) != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

TKitFileDialog::TKitFileDialog(QWidget* parent, const QString& caption, const QString& directory,
                               const QString& filter)
    : QFileDialog(parent, caption, directory, filter) {
    // Must come before the proxy model is set: the proxy and the tree view belong to Qt's widget
    // dialog, which a native dialog does not use.
    setOption(QFileDialog::DontUseNativeDialog);
    setProxyModel(new TSessionFileModel(this));
}

void TKitFileDialog::showEvent(QShowEvent* event) {
    // "treeView" is the object name Qt gives its detail view. If the view is not found, the
    // widening is skipped and the dialog still works.
    auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
    // The model class has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    auto* files = dynamic_cast<TSessionFileModel*>(proxyModel());
    if (view != nullptr && files != nullptr) {
        // Qt sizes the columns for English texts; a column keeps a width the user gave it when
        // that is wider.
        QHeaderView* header = view->header();
        const QFontMetrics metrics(view->font());
        const int margin = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
        const QLocale locale;
        // Samples of long texts: 1023 is the largest size still written in bytes, with four
        // digits, and the date has two digits in its month, day, hour and minute.
        const QString widest[3] = {
            locale.formattedDataSize(1023), files->WidestType(metrics),
            locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat)};
        for (int i = 0; i < 3; ++i) {
            const int width = metrics.horizontalAdvance(widest[i]) + margin;
            // The sections are shifted by one to skip the name column. With a text 60 wide and a
            // margin of 20, a column of 70 grows to 80 and one of 95 stays.
            if (header->sectionSize(1 + i) < width) header->resizeSection(1 + i, width);
        }
    }
    QFileDialog::showEvent(event);
}

void TKitFileDialog::accept() {
    if (PathMustExist) {
        const QStringList files = selectedFiles();
        // Only the folder of the first selected file is checked. Returning without the base call
        // keeps the dialog open; an empty selection is left to Qt.
        if (!files.isEmpty() && !QFileInfo(files.first()).dir().exists()) {
            KitMessageBox(this, QMessageBox::Warning, windowTitle(),
                          KitDialogText("Der Pfad existiert nicht.", "The path does not exist.",
                                        "Le chemin n\u2019existe pas."));
            return;
        }
    }
    QFileDialog::accept();
}

QString TKitFileDialog::OpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                     const QString& filter) {
    TKitFileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Chosen(dialog);
}

QString TKitFileDialog::SaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                     const QString& filter, const QString& defaultSuffix) {
    TKitFileDialog dialog(parent, caption, directory, filter);
    dialog.PrepareSave(defaultSuffix);
    return Chosen(dialog);
}

void TKitFileDialog::PrepareSave(const QString& defaultSuffix) {
    setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type the name of a file that does not exist yet.
    setFileMode(QFileDialog::AnyFile);
    // Qt adds the default suffix to the typed name before its overwrite question.
    setDefaultSuffix(defaultSuffix.startsWith(QLatin1Char('.')) ? defaultSuffix.mid(1) : defaultSuffix);
}

QString TKitFileDialog::ExistingDirectory(QWidget* parent, const QString& caption, const QString& directory) {
    TKitFileDialog dialog(parent, caption, directory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return Chosen(dialog);
}

}  // namespace nemrix
