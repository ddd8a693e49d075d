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

// Peers and devices (PeerTargets.cpp).
// An SNMP datagram: decoded, written again and decoded again to the same message; then taken by
// each Teracom box as the answer to its request.
int SnmpAnswers(const uint8_t* data, size_t size);
// What the TCP I/O box (AVR-NET-IO) sends: cut into reply lines taken by its three ports in turn.
int NetAvrReplies(const uint8_t* data, size_t size);
// MIDI input: the first byte sets the filters, then messages of one to three bytes as the input
// delivers them, queued and presented by a receive port of every kind.
int MidiInput(const uint8_t* data, size_t size);
// A multimeter's frame: the first byte chooses the decoder of the serial meters, the rest is the
// frame; the coded-digit and segment decoders read it too.
int MeterAnswers(const uint8_t* data, size_t size);
// A line or frame from the I/O modules with text answers, read by each module's decoder.
int ModuleAnswers(const uint8_t* data, size_t size);
// A program image: the first byte chooses the memory's size, the rest is the Intel HEX text.
int IntelHexImages(const uint8_t* data, size_t size);
// The update server's listing, cut into lines and searched for the update file.
int UpdateListing(const uint8_t* data, size_t size);
// A Modbus answer: the first byte chooses the function, the second the channel count, the rest is
// checked as answer PDU, as TCP answer and as RTU answer.
int ModbusAnswers(const uint8_t* data, size_t size);
// Packets of the TCP value channel, 16 bytes each.
int TcpPackets(const uint8_t* data, size_t size);
// What a peer sends over the data exchange: frames taken, written again and taken again alike.
int ExchangeFrames(const uint8_t* data, size_t size);
// A time switch's web text before the first NUL and its settings file after it, read by the weekly
// and the daily switch, which then run through a day.
int TimeSwitchTexts(const uint8_t* data, size_t size);
// A sample file played by a sampler: the first byte is the channel count and the loop flag.
int SampleFiles(const uint8_t* data, size_t size);
// A memory file: the first byte chooses the memory's size, the rest is the file.
int MemoryFiles(const uint8_t* data, size_t size);

// Makes the surroundings the targets share (an application, the main window).
void PrepareWorld();

// The companion's token for the pages of the fuzzed program link (seeds use it).
constexpr const char* kFuzzPageToken = "0123456789abcdef0123456789abcdef";

// The targets by name ("project", "ini", "library", "recorder", "companion", "weblink", ...).
using TTarget = int (*)(const uint8_t* data, size_t size);
TTarget TargetNamed(const std::string& name);
std::vector<std::string> TargetNames();

// Writes the seed corpus of each target with the program's own writers into <folder>/<target>/:
// the example projects, one of them as macro file and as packaged project, a few component
// libraries, settings files, recorder files, browser requests with program answers, and the
// requests of the web link. False with the reason.
bool WriteSeedCorpus(const std::string& folder, std::string* errorText);
// The seeds of the peers' and devices' targets (PeerTargets.cpp), below the same folder.
bool WritePeerSeeds(const std::string& folder, std::string* errorText);

}  // namespace nemrix::fuzz
