#pragma once
// The front-panel window block: the last block of a project or macro file, after the circuit block
// and the root page's design block. It carries the window's geometry, title, tabs, options, print
// settings and web-publishing values. The block is plain data here so that project files can be
// written and read completely by the engine; the front-panel window fills it from its own state
// before a save and applies it after a load.
//
// Layout (raw items carry no tag; the rest are tagged values):
//   2 raw bytes each Left, Top, Width, Height (16-bit); 51 raw bytes title (length byte and up to
//   50 characters);
//   from version 3: Integer tab count n, n Strings, Integer tab index, Booleans DlgBtn, OpenBtn,
//   SaveBtn, HelpBtn, ToolTitel, Skalierbar, AutoSave, String HelpFile, Booleans ShowHint,
//   HintBtn, PrintBtn, CopyBtn, String IconFile, Boolean HWBtn, 4 raw bytes panel colour;
//   from 40: Boolean InternalBtn, Integers print offset X/Y, preview offset X/Y, zoom, Float print
//   scale, String headline, Booleans black-and-white, centred, background, Integers printer
//   index, orientation, Integer m + m Strings comment lines, Integer ToolbarMode;
//   from 43: String companion path, Integers publishing mode, refresh seconds;
//   from 44: Integer window state, Boolean FullScreen.
#include <cstdint>
#include <string>
#include <vector>

#include "core/board/DesignBlock.h"

namespace nemrix {

class TWriter;
class TReader;

constexpr std::size_t kWindowTitleLength = 50;  // ShortString[50]

struct TFrontplWindowBlock {
    // Window bounds (stored as 16-bit values).
    int32_t Left = 100;
    int32_t Top = 100;
    int32_t Width = 640;
    int32_t Height = 480;
    std::string Title;                      // window caption and root page name
    std::vector<std::string> TabCaptions;   // one per front panel
    int32_t TabIndex = 0;

    // Options.
    bool DlgBtn = true;
    bool OpenBtn = true;
    bool SaveBtn = true;
    bool HelpBtn = false;
    bool ToolTitel = false;
    bool Skalierbar = false;
    bool AutoSave = false;
    std::string HelpFile;  // a file name (the system's bytes), written with WritePath
    bool ShowHint = true;
    bool HintBtn = false;
    bool PrintBtn = true;
    bool CopyBtn = true;
    std::string IconFile;  // a file name, written with WritePath
    bool HWBtn = false;
    int32_t Color = kDefaultPanelColor;  // PanelColor, $00BBGGRR
    bool InternalBtn = false;

    // Print settings of the panel.
    int32_t PrintOffsetX = 0;
    int32_t PrintOffsetY = 0;
    int32_t PreviewOffsetX = 0;
    int32_t PreviewOffsetY = 0;
    int32_t Zoom = 100;
    long double PrintScale = 1.0L;
    std::string Headline;
    bool BlackWhite = false;
    bool Centred = true;
    bool Background = false;
    int32_t PrinterIndex = -1;  // -1: the default printer
    int32_t Orientation = 0;    // 0 portrait, 1 landscape
    std::vector<std::string> CommentLines;

    int32_t ToolbarMode = 0;  // 0 open, 1 auto-hide, 2 closed

    // Web publishing.
    std::string CompanionPath;  // a file name, written with WritePath
    int32_t WebMode = 0;  // 0 never, 1 only while running, 2 always
    int32_t RefreshSeconds = 5;

    int32_t WindowState = 0;  // 0 normal, 1 minimised, 2 maximised
    bool FullScreen = false;

    friend bool operator==(const TFrontplWindowBlock&, const TFrontplWindowBlock&) = default;
};

// "Frontplatte", "Front panel" or "Panneau de contrôle" by LanguageIndex.
std::string DefaultFrontPanelTitle();
// The default caption of a new tab when existingTabs tabs exist: "Frontplatte ", "Front panel "
// or "Panneau de contrôle " followed by existingTabs + 1.
std::string DefaultPanelCaption(int existingTabs);
// ProgramFolder + "TessoWebServer/TessoWebServer10.exe".
std::string DefaultCompanionPath();

// The window block of a front-panel window as it is created: the defaults above, the title by
// language, one tab with the default caption and the default companion path.
TFrontplWindowBlock InitialWindowBlock();

// What a new project resets (the rest keeps its values): title by language, one tab with the
// default caption, selected; OpenBtn, SaveBtn and AutoSave on; HelpBtn, ToolTitel and Skalierbar
// off; no HelpFile; panel colour 14215660; web publishing off.
void ResetWindowBlockForNewProject(TFrontplWindowBlock& block);

// Writes every item (a longer title is cut to 50 characters).
void WriteFrontplWindowBlock(TWriter& writer, const TFrontplWindowBlock& block);

// Reads a block of the given file version into block, which holds the current values on entry:
// items the version does not carry keep them unless the version rules below give defaults.
//   below 3: one default tab, index 0; DlgBtn, OpenBtn, SaveBtn, HelpBtn, ToolTitel, HintBtn,
//            PrintBtn, CopyBtn, HWBtn off; ToolbarMode 0; Skalierbar, AutoSave, ShowHint on;
//            HelpFile and IconFile empty; colour 14215660.
//   3 .. 39: InternalBtn off.
//   below 43: default companion path, publishing mode 0, refresh 5 seconds.
//   below 44: window state normal, FullScreen off.
// Throws EReadError on a damaged block; block is then unchanged.
void ReadFrontplWindowBlock(TReader& reader, uint8_t version, TFrontplWindowBlock& block);

}  // namespace nemrix
