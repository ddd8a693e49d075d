#pragma once
// The program's readers as fuzz targets: each takes any bytes, reads them the way the program
// reads such a file or such a peer and must neither crash, hang nor leak, whatever the bytes are. The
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
// A recorder file, loaded into a Y(t) recorder element whose chart then paints itself on screen
// and on a page, zoomed out and in.
int RecorderReader(const uint8_t* data, size_t size);
// The web companion on loopback ports with a program linked: a browser sends the bytes before the
// first NUL; what follows the NUL is the program's answer to whatever the companion asks it.
int CompanionRequests(const uint8_t* data, size_t size);
// The program's side of the web link: the bytes are what the companion sends over the link to the
// front-panel window (a switch and a numeric input on its panel); "%DATA%" stands for the
// companion's data folder that the program expects.
int WebLinkRequests(const uint8_t* data, size_t size);

// The companion's token for the pages of the fuzzed program link (seeds use it).
constexpr const char* kFuzzPageToken = "0123456789abcdef0123456789abcdef";

// The targets by name ("project", "ini", "library", "recorder", "companion", "weblink").
using TTarget = int (*)(const uint8_t* data, size_t size);
TTarget TargetNamed(const std::string& name);
std::vector<std::string> TargetNames();

// Writes the seed corpus of each target with the program's own writers into <folder>/<target>/:
// the example projects, one of them as macro file and as packaged project, a few component
// libraries, settings files, recorder files, browser requests with program answers, and the
// requests of the web link. False with the reason.
bool WriteSeedCorpus(const std::string& folder, std::string* errorText);

}  // namespace nemrix::fuzz
