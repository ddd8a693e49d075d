#pragma once
// The main window's glyphs, drawn for NEMRIX in one style (24 x 24, dark blue lines on light
// fills): the toolbar images in the toolbar's order ("NEU", "OPEN", "SAVE", "PRINT", "CUT",
// "COPY", "PASTE", "DUPLIZ", "DELETE", "TEXT", "RASTER", "SLIST", "ZOOMPLUS", "ZOOMMINUS",
// "ZOOMALL", "ZOOMOBJECTS", "ZOOMMARKED", "COMPILE", "CONFIGURE", "CONFIGUREHW", "FPL"), the
// palette menu images ("LED", "GATTER", "ANALOG", "DIVERSES", "HARDWARE", "MAKRO", "BIBO") and
// the left column's mode and display buttons ("STANDARD", "LINE", "ZOOM", "FRONT", "STATUS",
// "HINT"), the front-panel window's own tool and editing buttons ("FP_INTERNAL", "FP_DLG",
// "HELP", "MOVE_LEFT" ... "MOVE_RIGHT", "ALIGN_LEFT" ... "ALIGN_BOTTOM"), the program's icon
// ("PROGRAM") and the palette's quick search ("SEARCH").
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <string>
#include <vector>

namespace nemrix {

// Every glyph name, in the order above.
const std::vector<std::string>& ToolGlyphNames();
// The glyph's SVG text; empty for an unknown name.
QByteArray ToolGlyphSvg(const std::string& name);
// The glyph as an icon, and as an image of the given size (transparent where nothing is drawn).
QIcon ToolGlyphIcon(const std::string& name);
QImage ToolGlyphImage(const std::string& name, int size);

}  // namespace nemrix
