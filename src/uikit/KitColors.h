#pragma once
// Colours as the kit stores them: $00BBGGRR, a system colour ($80000000 + index), clNone or
// clDefault. System colours resolve through one table of the kit, filled from the application's
// palette (KitLoadSystemColors); tests pin it.
#include <QColor>
#include <QPalette>

#include <cstdint>

namespace nemrix {

using TColor = int32_t;

constexpr TColor KitSysColorValue(int index) { return TColor(0x80000000u | uint32_t(index)); }

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clScrollBar = KitSysColorValue(0);
inline constexpr TColor clBackground = KitSysColorValue(1);
inline constexpr TColor clInactiveCaption = KitSysColorValue(3);
inline constexpr TColor clWindow = KitSysColorValue(5);
inline constexpr TColor clWindowFrame = KitSysColorValue(6);
inline constexpr TColor clWindowText = KitSysColorValue(8);
inline constexpr TColor clHighlight = KitSysColorValue(13);
inline constexpr TColor clHighlightText = KitSysColorValue(14);
inline constexpr TColor clBtnFace = KitSysColorValue(15);
inline constexpr TColor clBtnShadow = KitSysColorValue(16);
inline constexpr TColor clGrayText = KitSysColorValue(17);
inline constexpr TColor clBtnText = KitSysColorValue(18);
inline constexpr TColor clInactiveCaptionText = KitSysColorValue(19);
inline constexpr TColor clBtnHighlight = KitSysColorValue(20);
inline constexpr TColor cl3DDkShadow = KitSysColorValue(21);
inline constexpr TColor cl3DLight = KitSysColorValue(22);
inline constexpr TColor clInfoText = KitSysColorValue(23);
inline constexpr TColor clInfoBk = KitSysColorValue(24);
inline constexpr TColor clHotLight = KitSysColorValue(26);

inline constexpr int kKitSysColorCount = 31;

bool KitIsSysColor(TColor color);
// The colour's RGB value (system colours from the table; clNone and clDefault as black).
QRgb KitColorToRgb(TColor color);
QColor KitColor(TColor color);
// An RGB value as a kit colour.
TColor KitRgbToColor(QRgb rgb);

// Fills the system colour table from a palette (the classic colours where it has no role).
void KitLoadSystemColors(const QPalette& palette);
// The classic colours (button face C0C0C0, shadow 808080, highlight FFFFFF ...): fixed, so
// pixel tests do not depend on the desktop's palette.
void KitLoadClassicColors();
void KitSetSystemColor(int index, QRgb rgb);

}  // namespace nemrix
