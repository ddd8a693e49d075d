#pragma once
// Small operations on byte-string texts shared across subsystems.
#include <string>

namespace nemrix {

// Replaces the first occurrence of find in text by replacement; true when find occurred (an empty
// find occurs nowhere).
bool ReplaceFirst(std::string& text, const std::string& find, const std::string& replacement);

}  // namespace nemrix
