#pragma once
// Where an instrument's automatic save goes (the Y(t) recorder's recording when it stops, the pen
// plotter's picture on its hotkey): always directly into the "Data" folder the program writes into
// (DataWriteFolder), never beside or above it, and never over an earlier save of the same second.
#include <string>

namespace nemrix {

// The file for a save named by `stem` (the element's prefix or hint) with `extension` (".GRF",
// ".JPG"). Stamped: the stem, a blank, the short date, a blank and the long time (date and time
// with the characters a file name cannot hold as "_"); unstamped: the stem alone. Every ':' then
// becomes '.', and '/' and '\' become '_', so the name cannot leave the folder. A stamped name
// that exists already gets " (2)", " (3)" … before the extension; an unstamped one is written
// over. The "Data" folder is created when it is missing (a failure shows when the file is
// written). The stem is an engine text: its characters go into the name whole (PathFromText); the
// result is a file name (the system's bytes).
std::string AutoSaveFileName(const std::string& stem, const std::string& extension, bool stamped);
// The data folder is written only as files of the program's own: a symbolic link (also one that
// leads nowhere) or what is no regular file in the place of an automatic save's file is refused,
// never written through (EFileError naming the file).
void RefuseAutoSavePlace(const std::string& file);

}  // namespace nemrix
