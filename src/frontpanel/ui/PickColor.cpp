/*
 * Runs the colour dialog around a small text file of custom colours: load the file, show the
 * dialog, and on OK write the colours back and return the choice. Both PickColor overloads go
 * through PickColorWith and differ in where the file is read and written. The dialog itself is
 * replaceable through Runner(), with RunPlatformColorDialog as the fallback when no runner is set.
 */
#include "frontpanel/ui/PickColor.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/stream/Codepage.h"
#include "core/files/Startup.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

TColorDialogRunner& Runner() {
    static TColorDialogRunner runner;
    return runner;
}

// Longest colours file worth reading: sixteen short lines and some slack for blanks and comments.
constexpr qint64 kMaxColorsFileSize = 64 * 1024;

}  // namespace

QColor ColorValueToQColor(TColorValue colour) {
    // Negative values have no RGB parts of their own and appear as the current palette's button
    // colour. Converting back yields that plain RGB value, so the negative code does not survive a
    // round trip.
    if (colour < 0) return QApplication::palette().color(QPalette::Button);
    const uint32_t c = uint32_t(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColorValue QColorToColorValue(const QColor& colour) {
    const QRgb rgb = colour.rgb();
    // Red sits in the lowest byte, the reverse of QRgb: pure red becomes 0x0000FF, pure blue
    // 0xFF0000. Alpha is dropped.
    return TColorValue(uint32_t(qRed(rgb)) | (uint32_t(qGreen(rgb)) << 8) | (uint32_t(qBlue(rgb)) << 16));
}

// The program's own settings follow its settings location (the user's copy when the program folder
// is not writable); before the main window has set one, the program folder holds them.
QString CustomColorsPath() {
    const TSettingsLocation& location = SettingsLocation();
    if (location.ProgramFolder().empty()) return PathToQ(ProgramFolder + kColorsName);
    return PathToQ(location.ReadPath(kColorsName));
}

QString CustomColorsSavePath() {
    const TSettingsLocation& location = SettingsLocation();
    if (location.ProgramFolder().empty()) return PathToQ(ProgramFolder + kColorsName);
    return PathToQ(location.PrepareWritable(kColorsName));
}

QByteArray CustomColorsText(const TCustomColors& colours) {
    QByteArray text;
    for (int i = 0; i < 16; ++i) {
        text += "Color";
        text += char('A' + i);
        text += '=';
        // The mask keeps a negative value to six digits; padding turns 0xFF into "0000FF".
        text += QByteArray::number(uint32_t(colours[i]) & 0xFFFFFFu, 16).toUpper().rightJustified(6, '0');
        text += "\r\n";
    }
    return text;
}

bool LoadCustomColors(const QString& path, TCustomColors& colours) {
    // Filled before the file is opened, so the caller has defined colours even when false is
    // returned.
    colours.fill(kNoCustomColor);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.read(kMaxColorsFileSize);
    if (file.error() != QFileDevice::NoError) return false;
    for (QByteArray line : data.split('\n')) {
        line = line.trimmed();  // also drops the CR of CR LF
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray name = line.left(eq).trimmed().toUpper();
        const QByteArray value = line.mid(eq + 1).trimmed();
        // The name was upper-cased and both sides trimmed, so " colorb = 00ff00" sets index 1.
        // Unusable lines are skipped without failing the load, and a repeated name overwrites the
        // earlier value.
        if (name.size() != 6 || !name.startsWith("COLOR")) continue;
        const int index = name[5] - 'A';
        if (index < 0 || index >= 16) continue;
        if (value.isEmpty() || value.size() > 8) continue;
        bool ok = false;
        const uint32_t v = value.toUInt(&ok, 16);
        if (!ok) continue;
        // Up to eight digits are accepted, but the top byte is cut off, so a loaded colour is
        // never negative.
        colours[index] = TColorValue(v & 0xFFFFFFu);
    }
    return true;
}

bool SaveCustomColors(const QString& path, const TCustomColors& colours) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(CustomColorsText(colours));
    // QSaveFile replaces the target at commit, which also reports earlier write errors; until then
    // an existing file stays as it was.
    return file.commit();
}

void SetColorDialogRunner(TColorDialogRunner runner) { Runner() = std::move(runner); }

bool RunPlatformColorDialog(TColorValue& colour, TCustomColors& custom, QWidget* parent) {
    // QColorDialog holds the custom colours for the whole application, not per dialog, so they are
    // set before each run and read back after OK.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ColorValueToQColor(custom[i]));
    QColorDialog dlg(ColorValueToQColor(colour), parent != nullptr ? parent : ActiveDialogParent());
    // The toolkit's own dialog: the platform's would not show the custom colours.
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted) return false;
    colour = QColorToColorValue(dlg.selectedColor());
    for (int i = 0; i < 16; ++i) custom[i] = QColorToColorValue(QColorDialog::customColor(i));
    return true;
}

namespace {

TColorValue PickColorWith(TColorValue colour, const QString& readFile, const std::function<QString()>& saveFile,
                          QWidget* parent) {
    TCustomColors custom;
    LoadCustomColors(readFile, custom);
    // The dialog works on a copy, so a runner that changes it and then reports cancel cannot
    // affect the result.
    TColorValue chosen = colour;
    const bool ok = Runner() ? Runner()(chosen, custom, parent) : RunPlatformColorDialog(chosen, custom, parent);
    if (!ok) return colour;
    // The save path is computed after OK because CustomColorsSavePath prepares a writable
    // location, which a cancelled dialog must not trigger. A failed save gives a warning and the
    // chosen colour still counts.
    const QString target = saveFile();
    if (!SaveCustomColors(target, custom))
        qWarning("The custom colours could not be saved to %s", qPrintable(target));
    return chosen;
}

}  // namespace

TColorValue PickColor(TColorValue colour, const QString& colorsFile, QWidget* parent) {
    return PickColorWith(colour, colorsFile, [&colorsFile] { return colorsFile; }, parent);
}

TColorValue PickColor(TColorValue colour, QWidget* parent) {
    return PickColorWith(colour, CustomColorsPath(), CustomColorsSavePath, parent);
}

}  // namespace nemrix
