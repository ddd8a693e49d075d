#pragma once
// The program's file readers as fuzz targets: each takes any bytes, reads them the way the
// program reads such a file and must neither crash, hang nor leak, whatever the bytes are. The
// libFuzzer entry points (fuzz_*.cpp, built with clang) and the corpus replay test call them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix::fuzz {

// A project, macro or packaged project file, opened by the main window's project files (with the
// front-panel window attached) in normal and in packaged mode.
int ProjectReader(const uint8_t* data, size_t size);
// A settings file: loaded, every section and key read, written back.
int IniReader(const uint8_t* data, size_t size);
// A component library file, loaded into the palette.
int LibraryReader(const uint8_t* data, size_t size);

// The targets by name ("project", "ini", "library").
using TTarget = int (*)(const uint8_t* data, size_t size);
TTarget TargetNamed(const std::string& name);
std::vector<std::string> TargetNames();

// Writes the seed corpus of each target with the program's own writers into <folder>/<target>/:
// the example projects, one of them as macro file and as packaged project, a few component
// libraries, settings files. False with the reason.
bool WriteSeedCorpus(const std::string& folder, std::string* errorText);

}  // namespace nemrix::fuzz
