#include "uikit/KitLED.h"

#include <QPainter>
#include <algorithm>
#include <cctype>
#include <vector>

namespace nemrix {

TKitLED::TKitLED(QObject* parent) : TKitObject(parent) {}

TColor TKitLED::GetColorProp(int index) const { return index == 0 ? active_ : inactive_; }

void TKitLED::SetColorProp(int index, TColor value) {
    TColor& target = index == 0 ? active_ : inactive_;
    if (target == value) return;
    target = value;
    NotifyChanged();
}

int TKitLED::GetByteProp(int index) const {
    switch (index) {
        case 1: return horz_;
        case 2: return thick_;
        case 3: return vert_;
        default: return 0;
    }
}

void TKitLED::SetByteProp(int index, int value) {
    value = std::clamp(value, 1, 255);
    int* target = index == 1 ? &horz_ : index == 2 ? &thick_ : index == 3 ? &vert_ : nullptr;
    if (target == nullptr || *target == value) return;
    *target = value;
    NotifyChanged();
}

uint8_t TKitLED::Segments(char c) {
    static constexpr uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'A': return 0x77;
        case 'B': return 0x7C;
        case 'C': return 0x39;
        case 'D': return 0x5E;
        case 'E': return 0x79;
        case 'F': return 0x71;
        case 'G': return 0x3D;
        case 'H': return 0x76;
        case 'I': return 0x06;
        case 'J': return 0x1E;
        case 'L': return 0x38;
        case 'N': return 0x54;
        case 'O': return 0x5C;
        case 'P': return 0x73;
        case 'R': return 0x50;
        case 'S': return 0x6D;
        case 'T': return 0x78;
        case 'U': return 0x3E;
        case 'Y': return 0x6E;
        case '-': return 0x40;
        case '_': return 0x08;
        case '=': return 0x48;
        default: return 0;
    }
}

int TKitLED::CellWidth() const { return horz_ + 2 * thick_ + 2 * thick_; }
int TKitLED::PointWidth() const { return 2 * thick_; }
int TKitLED::CellHeight() const { return 2 * vert_ + 3 * thick_; }

void TKitLED::DrawCell(QPainter& p, int x, int y, uint8_t lit) const {
    const int t = thick_;
    const int w = horz_;
    const int h = vert_;
    // The seven bars: a, b, c, d, e, f, g.
    const QRect bars[7] = {
        QRect(x + t, y, w, t),                  // a
        QRect(x + t + w, y + t, t, h),          // b
        QRect(x + t + w, y + 2 * t + h, t, h),  // c
        QRect(x + t, y + 2 * t + 2 * h, w, t),  // d
        QRect(x, y + 2 * t + h, t, h),          // e
        QRect(x, y + t, t, h),                  // f
        QRect(x + t, y + t + h, w, t),          // g
    };
    for (int i = 0; i < 7; ++i) {
        p.fillRect(bars[i], KitColor((lit >> i) & 1 ? active_ : inactive_));
    }
}

void TKitLED::Paint(QPainter& p, const QRect& area, const std::string& caption) const {
    // The bars and points of all cells gathered by colour and filled in one call each: they never
    // overlap, so the order of the fills does not matter.
    std::vector<QRect> lit, unlit;
    lit.reserve(caption.size() * 7);
    unlit.reserve(caption.size() * 7);
    int x = area.left() + thick_;
    const int y = area.top() + (area.height() - CellHeight()) / 2;
    const int t = thick_, w = horz_, h = vert_;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '.' || c == ',') {
            lit.emplace_back(x, y + CellHeight() - thick_, thick_, thick_);
            x += PointWidth();
            continue;
        }
        const uint8_t segments = Segments(c);
        const QRect bars[7] = {
            QRect(x + t, y, w, t),         QRect(x + t + w, y + t, t, h),         QRect(x + t + w, y + 2 * t + h, t, h),
            QRect(x + t, y + 2 * t + 2 * h, w, t), QRect(x, y + 2 * t + h, t, h), QRect(x, y + t, t, h),
            QRect(x + t, y + t + h, w, t),
        };
        for (int k = 0; k < 7; ++k) ((segments >> k) & 1 ? lit : unlit).push_back(bars[k]);
        x += CellWidth();
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(KitColor(active_));
    p.drawRects(lit.data(), static_cast<int>(lit.size()));
    p.setBrush(KitColor(inactive_));
    p.drawRects(unlit.data(), static_cast<int>(unlit.size()));
    p.restore();
}

}  // namespace nemrix
