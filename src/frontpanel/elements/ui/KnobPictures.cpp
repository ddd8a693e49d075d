/*
 * Draws the round knob pictures: a style's colours are set into an SVG text, which is rendered
 * once and kept. KnobPicture is the way in. It checks the style number and looks in its cache, and
 * on a miss it has KnobSvg write the text and Qt's SVG renderer paint it onto a clear square
 * image. The cache has no lock, so calls must come from one thread.
 */
#include "frontpanel/elements/ui/KnobPictures.h"

#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <map>

namespace nemrix {

namespace {

// The SVG text has its own fixed 128 x 128 view box, and the renderer fits that to the image, so
// another value here scales the picture without touching the drawing.
constexpr int kSize = 128;

// The three colours fill the gradients of KnobSvg from highlight to shade; metal picks the body
// drawn over the rim.
struct TKnobLook {
    bool metal;
    const char* light;
    const char* mid;
    const char* dark;
};

// The row index is the style number, so reordering rows changes which picture a number gives.
constexpr TKnobLook kLooks[kKnobStyleCount] = {
    {true, "#FFFFFF", "#C8C8C8", "#7A7A7A"},   // silver metal
    {false, "#C8C8C8", "#8C8C8C", "#4A4A4A"},  // grey plastic
    {false, "#8AB4FF", "#2A5FD0", "#0E2A70"},  // blue plastic
    {false, "#9BEAA8", "#24A040", "#0B4A1A"},  // green plastic
    {false, "#FF9A8A", "#D02424", "#601010"},  // red plastic
    {false, "#FFF3A0", "#E2C012", "#7A6606"},  // yellow plastic
    {true, "#D8E6FF", "#5A82D8", "#1A2E66"},   // blue metal
    {true, "#DDF7E2", "#4CAA60", "#154A22"},   // green metal
    {true, "#FFE0DA", "#D0584C", "#5A1410"},   // red metal
    {true, "#FFF9D8", "#D6B640", "#6A560E"},   // yellow metal
};

// The style indexes the table unchecked; KnobPicture refuses numbers outside it first.
QByteArray KnobSvg(int style) {
    const TKnobLook& k = kLooks[style];
    // Metal: a brushed ring with a conic-looking sheen from two linear gradients; plastic: a
    // soft dome. Both with a darker rim and grip notches.
    QString svg = QStringLiteral(
                      "<svg xmlns='http://www.w3.org/2000/svg' width='128' height='128' viewBox='0 0 128 128'>"
                      "<defs>"
                      "<radialGradient id='dome' cx='0.38' cy='0.32' r='0.75'>"
                      "<stop offset='0' stop-color='%1'/><stop offset='0.55' stop-color='%2'/>"
                      "<stop offset='1' stop-color='%3'/></radialGradient>"
                      "<linearGradient id='sheen' x1='0' y1='0' x2='1' y2='1'>"
                      "<stop offset='0' stop-color='%1'/><stop offset='0.35' stop-color='%2'/>"
                      "<stop offset='0.5' stop-color='%1'/><stop offset='0.7' stop-color='%2'/>"
                      "<stop offset='1' stop-color='%3'/></linearGradient>"
                      "<linearGradient id='rim' x1='0' y1='0' x2='0' y2='1'>"
                      "<stop offset='0' stop-color='%3'/><stop offset='1' stop-color='#000000'/></linearGradient>"
                      "</defs>"
                      "<circle cx='64' cy='64' r='63' fill='url(#rim)'/>")
                      .arg(QLatin1String(k.light), QLatin1String(k.mid), QLatin1String(k.dark));
    // Grip notches around the rim.
    for (int i = 0; i < 24; ++i) {
        // 24 notches at 15° steps make the full 360°. Each is drawn at the top, centred on x = 64,
        // and then turned about the centre.
        svg += QStringLiteral("<rect x='62' y='1' width='4' height='8' fill='%1' transform='rotate(%2 64 64)'/>")
                   .arg(QLatin1String(k.dark))
                   .arg(i * 15);
    }
    // The body comes after the notches and covers what reaches under it: the plastic dome begins
    // at y = 64 - 56 = 8, the metal ring at y = 10, while a notch spans y = 1 to 9.
    svg += k.metal ? QStringLiteral("<circle cx='64' cy='64' r='54' fill='url(#sheen)'/>"
                                    "<circle cx='64' cy='64' r='40' fill='url(#dome)' stroke='%1' stroke-width='2'/>")
                         .arg(QLatin1String(k.dark))
                   : QStringLiteral("<circle cx='64' cy='64' r='56' fill='url(#dome)'/>"
                                    "<circle cx='64' cy='64' r='56' fill='none' stroke='%1' stroke-width='2'/>")
                         .arg(QLatin1String(k.dark));
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}

}  // namespace

QImage KnobPicture(int style) {
    if (style < 0 || style >= kKnobStyleCount) return {};
    static std::map<int, QImage> cache;
    if (const auto it = cache.find(style); it != cache.end()) return it->second;
    QSvgRenderer renderer(KnobSvg(style));
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the smoothed edges blend into it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    // Painting ends before the image is copied into the cache and returned.
    p.end();
    cache.emplace(style, image);
    return image;
}

}  // namespace nemrix
