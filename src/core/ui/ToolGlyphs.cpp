/*
 * Turns a short glyph name into SVG text, an image or an icon. Bodies holds just the inner shapes
 * of a glyph; ToolGlyphSvg wraps them in the shared head and tail, ToolGlyphImage renders that
 * text at a pixel size, and ToolGlyphIcon gathers four such images. An unknown name passes through
 * this chain without an error, as empty text, then a transparent image, then an icon of
 * transparent pixmaps. The list of names is kept apart from the table of shapes, so a new glyph
 * needs an entry in both.
 */
#include "core/ui/ToolGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>

namespace nemrix {

namespace {

// Shared strokes and fills of the style.
constexpr char kHead[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24' fill='none' "
    "stroke='#24476B' stroke-width='1.4' stroke-linejoin='round' stroke-linecap='round'>";
// Closes the svg element that kHead opens. The stroke, its width and fill='none' stand on that
// root element and are inherited: a shape without a fill attribute is drawn as a bare outline, and
// one that names its own stroke or width, as DELETE does with red at 3, overrides the default for
// itself alone.
constexpr char kTail[] = "</svg>";

// A magnifier with something inside its lens.
std::string Magnifier(const std::string& inner) {
    // The lens comes first and inner last, because SVG paints in document order and the filled
    // circle would cover marks written before it. The lens spans 3.5 to 16.5 in both directions,
    // so inner has to stay well within that: the plus of ZOOMPLUS runs from 7 to 13. The handle
    // starts at 14.8, about 6.8 from the centre and so just beyond the radius of 6.5. An empty
    // inner gives the plain magnifier.
    return "<circle cx='10' cy='10' r='6.5' fill='#E8F2FC'/><path d='M14.8 14.8 L21 21' stroke-width='2.6'/>" +
           inner;
}

// The shapes of each glyph in units of the 24 x 24 view box, keyed by name. Attributes use single
// quotes so that the C++ strings need no escapes. Later shapes of a body lie over earlier ones, so
// their order matters: in SAVE the two white rectangles would vanish beneath the blue case if it
// came last.
const std::map<std::string, std::string>& Bodies() {
    // Built on the first call and kept until the program ends, so references and iterators into it
    // stay valid. Some bodies are put together by Magnifier at run time. If a name were entered
    // twice, the map would keep one of the two without any error.
    static const std::map<std::string, std::string> bodies = {
        {"NEU", "<path d='M5 2.5 H14 L19 7.5 V21.5 H5 Z' fill='#FFFFFF'/><path d='M14 2.5 V7.5 H19'/>"},
        {"OPEN", "<path d='M2.5 6 H9 L11 8 H19 V11' fill='#F6D77A'/>"
                 "<path d='M2.5 19.5 L5.5 11 H21.5 L18.5 19.5 Z' fill='#F6D77A'/><path d='M2.5 6 V19.5'/>"},
        {"SAVE", "<path d='M3 3 H18 L21 6 V21 H3 Z' fill='#7FA7D6'/><rect x='7' y='3' width='9' height='6' fill='#FFFFFF'/>"
                 "<rect x='6' y='13' width='12' height='8' fill='#FFFFFF'/>"},
        {"PRINT", "<rect x='6' y='2.5' width='12' height='7' fill='#FFFFFF'/><rect x='2.5' y='9.5' width='19' height='8' rx='1.5' fill='#B9C8D8'/>"
                  "<rect x='6' y='14.5' width='12' height='7' fill='#FFFFFF'/><path d='M8.5 17.5 H15.5 M8.5 19.5 H13'/>"},
        {"CUT", "<circle cx='7' cy='18' r='3' fill='#FFFFFF'/><circle cx='17' cy='18' r='3' fill='#FFFFFF'/>"
                "<path d='M8.8 15.6 L16 3 M15.2 15.6 L8 3'/>"},
        {"COPY", "<rect x='3' y='3' width='11' height='13' fill='#FFFFFF'/><rect x='10' y='8' width='11' height='13' fill='#E8F2FC'/>"},
        {"PASTE", "<rect x='4' y='4' width='13' height='17' rx='1' fill='#D9B77E'/><rect x='8' y='2.5' width='5' height='3' fill='#FFFFFF'/>"
                  "<rect x='10' y='10' width='11' height='12' fill='#FFFFFF'/>"},
        {"DUPLIZ", "<rect x='3' y='3' width='10' height='10' fill='#E8F2FC'/><rect x='11' y='11' width='10' height='10' fill='#E8F2FC'/>"
                   "<path d='M14 7 H18 V10 M16 5 L18 7 L16 9' stroke='#2E8B3E'/>"},
        {"DELETE", "<path d='M5 5 L19 19 M19 5 L5 19' stroke='#C62828' stroke-width='3'/>"},
        {"TEXT", "<path d='M5 5 V3.5 H19 V5 M12 3.5 V20.5 M9 20.5 H15' stroke-width='2'/>"},
        {"RASTER", "<g fill='#24476B' stroke='none'><circle cx='5' cy='5' r='1.3'/><circle cx='12' cy='5' r='1.3'/><circle cx='19' cy='5' r='1.3'/>"
                   "<circle cx='5' cy='12' r='1.3'/><circle cx='12' cy='12' r='1.3'/><circle cx='19' cy='12' r='1.3'/>"
                   "<circle cx='5' cy='19' r='1.3'/><circle cx='12' cy='19' r='1.3'/><circle cx='19' cy='19' r='1.3'/></g>"},
        {"SLIST", "<rect x='4' y='2.5' width='16' height='19' fill='#FFFFFF'/>"
                  "<path d='M7 7 H8 M10 7 H17 M7 11 H8 M10 11 H17 M7 15 H8 M10 15 H17 M7 19 H8 M10 19 H14'/>"},
        {"ZOOMPLUS", Magnifier("<path d='M7 10 H13 M10 7 V13'/>")},
        {"ZOOMMINUS", Magnifier("<path d='M7 10 H13'/>")},
        {"ZOOMALL", Magnifier("<rect x='6.5' y='6.5' width='7' height='7' stroke-dasharray='1.5 1'/>")},
        {"ZOOMOBJECTS", Magnifier("<rect x='6.5' y='7' width='3' height='3' fill='#7FA7D6'/><rect x='10.5' y='10' width='3' height='3' fill='#7FA7D6'/>")},
        {"ZOOMMARKED", Magnifier("<rect x='7.5' y='7.5' width='5' height='5' fill='#E57373' stroke='#C62828'/>")},
        {"COMPILE", "<path d='M4 8 L12 4 L20 8 V17 L12 21 L4 17 Z' fill='#F6D77A'/><path d='M4 8 L12 12 L20 8 M12 12 V21'/>"},
        {"CONFIGURE", "<rect x='3' y='3' width='18' height='18' rx='2' fill='#FFFFFF'/>"
                      "<path d='M7 8 H17 M7 12 H17 M7 16 H17'/><circle cx='10' cy='8' r='1.5' fill='#7FA7D6'/>"
                      "<circle cx='14' cy='12' r='1.5' fill='#7FA7D6'/><circle cx='9' cy='16' r='1.5' fill='#7FA7D6'/>"},
        {"CONFIGUREHW", "<rect x='6' y='6' width='12' height='12' fill='#4A5A6A'/>"
                        "<path d='M9 3 V6 M12 3 V6 M15 3 V6 M9 18 V21 M12 18 V21 M15 18 V21 M3 9 H6 M3 12 H6 M3 15 H6 M18 9 H21 M18 12 H21 M18 15 H21'/>"
                        "<circle cx='12' cy='12' r='2.2' fill='#FFFFFF' stroke='#FFFFFF'/>"},
        {"FPL", "<rect x='2.5' y='4' width='19' height='16' rx='1.5' fill='#D8E9EC'/><circle cx='8' cy='12' r='3.2' fill='#FFFFFF'/>"
                "<path d='M8 12 L9.8 9.8'/><circle cx='16' cy='9' r='1.6' fill='#E53935' stroke='#8E1B1B'/><rect x='13.5' y='13' width='5' height='3' fill='#FFFFFF'/>"},
        {"LED", "<path d='M7 11 A5 5 0 0 1 17 11 V17 H7 Z' fill='#EF5350'/><path d='M5 17 H19 M9 17 V22 M15 17 V22'/>"},
        {"GATTER", "<path d='M6 4 H12 A8 8 0 0 1 12 20 H6 Z' fill='#E8F2FC'/><path d='M2 8 H6 M2 16 H6 M20 12 H23'/>"},
        {"ANALOG", "<path d='M2 12 C5 2 8 2 11 12 S17 22 22 12' stroke-width='1.8'/><path d='M2 12 H22' stroke='#9FB3C8'/>"},
        {"DIVERSES", "<rect x='3' y='3' width='8' height='8' fill='#7FA7D6'/><circle cx='17' cy='7' r='4' fill='#F6D77A'/>"
                     "<path d='M7 13 L11 21 H3 Z' fill='#81C784'/><rect x='13' y='13' width='8' height='8' rx='2' fill='#EF9A9A'/>"},
        {"HARDWARE", "<rect x='2.5' y='6' width='19' height='12' rx='1' fill='#2E7D32'/>"
                     "<rect x='6' y='9' width='6' height='6' fill='#263238' stroke='#263238'/><path d='M15 9 H19 M15 12 H19 M15 15 H19' stroke='#FFE082'/>"},
        {"MAKRO", "<rect x='4' y='4' width='16' height='16' fill='#E8F2FC'/><path d='M1 8 H4 M1 16 H4 M20 8 H23 M20 16 H23'/>"
                  "<rect x='8' y='8' width='3' height='3' fill='#7FA7D6'/><rect x='13' y='13' width='3' height='3' fill='#7FA7D6'/><path d='M11 9.5 H14.5 V13'/>"},
        {"BIBO", "<rect x='3' y='4' width='4' height='16' fill='#7FA7D6'/><rect x='8' y='4' width='4' height='16' fill='#F6D77A'/>"
                 "<path d='M13.5 5.5 L17.3 4.5 L21 19 L17.2 20 Z' fill='#81C784'/>"},
        {"STANDARD", "<path d='M6 3 V19 L10 15 L13 21.5 L15.5 20.3 L12.6 14 H18 Z' fill='#FFFFFF'/>"},
        {"LINE", "<path d='M3 6 H11 V18 H21' stroke-width='2'/><circle cx='3' cy='6' r='1.8' fill='#24476B'/><circle cx='21' cy='18' r='1.8' fill='#24476B'/>"},
        {"ZOOM", Magnifier("")},
        {"SEARCH", Magnifier("<path d='M6.5 8.5 H13.5 M6.5 11.5 H11.5'/>")},
        {"FRONT", "<rect x='2.5' y='4' width='19' height='16' rx='1.5' fill='#D8E9EC'/><circle cx='8' cy='12' r='3.2' fill='#FFFFFF'/>"
                  "<circle cx='16' cy='12' r='2' fill='#43A047' stroke='#1B5E20'/>"},
        {"STATUS", "<rect x='3' y='6' width='13' height='12' fill='#E8F2FC'/><path d='M1 10 H3 M1 14 H3 M16 12 H18'/>"
                   "<circle cx='19.5' cy='12' r='2.5' fill='#FFCA28'/>"},
        {"HINT", "<path d='M3 4 H21 V15 H11 L6 20 V15 H3 Z' fill='#FFF9C4'/><path d='M7 8 H17 M7 11 H14'/>"},
        // The front-panel window's tool bar.
        {"FP_INTERNAL", "<rect x='3' y='3' width='18' height='18' rx='2' fill='#FFFFFF'/>"
                        "<path d='M7 8 H17 M7 12 H17 M7 16 H17'/><circle cx='10' cy='8' r='1.5' fill='#F6D77A'/>"
                        "<circle cx='14' cy='12' r='1.5' fill='#F6D77A'/><circle cx='9' cy='16' r='1.5' fill='#F6D77A'/>"},
        {"FP_DLG", "<rect x='2.5' y='4' width='19' height='16' rx='1.5' fill='#D8E9EC'/><path d='M5.5 8 H18.5 M5.5 12 H12 M5.5 16 H12'/>"
                   "<circle cx='16.5' cy='14' r='3' fill='#FFFFFF'/><path d='M16.5 14 L18.2 12.3'/>"},
        {"HELP", "<circle cx='12' cy='12' r='9.5' fill='#E8F2FC'/>"
                 "<path d='M9 9.5 A3 3 0 1 1 13.2 12.3 C12.3 12.8 12 13.4 12 14.5' stroke-width='2'/>"
                 "<circle cx='12' cy='17.8' r='1.2' fill='#24476B' stroke='none'/>"},
        // The front-panel editing tools: nudging and aligning the selection.
        {"MOVE_LEFT", "<path d='M19 12 H6 M10.5 7.5 L6 12 L10.5 16.5' stroke-width='2'/>"},
        {"MOVE_UP", "<path d='M12 19 V6 M7.5 10.5 L12 6 L16.5 10.5' stroke-width='2'/>"},
        {"MOVE_DOWN", "<path d='M12 5 V18 M7.5 13.5 L12 18 L16.5 13.5' stroke-width='2'/>"},
        {"MOVE_RIGHT", "<path d='M5 12 H18 M13.5 7.5 L18 12 L13.5 16.5' stroke-width='2'/>"},
        {"ALIGN_LEFT", "<path d='M4 3 V21' stroke-width='2'/><rect x='6' y='6' width='13' height='4' fill='#7FA7D6'/>"
                       "<rect x='6' y='14' width='8' height='4' fill='#7FA7D6'/>"},
        {"ALIGN_HCENTER", "<path d='M12 3 V21' stroke-dasharray='2 1.5'/><rect x='5' y='6' width='14' height='4' fill='#7FA7D6'/>"
                          "<rect x='8' y='14' width='8' height='4' fill='#7FA7D6'/>"},
        {"ALIGN_RIGHT", "<path d='M20 3 V21' stroke-width='2'/><rect x='5' y='6' width='13' height='4' fill='#7FA7D6'/>"
                        "<rect x='10' y='14' width='8' height='4' fill='#7FA7D6'/>"},
        {"ALIGN_TOP", "<path d='M3 4 H21' stroke-width='2'/><rect x='6' y='6' width='4' height='13' fill='#7FA7D6'/>"
                      "<rect x='14' y='6' width='4' height='8' fill='#7FA7D6'/>"},
        {"ALIGN_VCENTER", "<path d='M3 12 H21' stroke-dasharray='2 1.5'/><rect x='6' y='5' width='4' height='14' fill='#7FA7D6'/>"
                          "<rect x='14' y='8' width='4' height='8' fill='#7FA7D6'/>"},
        {"ALIGN_BOTTOM", "<path d='M3 20 H21' stroke-width='2'/><rect x='6' y='5' width='4' height='13' fill='#7FA7D6'/>"
                         "<rect x='14' y='10' width='4' height='8' fill='#7FA7D6'/>"},
        // The program itself: a gate on a board beside a panel with a knob and a lamp.
        {"PROGRAM", "<rect x='1.5' y='3' width='21' height='18' rx='2' fill='#E6F0F8'/>"
                    "<path d='M3 9 H5.5 M3 15 H5.5 M12.5 12 H14.5' stroke-width='1.2'/>"
                    "<path d='M5.5 7 H8.5 A5 5 0 0 1 8.5 17 H5.5 Z' fill='#FFFFFF'/>"
                    "<rect x='14.5' y='5' width='6.5' height='14' rx='1' fill='#D8E9EC'/>"
                    "<circle cx='17.75' cy='9' r='2' fill='#FFFFFF'/><path d='M17.75 9 L18.9 7.8'/>"
                    "<circle cx='17.75' cy='15.5' r='1.6' fill='#E53935' stroke='#8E1B1B'/>"},
    };
    return bodies;
}

}  // namespace

// A list of its own, because the map iterates in the order of its keys and would begin with
// ALIGN_BOTTOM instead of NEU. Nothing in the code ties the two together: a name entered only here
// yields an empty glyph, and a body entered only in Bodies can be drawn but is not listed.
const std::vector<std::string>& ToolGlyphNames() {
    static const std::vector<std::string> names = {
        "NEU",      "OPEN",       "SAVE",      "PRINT",    "CUT",         "COPY",     "PASTE",
        "DUPLIZ",   "DELETE",     "TEXT",      "RASTER",   "SLIST",       "ZOOMPLUS", "ZOOMMINUS",
        "ZOOMALL",  "ZOOMOBJECTS", "ZOOMMARKED", "COMPILE", "CONFIGURE",   "CONFIGUREHW", "FPL",
        "LED",      "GATTER",     "ANALOG",    "DIVERSES", "HARDWARE",    "MAKRO",    "BIBO",
        "STANDARD", "LINE",       "ZOOM",      "FRONT",    "STATUS",      "HINT",
        "FP_INTERNAL", "FP_DLG",  "HELP",      "MOVE_LEFT", "MOVE_UP",    "MOVE_DOWN", "MOVE_RIGHT",
        "ALIGN_LEFT", "ALIGN_HCENTER", "ALIGN_RIGHT", "ALIGN_TOP", "ALIGN_VCENTER", "ALIGN_BOTTOM", "PROGRAM",
        "SEARCH"};
    return names;
}

QByteArray ToolGlyphSvg(const std::string& name) {
    // The match is exact, case included: "NEU" is found, "neu" is not. Both calls of Bodies answer
    // the same static map, so the iterator may be compared with its end.
    const auto it = Bodies().find(name);
    if (it == Bodies().end()) return {};
    // A QByteArray made from a char array stops at the terminating zero, so the parts join with no
    // zero bytes between them. For ZOOMMINUS the text is the head, the lens and handle, the short
    // bar, and the tail.
    return QByteArray(kHead) + QByteArray::fromStdString(it->second) + QByteArray(kTail);
}

// Draws into a square of size x size pixels. Each call parses and renders the SVG text again, as
// nothing is cached. The size has to be positive, since a QImage without extent is null and cannot
// be painted on.
QImage ToolGlyphImage(const std::string& name, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized memory. Clearing it before the check below gives an unknown
    // name a transparent image of the full size instead of random pixels.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(ToolGlyphSvg(name));
    // Empty text does not parse and leaves the renderer invalid. Malformed XML in a body takes the
    // same way out, so a slip in the table shows up as a blank glyph.
    if (!renderer.isValid()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// Needs a QGuiApplication, as QPixmap does. The icon of an unknown name still holds pixmaps, so
// its isNull() is false; an empty ToolGlyphSvg tells such a name apart.
QIcon ToolGlyphIcon(const std::string& name) {
    QIcon icon;
    // Each size is rendered from the shapes rather than scaled from one bitmap, which keeps the
    // lines crisp. QIcon shrinks a larger pixmap to suit a request but does not enlarge a smaller
    // one, so 48 is the upper limit for sharp use.
    for (int size : {16, 24, 32, 48}) icon.addPixmap(QPixmap::fromImage(ToolGlyphImage(name, size)));
    return icon;
}

}  // namespace nemrix
