/*
 * Connects a browse edit to the open and save file dialogs. Browse turns the edit's properties
 * into dialog settings, picks the starting folder, runs the dialog and writes an accepted name
 * back as the text. The save_ flag, fixed at construction, decides the glyph, the dialog mode and
 * whether a name goes through TakeName, which also remembers its folder. OnBeforeBrowse comes
 * after all settings are made, so a handler can still change them.
 */
#include "uikit/ui/KitCustomFileEdit.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitFileDialog.h"

namespace nemrix {

namespace {

// The button glyphs, 16 x 16 on the white key colour: an opened folder for the open edit, a disk
// for the save edit.
QImage FileGlyph(bool save) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    const QRgb ink = qRgb(0, 0, 0);
    auto dot = [&image](int x, int y, QRgb c) { image.setPixel(x, y, c); };
    auto box = [&dot](int x0, int y0, int x1, int y1, QRgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, c);
    };
    if (save) {
        const QRgb body = qRgb(0, 64, 160), label = qRgb(255, 255, 255), slider = qRgb(160, 160, 160);
        box(1, 1, 14, 14, ink);
        box(2, 2, 13, 13, body);
        box(4, 2, 11, 7, label);
        for (int x = 5; x <= 10; ++x) dot(x, 4, qRgb(128, 128, 128));
        box(4, 10, 11, 13, slider);
        box(9, 11, 10, 12, body);
        return image;
    }
    const QRgb back = qRgb(200, 160, 40), face = qRgb(255, 220, 96);
    // The folder's back with its tab.
    for (int x = 1; x <= 5; ++x) dot(x, 3, ink);
    for (int x = 6; x <= 12; ++x) dot(x, 4, ink);
    for (int y = 3; y <= 13; ++y) dot(0, y, ink);
    for (int y = 4; y <= 7; ++y) dot(13, y, ink);
    box(1, 4, 5, 12, back);
    box(6, 5, 12, 7, back);
    // The opened front, leaning to the right.
    for (int x = 3; x <= 15; ++x) dot(x, 8, ink);
    for (int x = 1; x <= 12; ++x) dot(x, 13, ink);
    for (int y = 9; y <= 12; ++y) {
        // The front leans: over the four rows the left edge runs 3, 3, 2, 2 and the right edge 14,
        // 13, 12, 11.
        const int left = 3 - (y - 9) / 2, right = 14 - (y - 9);
        dot(left, y, ink);
        dot(right, y, ink);
        for (int x = left + 1; x < right; ++x) dot(x, y, face);
    }
    return image;
}

}  // namespace

TKitCustomFileEdit::TKitCustomFileEdit(bool save, QWidget* owner) : TKitCustomBrowseEdit(owner), save_(save) {
    // Button 0 must already exist when the base constructor returns, since it is only given its
    // look here.
    TKitSpecialButton* button = CustomButtons()->Item(0);
    button->SetCaption(QString());
    button->SetGlyph(FileGlyph(save));
}

TKitCustomFileEdit::~TKitCustomFileEdit() = default;

QString TKitCustomFileEdit::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    // Descriptions and patterns are taken in pairs, so a last description without patterns is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A description that already names its patterns in brackets gets them replaced.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p.isEmpty()) continue;
            // The pattern is listed as written, in lower case and in upper case, without
            // duplicates: "*.Grf" gives "*.Grf *.grf *.GRF", while "*.GRF" gives just two entries.
            for (const QString& v : {p, p.toLower(), p.toUpper()})
                if (!patterns.contains(v)) patterns.append(v);
        }
        // An empty description would leave a line with nothing but brackets, so the patterns stand
        // in for it: "|*.txt" becomes "*.txt *.TXT (*.txt *.TXT)".
        if (description.isEmpty()) description = patterns.join(QLatin1Char(' '));
        lines.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return lines.join(QStringLiteral(";;"));
}

void TKitCustomFileEdit::SetFilenameOnly(bool value) { ChangeDisplayRule(filenameOnly_, value); }

void TKitCustomFileEdit::TakeName(const QString& name) {
    const QFileInfo info(name);
    // A bare name says nothing about a folder, so the remembered one stays. "/data/a.grf" sets it
    // to "/data".
    if (name.contains(QLatin1Char('/'))) lastFolder_ = info.path();
    SetFullText(name);
}

bool TKitCustomFileEdit::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool handled = TKitCustomBrowseEdit::KeyDown(key, modifiers);
    // The whole typed name stays the text; only its folder is remembered.
    if (save_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) TakeName(GetText());
    return handled;
}

void TKitCustomFileEdit::Browse() {
    setFocus();
    TKitFileDialog dialog(window(), Title);
    if (save_) {
        dialog.PrepareSave(DefaultExt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(Options & ofFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    // The Qt option is the negative of ours: it is set when ofOverwritePrompt is missing.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    dialog.setOption(QFileDialog::DontResolveSymlinks, (Options & ofNoDereferenceLinks) != 0);
    if (Options & ofForceShowHidden) dialog.setFilter(dialog.filter() | QDir::Hidden);
    // A file that must exist implies a folder that must exist, so either option turns this check
    // on.
    dialog.PathMustExist = (Options & (ofPathMustExist | ofFileMustExist)) != 0;
    if (!Filter.isEmpty()) dialog.setNameFilter(QtFilter(Filter));
    if (!save_ && !DefaultExt.isEmpty()) {
        dialog.setDefaultSuffix(DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt);
    }
    const QString text = Filename();
    QString folder = InitialDir;
    const QFileInfo current(text);
    // The slash test is needed because QFileInfo resolves a bare name against the current
    // directory, which would then win over InitialDir. The order is the text's existing folder,
    // then InitialDir, then, for the save edit with InitialDir empty, the remembered folder.
    if (!text.isEmpty() && text.contains(QLatin1Char('/')) && current.dir().exists()) folder = current.absolutePath();
    else if (folder.isEmpty() && save_ && !lastFolder_.isEmpty()) folder = lastFolder_;
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    // The folder has been dealt with above, so just the name part is preselected, even when the
    // text's own folder does not exist.
    if (!text.isEmpty()) dialog.selectFile(current.fileName());
    if (OnBeforeBrowse) OnBeforeBrowse(&dialog);
    if (KitRunDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().first();
        if (save_) TakeName(chosen);
        else SetFullText(chosen);
        if (OnDlgChange) OnDlgChange(this);
    }
    // This also runs after a cancelled dialog, unlike OnDlgChange.
    if (OnBrowse) OnBrowse(&dialog);
}

}  // namespace nemrix
