/*
 * Draws the stock switch pictures from a picture number. StockSwitchSvg splits the number into
 * colour, type and state, lets the drawing function of the type write the body, and puts it behind
 * the shared gradients of Defs, which carry the colour. StockSwitchPicture renders that text at
 * the type's size and keeps the image. The drawing functions refer to the gradients by id, so
 * their output works only inside a text that also holds Defs. The type tables, the size queries
 * and the choice of drawing function all count types in the same order.
 */
#include "frontpanel/elements/ui/SwitchPictures.h"

#include <QByteArray>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <array>
#include <map>

namespace nemrix {

namespace {

// The size is in pixels and becomes both the SVG's size and, through the renderer's default size,
// that of the finished image.
struct TTypeInfo {
    int width, height;
    bool transparent;
};

// The row index is the type number and must agree with the cases in StockSwitchSvg.
constexpr std::array<TTypeInfo, kSwitchTypeCount> kTypes{{
    {20, 20, true},    // Kippschalter
    {20, 20, false},   // Druckschalter
    {25, 34, false},   // Wippschalter
    {40, 40, false},   // Drehschalter
    {27, 40, true},    // Kippschalter2
    {100, 144, false}, // Wippe1
    {102, 143, false}, // Wippe2
    {102, 143, false}, // Wippe3
    {66, 104, false},  // Wippe4
    {50, 50, false},   // Drehschalter2
    {33, 33, true},    // Drucktaster
}};

// The background of the transparent pictures: the default panel colour, so that the soft edges
// of the drawing blend into the usual panel.
constexpr const char* kKey = "#ECE9D8";
// The same colour as kKey, as an opaque pixel value. The two must change together: the SVG
// background is painted with kKey, while the corner pixel that names the colour to leave out is
// set from this one.
constexpr QRgb kKeyRgb = 0xFFECE9D8u;

// Defs turns these into gradients; lit is used by the glow gradient alone, so it shows just in
// types with a lamp or a lit button.
struct TPalette {
    const char* face;   // the coloured part
    const char* dark;   // its shade
    const char* light;  // its highlight
    const char* lit;    // a lit lamp of that colour
};

// The row index is the colour part of the picture number, the hundreds above kFirstSwitchPicture.
constexpr std::array<TPalette, kSwitchColorCount> kPalettes{{
    {"#2A2A2A", "#0E0E0E", "#6A6A6A", "#FFFFFF"},  // black / white
    {"#1F9A3A", "#0E5A1E", "#6FD88A", "#9BFF9B"},  // green
    {"#E2BE12", "#8E7408", "#FFE880", "#FFFF9A"},  // yellow
    {"#C81E1E", "#701010", "#F07A7A", "#FF9A8A"},  // red
    {"#1E4EC8", "#0E2A70", "#7A9AF0", "#9AC8FF"},  // blue
}};

// The face gradient is light at the top and faceR is light at the bottom. Swapping the two is how
// the buttons and rockers show a raised or a pressed surface. The argument order is light, dark,
// face, lit, which differs from the field order of TPalette.
QString Defs(const TPalette& c) {
    return QStringLiteral(
               "<defs>"
               "<linearGradient id='face' x1='0' y1='0' x2='0' y2='1'>"
               "<stop offset='0' stop-color='%1'/><stop offset='1' stop-color='%2'/></linearGradient>"
               "<linearGradient id='faceR' x1='0' y1='1' x2='0' y2='0'>"
               "<stop offset='0' stop-color='%1'/><stop offset='1' stop-color='%2'/></linearGradient>"
               "<linearGradient id='metal' x1='0' y1='0' x2='1' y2='1'>"
               "<stop offset='0' stop-color='#F4F4F4'/><stop offset='0.5' stop-color='#B8B8B8'/>"
               "<stop offset='1' stop-color='#6E6E6E'/></linearGradient>"
               "<radialGradient id='knob' cx='0.4' cy='0.35' r='0.7'>"
               "<stop offset='0' stop-color='%1'/><stop offset='0.7' stop-color='%3'/>"
               "<stop offset='1' stop-color='%2'/></radialGradient>"
               "<radialGradient id='glow' cx='0.5' cy='0.5' r='0.6'>"
               "<stop offset='0' stop-color='#FFFFFF'/><stop offset='0.4' stop-color='%4'/>"
               "<stop offset='1' stop-color='%3'/></radialGradient>"
               "<linearGradient id='plate' x1='0' y1='0' x2='1' y2='1'>"
               "<stop offset='0' stop-color='#E6E6E6'/><stop offset='1' stop-color='#9A9A9A'/></linearGradient>"
               "</defs>")
        .arg(QLatin1String(c.light), QLatin1String(c.dark), QLatin1String(c.face), QLatin1String(c.lit));
}

// A plate filling the picture with a bevel.
QString Plate(int w, int h) {
    // The half-pixel positions put a line of width 1 exactly on one row or column of pixels
    // instead of smearing it over two. White runs along the left and top, dark grey along the
    // bottom and right, so the plate looks raised.
    return QStringLiteral(
               "<rect x='0' y='0' width='%1' height='%2' fill='url(#plate)'/>"
               "<path d='M0.5 %4 V0.5 H%3' stroke='#FFFFFF' fill='none'/>"
               "<path d='M0.5 %4 H%3 V0.5' stroke='#505050' fill='none'/>")
        .arg(w)
        .arg(h)
        .arg(w - 0.5)
        .arg(h - 0.5);
}

// A lever on a round nut, up for on and down for off. nut and ball are radii, lever is a line
// width; the thin white line, moved left by a fifth of that width, is the lever's highlight.
QString Toggle(int w, int h, bool on, double nut, double lever, double ball) {
    const double cx = w / 2.0, cy = h / 2.0;
    // The ball stops one pixel short of the edge, apart from its outline. With h = 20 and ball =
    // 2.5 the tip lies at y = 3.5 when on and at 16.5 when off.
    const double tipY = on ? 1.0 + ball : h - 1.0 - ball;
    return QStringLiteral(
               "<circle cx='%1' cy='%2' r='%3' fill='url(#metal)' stroke='#404040' stroke-width='0.8'/>"
               "<circle cx='%1' cy='%2' r='%4' fill='#5A5A5A'/>"
               "<line x1='%1' y1='%2' x2='%1' y2='%5' stroke='#D0D0D0' stroke-width='%6' stroke-linecap='round'/>"
               "<line x1='%7' y1='%2' x2='%7' y2='%5' stroke='#FFFFFF' stroke-width='%8' stroke-linecap='round'/>"
               "<circle cx='%1' cy='%5' r='%9' fill='url(#knob)' stroke='#202020' stroke-width='0.6'/>")
        .arg(cx)
        .arg(cy)
        .arg(nut)
        .arg(nut * 0.55)
        .arg(tipY)
        .arg(lever)
        .arg(cx - lever * 0.2)
        .arg(lever * 0.3)
        .arg(ball);
}

QString SquareButton(int w, int h, bool on) {
    // The pressed button is smaller: at a width of 20 the face shrinks from 14 to 12. Its gradient
    // turns over and the edge line at the upper left goes from white to dark, so it looks sunk in.
    const double inset = on ? 4.0 : 3.0;
    return Plate(w, h) +
           QStringLiteral("<rect x='%1' y='%1' width='%2' height='%3' rx='1.5' fill='%4' stroke='#202020' "
                          "stroke-width='0.8'/>"
                          "<path d='M%5 %6 V%5 H%7' stroke='%8' fill='none' stroke-width='1'/>")
               .arg(inset)
               .arg(w - 2 * inset)
               .arg(h - 2 * inset)
               .arg(on ? QStringLiteral("url(#faceR)") : QStringLiteral("url(#face)"))
               .arg(inset + 1)
               .arg(h - inset - 1)
               .arg(w - inset - 1)
               .arg(on ? QStringLiteral("#303030") : QStringLiteral("#FFFFFF"));
}

// A rocker in a dark frame; the pressed half is shaded. marks: "I" and "O" beside the halves;
// lamp: an illuminated window in the upper half, lit when on.
QString Rocker(int w, int h, bool on, bool marks, bool lamp) {
    // The frame is taken from the width on all four sides, so it is equally thick all round and
    // mid falls exactly between the halves. For 100 x 144: frame 10, inside 80 x 124, upper half
    // from y = 10 to 72, lower half from 72 to 134.
    const double fr = w * 0.1;  // frame width
    const double x0 = fr, y0 = fr, rw = w - 2 * fr, rh = h - 2 * fr, mid = h / 2.0;
    QString s = QStringLiteral("<rect x='0' y='0' width='%1' height='%2' rx='%3' fill='#1A1A1A'/>"
                               "<rect x='1' y='1' width='%4' height='%5' rx='%3' fill='none' stroke='#6A6A6A'/>")
                    .arg(w)
                    .arg(h)
                    .arg(w * 0.08)
                    .arg(w - 2)
                    .arg(h - 2);
    // The halves: the pressed one lies deeper (darker, narrower highlight).
    const QString upper = on ? QStringLiteral("url(#faceR)") : QStringLiteral("url(#face)");
    // On means that the upper half is pressed, so the upper half gets faceR then and the lower
    // half gets it when off; the shade below follows the same rule.
    const QString lower = on ? QStringLiteral("url(#face)") : QStringLiteral("url(#faceR)");
    s += QStringLiteral("<rect x='%1' y='%2' width='%3' height='%4' fill='%5'/>"
                        "<rect x='%1' y='%6' width='%3' height='%4' fill='%7'/>"
                        "<line x1='%1' y1='%6' x2='%8' y2='%6' stroke='#000000' stroke-width='%9'/>")
             .arg(x0)
             .arg(y0)
             .arg(rw)
             .arg(rh / 2)
             .arg(upper)
             .arg(mid)
             .arg(lower)
             .arg(x0 + rw)
             .arg(w * 0.02 + 0.5);
    // The shade of the pressed half.
    s += QStringLiteral("<rect x='%1' y='%2' width='%3' height='%4' fill='#000000' fill-opacity='0.28'/>")
             .arg(x0)
             .arg(on ? y0 : mid)
             .arg(rw)
             .arg(rh / 2);
    // The marks come after the shade, so they keep their full brightness on the pressed half too.
    // Their places are shares of the inner height and do not move with the state.
    if (marks) {
        const double cx = w / 2.0;
        s += QStringLiteral("<line x1='%1' y1='%2' x2='%1' y2='%3' stroke='#F0F0F0' stroke-width='%4' "
                            "stroke-linecap='round'/>"
                            "<circle cx='%1' cy='%5' r='%6' fill='none' stroke='#F0F0F0' stroke-width='%4'/>")
                 .arg(cx)
                 .arg(y0 + rh * 0.14)
                 .arg(y0 + rh * 0.34)
                 .arg(w * 0.05)
                 .arg(y0 + rh * 0.76)
                 .arg(rh * 0.09);
    }
    if (lamp) {
        // The window starts at 16 % of the inner height and is 18 % high, so its middle lies at 25
        // %, the centre of the upper half.
        const double lw = rw * 0.56, lh = rh * 0.18;
        s += QStringLiteral("<rect x='%1' y='%2' width='%3' height='%4' rx='%5' fill='%6' stroke='#101010' "
                            "stroke-width='%7'/>")
                 .arg((w - lw) / 2)
                 .arg(y0 + rh * 0.16)
                 .arg(lw)
                 .arg(lh)
                 .arg(lh * 0.3)
                 .arg(on ? QStringLiteral("url(#glow)") : QStringLiteral("#3A3A3A"))
                 .arg(w * 0.015 + 0.5);
    }
    return s;
}

// The simple rocker for the small picture, with a fixed frame of 3 pixels instead of a share of
// the width. At 25 x 34 each half is 19 x 14, meeting at y = 17; as in Rocker, on presses the
// upper half.
QString SmallRocker(int w, int h, bool on) {
    const double mid = h / 2.0;
    return QStringLiteral("<rect x='0' y='0' width='%1' height='%2' fill='#1A1A1A'/>"
                          "<rect x='3' y='3' width='%3' height='%4' fill='%5'/>"
                          "<rect x='3' y='%6' width='%3' height='%4' fill='%7'/>"
                          "<rect x='3' y='%8' width='%3' height='%4' fill='#000000' fill-opacity='0.3'/>"
                          "<line x1='3' y1='%6' x2='%9' y2='%6' stroke='#000000'/>")
        .arg(w)
        .arg(h)
        .arg(w - 6)
        .arg(mid - 3)
        .arg(on ? QStringLiteral("url(#faceR)") : QStringLiteral("url(#face)"))
        .arg(mid)
        .arg(on ? QStringLiteral("url(#face)") : QStringLiteral("url(#faceR)"))
        .arg(on ? 3.0 : mid)
        .arg(w - 3);
}

// A round knob on a plate with a pointer turned 45° left (off) or right (on) of the top.
QString Rotary(int w, int h, bool on, bool bar) {
    // The marks lie outside the knob: at a width of 40, r is 16, the marks run from 16.5 to 19.5
    // from the centre and the knob ends at 0.92 · r = 14.72.
    const double cx = w / 2.0, cy = h / 2.0, r = w * 0.4;
    // SVG turns clockwise for positive angles, and its y axis points down, so the negative y
    // values below point to the top before the turn.
    const double angle = on ? 45.0 : -45.0;
    QString s = Plate(w, h);
    // Marks of the two positions.
    s += QStringLiteral("<g transform='translate(%1 %2)'>"
                        "<line x1='0' y1='%3' x2='0' y2='%4' stroke='#202020' stroke-width='1' "
                        "transform='rotate(-45)'/>"
                        "<line x1='0' y1='%3' x2='0' y2='%4' stroke='#202020' stroke-width='1' "
                        "transform='rotate(45)'/></g>")
             .arg(cx)
             .arg(cy)
             .arg(-r - 0.5)
             .arg(-(w / 2.0) + 0.5);
    s += QStringLiteral("<circle cx='%1' cy='%2' r='%3' fill='url(#knob)' stroke='#202020' stroke-width='0.8'/>")
             .arg(cx)
             .arg(cy)
             .arg(r * 0.92);
    if (bar) {
        // The metal grip reaches 0.95 · r to both sides of the centre and looks the same at either
        // end; the white line on one end shows which way it points.
        s += QStringLiteral("<g transform='translate(%1 %2) rotate(%3)'>"
                            "<rect x='%4' y='%5' width='%6' height='%7' rx='%8' fill='url(#metal)' "
                            "stroke='#303030' stroke-width='0.8'/>"
                            "<line x1='0' y1='%5' x2='0' y2='%9' stroke='#FFFFFF' stroke-width='1.5'/></g>")
                 .arg(cx)
                 .arg(cy)
                 .arg(angle)
                 .arg(-r * 0.22)
                 .arg(-r * 0.95)
                 .arg(r * 0.44)
                 .arg(r * 1.9)
                 .arg(r * 0.2)
                 .arg(-r * 0.55);
    } else {
        // Without a grip, the pointer is one line from the centre out to 0.8 · r, inside the
        // knob's edge.
        s += QStringLiteral("<g transform='translate(%1 %2) rotate(%3)'>"
                            "<line x1='0' y1='0' x2='0' y2='%4' stroke='#FFFFFF' stroke-width='%5' "
                            "stroke-linecap='round'/></g>")
                 .arg(cx)
                 .arg(cy)
                 .arg(angle)
                 .arg(-r * 0.8)
                 .arg(w * 0.06 + 0.5);
    }
    return s;
}

// The pressed button shows a smaller cap inside the same metal ring, filled with the lamp
// gradient, and a fainter light spot. At a width of 33 the ring's radius is 15 and the cap goes
// from 11.1 to 9.9.
QString RoundButton(int w, int h, bool on) {
    const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 1.5;
    return QStringLiteral("<circle cx='%1' cy='%2' r='%3' fill='url(#metal)' stroke='#303030' stroke-width='0.8'/>"
                          "<circle cx='%1' cy='%2' r='%4' fill='%5' stroke='#202020' stroke-width='0.8'/>"
                          "<circle cx='%6' cy='%7' r='%8' fill='#FFFFFF' fill-opacity='%9'/>")
        .arg(cx)
        .arg(cy)
        .arg(r)
        .arg(on ? r * 0.66 : r * 0.74)
        .arg(on ? QStringLiteral("url(#glow)") : QStringLiteral("url(#knob)"))
        .arg(cx - r * 0.22)
        .arg(cy - r * 0.22)
        .arg(r * 0.16)
        .arg(on ? 0.2 : 0.45);
}

}  // namespace

QSize StockSwitchSize(int type) {
    // The array access does not check its index, so numbers outside the table are turned away
    // first.
    if (type < 0 || type >= kSwitchTypeCount) return QSize(0, 0);
    return QSize(kTypes[static_cast<std::size_t>(type)].width, kTypes[static_cast<std::size_t>(type)].height);
}

bool HasTransparentPicture(int type) {
    return type >= 0 && type < kSwitchTypeCount && kTypes[static_cast<std::size_t>(type)].transparent;
}

QByteArray StockSwitchSvg(int number) {
    const int index = number - kFirstSwitchPicture;
    // This must come before the split, because integer division rounds toward zero: 12099 would
    // give index -1, hence colour 0 and type 0, and pass as a real picture.
    if (index < 0) return {};
    // Example: 12217 gives index 117, so colour 1 (green), rest 17, type 8 and on.
    const int colour = index / 100;
    const int rest = index % 100;
    const int type = rest / 2;
    const bool on = rest % 2 == 1;
    // A hundred has room for 50 types but 11 are in use, so the numbers between two colours name
    // nothing: 12122 gives type 11 and is refused.
    if (colour >= kSwitchColorCount || type >= kSwitchTypeCount) return {};
    const TTypeInfo& t = kTypes[static_cast<std::size_t>(type)];
    const int w = t.width, h = t.height;
    QString body;
    switch (type) {
        case 0: body = Toggle(w, h, on, 6.0, 3.0, 2.5); break;
        case 1: body = SquareButton(w, h, on); break;
        case 2: body = SmallRocker(w, h, on); break;
        case 3: body = Rotary(w, h, on, false); break;
        case 4: body = Toggle(w, h, on, 9.0, 4.0, 4.0); break;
        case 5: body = Rocker(w, h, on, true, false); break;
        case 6: body = Rocker(w, h, on, false, false); break;
        case 7: body = Rocker(w, h, on, false, true); break;
        case 8: body = Rocker(w, h, on, true, true); break;
        case 9: body = Rotary(w, h, on, true); break;
        // Just type 10 arrives here, since the check above refuses higher ones. A type added to
        // the table needs its own case, or it is drawn as a round button.
        default: body = RoundButton(w, h, on); break;
    }
    const QString background =
        t.transparent ? QStringLiteral("<rect x='0' y='0' width='%1' height='%2' fill='%3'/>")
                            .arg(w)
                            .arg(h)
                            .arg(QLatin1String(kKey))
                      : QString();
    // Later parts are painted over earlier ones, so the background has to stand before the body.
    // The size is filled in before the pieces are joined.
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' "
                                       "viewBox='0 0 %1 %2'>")
                            .arg(w)
                            .arg(h) +
                        Defs(kPalettes[static_cast<std::size_t>(colour)]) + background + body +
                        QStringLiteral("</svg>");
    return svg.toUtf8();
}

QImage StockSwitchPicture(int number) {
    // Drawn once per number and kept (GUI thread only, like every element).
    static std::map<int, QImage> cache;
    if (const auto it = cache.find(number); it != cache.end()) return it->second;
    const QByteArray svg = StockSwitchSvg(number);
    // A number that names no picture is not put into the cache; its empty text is found again at
    // each call.
    if (svg.isEmpty()) return {};
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    // The format has no alpha: see-through areas are marked by colour instead.
    QImage image(size, QImage::Format_RGB32);
    // The fill also shows where a drawing leaves pixels free, such as outside the rounded corners
    // of the large rockers.
    image.fill(QColor::fromRgb(kKeyRgb));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    p.end();
    // The corner is the transparent colour of the picture: keep it exact for the transparent types.
    const int type = (number - kFirstSwitchPicture) % 100 / 2;
    if (HasTransparentPicture(type)) image.setPixel(0, 0, kKeyRgb);
    cache.emplace(number, image);
    return image;
}

}  // namespace nemrix
