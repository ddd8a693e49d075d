#pragma once
// What the decorations share: their property dialog (the shared dialog captioned with the
// decoration's name, no help topic; the decoration's own rows, and while the page edits, "Zur
// Laufzeit einstellbar" last — no hint row, no hotkeys) and lines drawn the way the panel's
// drawing counts pixels (the start point drawn, the end point not).
#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <string>

#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

inline TPropDialog& BeginDecorationDialog(const std::string& caption) {
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = FromCp1252(caption);
    dialog.HelpContext = 0;
    return dialog;
}

inline int FinishDecorationDialog(TFP_Element& element, TPropDialog& dialog) {
    if (element.userEdit) dialog.Page().AddCheckRow(Translate("Zur Laufzeit einstellbar"), element.RuntimeEditable);
    return dialog.ShowModal();
}

// The "Hintergrund" colour row appears when the background is the element's own.
inline bool OwnBackground(const TFP_Element& element) {
    return !element.BackgroundFollowsPanel && !element.GetBisteTransparent();
}

// A horizontal or vertical line from `from` up to, not including, `to`, one pixel wide.
inline void DrawLineExcludingEnd(QPainter& canvas, const QColor& colour, QPoint from, QPoint to) {
    if (from == to) return;
    const int dx = to.x() > from.x() ? 1 : (to.x() < from.x() ? -1 : 0);
    const int dy = to.y() > from.y() ? 1 : (to.y() < from.y() ? -1 : 0);
    const QPoint last = to - QPoint(dx, dy);
    const QPoint topLeft(std::min(from.x(), last.x()), std::min(from.y(), last.y()));
    const QPoint bottomRight(std::max(from.x(), last.x()), std::max(from.y(), last.y()));
    canvas.fillRect(QRect(topLeft, bottomRight), colour);
}

}  // namespace nemrix
