#pragma once
// The example projects the "Beispiele..." command offers, made from the program's own components
// and written with the project writer: a gate circuit whose levels change every step, a PI loop
// on an arithmetic plant, and a macro.
#include <string>
#include <vector>

namespace nemrix {

// The file names of the examples (without folder).
std::vector<std::string> ExampleProjectNames();

// Writes every example into the folder (made when missing). The classes must be registered.
bool WriteExampleProjects(const std::string& folder, std::string* errorText = nullptr);

}  // namespace nemrix
