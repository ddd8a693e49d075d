#pragma once
// File and folder names as the system has them. On Linux a name is any sequence of bytes, in
// practice UTF-8; the program carries it in a std::string of those bytes from the command line,
// the dialogs, the settings and the folders to every open, save, list and rename. A name never
// passes through the 8-bit code page of the engine's texts (core/stream/Codepage.h): that page
// has no "Ł", "Д" or "数", and every such character would become "?".
//
// The one conversion to and from Qt is here (QFile's own encoding of names). Where an engine text
// (a text pin, a caption the user typed) names a file, PathFromText carries its characters over
// without loss; where a name is shown inside an engine text (a hint, a text pin), PathToText puts
// "?" for what the code page lacks, and such a text must never name a file again.
#include <QString>
#include <string>

namespace nemrix {

// A file name for Qt (QFile, QDir, QFileInfo, dialogs, messages).
QString PathToQ(const std::string& name);
// A name Qt gave (a dialog, QDir, QCoreApplication::applicationDirPath) as the system's bytes.
std::string PathFromQ(const QString& name);

// An engine text (Windows-1252) that names a file: the same characters as a file name.
std::string PathFromText(const std::string& cp1252);
// A file name inside an engine text: characters the code page lacks become "?".
std::string PathToText(const std::string& name);
// Whether PathToText keeps the name whole (every character has its place in the code page).
bool PathFitsText(const std::string& name);

// A name an engine text gave that holds a "?": no file on Windows can have one, so it stands for a
// character a code-page conversion lost. Such a name is refused rather than opened or created.
bool PathLostInText(const std::string& name);

// A name read from a settings or history file: this program stores names as the system's bytes
// (UTF-8); a file written by a program that kept names in the code page holds 8-bit bytes that are
// no UTF-8, and those are read as code-page characters. ASCII names read the same either way.
std::string PathFromStored(const std::string& stored);

// A name in a fixed 8-bit field of a stored record (no tag tells how its bytes are meant): a name
// the code page holds is stored in it, byte for byte as before; any other name in its UTF-8 form.
std::string PathToRecordField(const std::string& name);
// The name such a field holds: UTF-8 where its bytes are UTF-8 of characters beyond the code page,
// otherwise the code page's characters (every field written before).
std::string PathFromRecordField(const std::string& field);

// The path as it exists here. A name a project gives may differ in letter case from the file it
// means (projects come from a system whose names ignore case): each part of the path, folders and
// the file alike, that does not exist with its letters is the one entry of its folder whose name
// differs from it only in letter case, when the folder holds exactly one such entry. A part that
// exists as written always stays; with no such entry or with two or more, the part stays as given
// (and so does the rest of the path). Letter case is compared on the names as UTF-8 with Unicode
// case folding; a name that is no valid UTF-8 matches only itself. "." and ".." stay as they are.
// Every part found is an entry of the folder its part names, so the path leads nowhere the name
// did not: where it may be read or written is judged on the result as on any other path.
std::string PathAsItExists(const std::string& path);

}  // namespace nemrix
