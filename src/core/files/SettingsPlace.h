#pragma once
// Where a project's settings files (its "_Default.set" files) are kept.
#include <string>

namespace nemrix {

// The folder, with a trailing "/", for the settings files of the project file: the project's own
// folder, except for the program's examples ("Beispiele", "Examples", "Exemples" in the program
// folder), whose settings go to "Beispiele/" in the user's settings folder (made when missing), so
// that the examples stay as shipped and each user's runs start from them.
std::string ProjectSettingsFolder(const std::string& projectFile);

// True for a project file in one of the program's example folders.
bool IsProgramExample(const std::string& projectFile);

}  // namespace nemrix
