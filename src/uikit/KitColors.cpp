/*
 * Resolves kit colours to Qt's QRgb and QColor and back, with one process-wide table for the
 * system colours. Table() owns that table and g_colorMutex guards it for both lookups and writes.
 * KitLoadClassicColors resets every slot; KitLoadSystemColors does the same and then lays palette
 * roles over it through KitSetSystemColor. KitColorToRgb reads the table at each call, so a system
 * colour follows later loads.
 */
#include "uikit/KitColors.h"

#include <array>
#include <mutex>

namespace nemrix {

namespace {

// Not recursive: code that holds it must not call KitSetSystemColor, KitLoadClassicColors or, for
// a system colour, KitColorToRgb, since each of them locks it again.
std::mutex g_colorMutex;

std::array<QRgb, kKitSysColorCount> ClassicColors() {
    std::array<QRgb, kKitSysColorCount> c{};
    // Slots with no assignment below, such as 25, keep this grey.
    c.fill(qRgb(192, 192, 192));
    c[0] = qRgb(192, 192, 192);
    c[1] = qRgb(0, 128, 128);
    c[2] = qRgb(0, 0, 128);
    c[3] = qRgb(128, 128, 128);
    c[4] = qRgb(192, 192, 192);
    c[5] = qRgb(255, 255, 255);
    c[6] = qRgb(0, 0, 0);
    c[7] = qRgb(0, 0, 0);
    c[8] = qRgb(0, 0, 0);
    c[9] = qRgb(255, 255, 255);
    c[10] = qRgb(192, 192, 192);
    c[11] = qRgb(192, 192, 192);
    c[12] = qRgb(128, 128, 128);
    c[13] = qRgb(0, 0, 128);
    c[14] = qRgb(255, 255, 255);
    c[15] = qRgb(192, 192, 192);
    c[16] = qRgb(128, 128, 128);
    c[17] = qRgb(128, 128, 128);
    c[18] = qRgb(0, 0, 0);
    c[19] = qRgb(192, 192, 192);
    c[20] = qRgb(255, 255, 255);
    c[21] = qRgb(0, 0, 0);
    c[22] = qRgb(223, 223, 223);
    c[23] = qRgb(0, 0, 0);
    c[24] = qRgb(255, 255, 225);
    c[26] = qRgb(0, 0, 255);
    c[27] = qRgb(16, 132, 208);
    c[28] = qRgb(181, 181, 181);
    c[29] = qRgb(49, 106, 197);
    c[30] = qRgb(236, 233, 216);
    return c;
}

std::array<QRgb, kKitSysColorCount>& Table() {
    // Built on the first call, so the classic colours are there before any load; callers hold
    // g_colorMutex while they use the reference.
    static std::array<QRgb, kKitSysColorCount> table = ClassicColors();
    return table;
}

}  // namespace

bool KitIsSysColor(TColor color) { return (uint32_t(color) & 0xFF000000u) == 0x80000000u; }

QRgb KitColorToRgb(TColor color) {
    const uint32_t c = uint32_t(color);
    if (KitIsSysColor(color)) {
        // The low byte alone selects the slot: 0x8000000F reads slot 15, while 31 to 255 lie past
        // the table and give black.
        const uint32_t index = c & 0xFF;
        std::lock_guard<std::mutex> lock(g_colorMutex);
        return index < uint32_t(kKitSysColorCount) ? Table()[index] : qRgb(0, 0, 0);
    }
    // Without this test the low 24 bits of clNone (0x1FFFFFFF) would come out as white.
    if (color == clNone || color == clDefault) return qRgb(0, 0, 0);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QColor KitColor(TColor color) { return QColor(KitColorToRgb(color)); }

// Alpha is dropped and the top byte stays 0, so the result never counts as a system colour.
// qRgb(0, 0, 128) becomes 0x800000.
TColor KitRgbToColor(QRgb rgb) { return TColor(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16); }

void KitSetSystemColor(int index, QRgb rgb) {
    if (index < 0 || index >= kKitSysColorCount) return;
    std::lock_guard<std::mutex> lock(g_colorMutex);
    Table()[size_t(index)] = rgb;
}

void KitLoadClassicColors() {
    std::lock_guard<std::mutex> lock(g_colorMutex);
    Table() = ClassicColors();
}

void KitLoadSystemColors(const QPalette& p) {
    // Has to come first, or it would wipe the palette values; slots not set below, such as 1 to 3,
    // stay classic.
    KitLoadClassicColors();
    auto set = [](int index, const QColor& c) { KitSetSystemColor(index, c.rgb()); };
    set(5, p.color(QPalette::Active, QPalette::Base));
    set(6, p.color(QPalette::Active, QPalette::WindowText));
    set(8, p.color(QPalette::Active, QPalette::Text));
    set(13, p.color(QPalette::Active, QPalette::Highlight));
    set(14, p.color(QPalette::Active, QPalette::HighlightedText));
    set(15, p.color(QPalette::Active, QPalette::Button));
    set(16, p.color(QPalette::Active, QPalette::Mid));
    set(17, p.color(QPalette::Disabled, QPalette::Text));
    set(18, p.color(QPalette::Active, QPalette::ButtonText));
    set(20, p.color(QPalette::Active, QPalette::Light));
    set(21, p.color(QPalette::Active, QPalette::Shadow));
    set(22, p.color(QPalette::Active, QPalette::Midlight));
    set(23, p.color(QPalette::Active, QPalette::ToolTipText));
    set(24, p.color(QPalette::Active, QPalette::ToolTipBase));
    set(26, p.color(QPalette::Active, QPalette::Link));
}

}  // namespace nemrix
