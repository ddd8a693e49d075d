#pragma once
// Retained states: components that hold a state write it into the project's state file when a run
// stops and read it back when the next run starts. The same section scheme, with a board counter
// in place of the board name, carries the connection settings of every hardware driver in the
// hardware settings file of packaged projects.
//
// State file: the project file's folder, its name without the extension in upper case, then
// "_Default.set" (C:/Work/Mixer.prj gives C:/Work/MIXER_Default.set); without a project name the
// program folder's "UNSAVED.PRJ" stands in. Sections: board name "." type tag number (MAIN.RS1,
// MAIN_MCR1.RS1). Hardware settings file: sections board counter "." type tag number (1.HW1); the
// main board is 1, and the counter, shared by the whole walk, is raised just before the walk
// enters a macro's inner board.
//
// A component whose section is missing reads the section of its class's type tag in another
// language (German, English, French, in that order) when the file has one, so that a project
// whose run stopped in one language keeps its states in another. The current language's section
// always wins.
//
// Both files are written as a whole: into a temporary file that then replaces the old one.
#include <QString>
#include <string>

namespace nemrix {

class TPlatine;
class TIniFile;

// ---- the board walks

// Every object of the board in order: a macro makes its inner board do the same, every other
// object gets SaveState(ini, board name).
void SaveStates(TPlatine& board, TIniFile& ini);
// The same with LoadState(ini, board name, 0).
void LoadStates(TPlatine& board, TIniFile& ini);

// Every hardware component of the board in order: its driver's settings in section
// counter "." type tag number; then for every macro in order the counter is raised and the walk
// enters its inner board.
void WriteHardwareIni(TPlatine& board, TIniFile& ini, int& counter);
void ReadHardwareIni(TPlatine& board, TIniFile& ini, int& counter);

// ---- texts kept whole

// A retained text as one state-file value. The INI file turns line breaks into blanks and drops
// blanks around a value, so a text that holds a control character, begins or ends with a blank or
// begins with a double quote is written between double quotes with backslash escapes (\r, \n,
// \\, \", \xHH); any other text is written as it stands. The reader undoes it, and reads a value
// that is not quoted as it stands.
std::string EncodeStateText(const std::string& text);
std::string DecodeStateText(const std::string& value);
// WriteString / ReadString of a text through the two above; a missing key reads as "".
bool WriteStateText(TIniFile& ini, const std::string& section, const std::string& key, const std::string& text);
std::string ReadStateText(TIniFile& ini, const std::string& section, const std::string& key);

// ---- the files

// The state file of a project file name (Windows-1252 path, "/" separators; empty: no name).
std::string StateFileName(const std::string& projectFileName);
// Both files are kept beside the project: each is read and written only as a regular file in its
// own place, never through a symbolic link (platform::Links::Refuse).
// Writes the states of the main board into the state file; false (nothing replaced) when the file
// could not be written, errorText then says why (naming the file as it is).
bool SaveComponentStates(TPlatine& root, const std::string& projectFileName, QString* errorText = nullptr);
// Reads them back; a file whose place was refused reads as empty, and errorText (emptied first)
// names it.
void LoadComponentStates(TPlatine& root, const std::string& projectFileName, QString* errorText = nullptr);

// "Settings/HARDWARE.INI" below a folder (with a trailing "/").
std::string HardwareIniName(const std::string& folder);
// Writes or reads the drivers' settings of the whole circuit in a hardware settings file.
bool WriteHardwareSettings(TPlatine& root, const std::string& fileName, QString* errorText = nullptr);
void ReadHardwareSettings(TPlatine& root, const std::string& fileName, QString* errorText = nullptr);

}  // namespace nemrix
