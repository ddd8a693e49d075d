#pragma once
// The component library files of the palette: one ".bib" per palette group in the library folder,
// under the group table's file names, holding the registered component classes of that group
// (hardware drivers in a hardware component). The build writes them with tools/mkbibo.
#include <QString>
#include <string>
#include <vector>

namespace nemrix {

struct TLibraryFileInfo {
    std::string FileName;
    std::vector<std::string> ClassNames;  // in file order
};

// Which registered classes go into which library file (every file of the group table, empty or
// not). A creatable component or driver class that the table does not place goes to
// "hardware.bib" (drivers) or "diverses.bib" (components); unplaced lists those names.
std::vector<TLibraryFileInfo> PlanComponentLibraries(std::vector<std::string>* unplaced = nullptr);

// Writes every library file of the plan into the folder (created when missing); false with the
// reason (naming the file as it is) when a file could not be written.
bool WriteComponentLibraries(const std::string& folder, QString* errorText = nullptr,
                             std::vector<std::string>* unplaced = nullptr);

}  // namespace nemrix
