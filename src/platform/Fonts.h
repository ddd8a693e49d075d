#pragma once
// The fonts the program's files and drawing code name ("ARIAL", "Courier New", "MS Sans Serif"…)
// and the free fonts that stand in for them. Arial, Times New Roman and Courier New have
// metric-compatible twins (Liberation Sans, Serif and Mono keep their widths), so a text laid
// out for the named font fits its box as designed. Every other name falls back to Liberation
// Sans. Names compare without regard to case. A name with no entry is kept when this machine has
// that family (a font the user chose from its list) and takes the fallback otherwise.
#include <QFont>
#include <QString>
#include <string_view>

namespace nemrix::platform {

// The family drawn for a font name.
QString FontFamily(const QString& name);
QString FontFamily(std::string_view latin1Name);

// A font of the family drawn for the name (other attributes at their defaults).
QFont MakeFont(const QString& name);
QFont MakeFont(const QString& name, int pixelSize, bool bold = false, bool italic = false);

// Makes Qt itself resolve the Windows names to their stand-ins (for fonts built from a name
// anywhere, e.g. stored in a file or typed by the user). Called once at start-up.
void InstallFontSubstitutions();

// The face the program's dialogs were laid out for (a small sans-serif of 8 points at 96 dots per
// inch, 11 pixels): with it the fixed layouts show their texts whole.
QFont DialogFont();
// Makes it the application's font (windows, dialogs, menus). Called once at start-up.
void InstallDialogFont();

}  // namespace nemrix::platform
