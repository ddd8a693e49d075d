/*
 * Turns colour settings into a table of RGB steps and paints such a table as bands or nested
 * shapes. A setter stores its value and calls NotifyChanged, which rebuilds the table through
 * BuildColorTable and GradientSteps before the base class notifies. Paint then hands the finished
 * table to FillGradient, which does no colour arithmetic of its own. Table and settings must
 * therefore stay in step: code that writes the fields directly, as Assign does, has to rebuild the
 * table itself.
 */
#include "uikit/KitGradient.h"

#include <QImage>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace nemrix {

void GradientSteps(TColor from, TColor to, int n, bool fresh, TKitColorTable* table) {
    if (table == nullptr || n <= 0) return;
    if (fresh) table->clear();
    const QRgb a = KitColorToRgb(from), b = KitColorToRgb(to);
    // An appended run starts at 1 because the previous run already ended on this first colour;
    // starting at 0 would put it in the table twice.
    const int start = fresh ? 0 : 1;
    // A single step is handled apart because the interpolation below divides by n - 1.
    if (n == 1) {
        if (fresh) table->push_back(a);
        return;
    }
    // Step 0 gives x and step n - 1 gives y exactly. From 0 to 255 with n = 4 the steps are 0, 85,
    // 170 and 255.
    auto channel = [n](int x, int y, int k) { return std::clamp(x + KitMulDiv(k, y - x, n - 1), 0, 255); };
    for (int k = start; k <= n - 1; ++k)
        table->push_back(qRgb(channel(qRed(a), qRed(b), k), channel(qGreen(a), qGreen(b), k), channel(qBlue(a), qBlue(b), k)));
}

namespace {

// Orders the corners, since some corner styles pass the lower edge before the upper one and the
// rectangle would otherwise count as empty.
TRect Normal(int x1, int y1, int x2, int y2) {
    return Rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

}  // namespace

void FillGradient(QPainter& target, const TRect& r, TKitGradientStyle style, QPoint offset, unsigned flags,
                  const TKitColorTable& table) {
    if (table.empty() || r.IsEmpty()) return;
    const int W = r.Width(), H = r.Height(), N = int(table.size());
    const bool offscreen = flags & kgOffscreen;
    QImage buffer;
    if (offscreen) {
        buffer = QImage(W, H, QImage::Format_RGB32);
        buffer.fill(Qt::white);
    }
    QPainter own;
    QPainter* pp = &target;
    if (offscreen) {
        own.begin(&buffer);
        pp = &own;
    } else {
        // This save, or the one in the off-screen branch at the end, is matched by the single
        // restore on the last line.
        target.save();
        if (flags & kgClip) target.setClipRect(r.ToQRect().translated(offset), Qt::IntersectClip);
    }
    QPainter& p = *pp;
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The buffer has its own origin at 0, 0, so the position of r is applied only when the buffer
    // is drawn to the target.
    const int ox = offscreen ? 0 : r.Left, oy = offscreen ? 0 : r.Top;
    auto fill = [&](const TRect& rect, QRgb c) {
        if (!rect.IsEmpty()) p.fillRect(rect.ToQRect(), QColor(c));
    };
    using G = TKitGradientStyle;
    // Each band ends on the same computed edge where the next begins, so no gaps appear. With W =
    // 100 and N = 4 the edges are 0, 25, 50, 75 and 100.
    if (style == G::gstHorizontal) {
        for (int i = 0; i < N; ++i)
            fill(Rect(ox + KitMulDiv(i, W, N), oy, ox + KitMulDiv(i + 1, W, N), oy + H), table[size_t(i)]);
    } else {
        // Runs from the last colour to the first: the nested styles paint the largest shape first
        // and lay smaller ones over it, so table[0] ends up at the centre or corner. Reversing the
        // loop would leave just the last colour visible.
        for (int i = N - 1; i >= 0; --i) {
            const QRgb c = table[size_t(i)];
            const int a = KitMulDiv(i + 1, W, N), b = KitMulDiv(i + 1, H, N);
            switch (style) {
                case G::gstVertical:
                    fill(Rect(ox, oy + KitMulDiv(i, H, N), ox + W, oy + KitMulDiv(i + 1, H, N)), c);
                    break;
                case G::gstSquare: {
                    const int cx = ox + W / 2, cy = oy + H / 2;
                    // The extra 2 makes up for the halves rounding down. With W = 5 the largest
                    // square runs from 0 to 6 and still covers the width; it can pass the edge of
                    // r, which kgClip cuts off.
                    fill(Normal(cx - a / 2, cy - b / 2, cx + a / 2 + 2, cy + b / 2 + 2), c);
                    break;
                }
                case G::gstElliptic: {
                    const int cx = ox + W / 2, cy = oy + H / 2;
                    // Dividing by 1.4, close to the square root of 2, makes the largest ellipse
                    // reach the corners of r. For W = 100 the half-axis is 71, where about 70.7 is
                    // needed.
                    const int ea = int(std::lround(a / 1.4)), eb = int(std::lround(b / 1.4));
                    p.setBrush(QColor(c));
                    p.drawEllipse(QRect(cx - ea, cy - eb, 2 * ea, 2 * eb));
                    break;
                }
                case G::gstTopLeft: fill(Normal(ox, oy, ox + 1 + a, oy + 1 + b), c); break;
                case G::gstTopRight: fill(Normal(ox + W - a, oy + 1 + b, ox + W + 1, oy), c); break;
                case G::gstBottomLeft: fill(Normal(ox + 1 + a, oy + H - b, ox, oy + H + 1), c); break;
                case G::gstBottomRight: fill(Normal(ox + W - a, oy + H - b, ox + W + 1, oy + H + 1), c); break;
                case G::gstTopLeftDiagonal: {
                    const int l = ox, t = oy, bottom = oy + 1;
                    p.setBrush(QColor(c));
                    // The doubled lengths let the slanted edge of the largest shape, from ox + 2W
                    // at the top to oy + 2H + 1 at the left, pass just beyond the bottom-right
                    // corner, so r is covered.
                    p.drawPolygon(QPolygon({QPoint(l, t), QPoint(l + 2 * a, t), QPoint(l, bottom + 2 * b),
                                            QPoint(l - 2 * a, bottom + 2 * b)}));
                    break;
                }
                case G::gstTopRightDiagonal: {
                    const int right = ox + W + 1, t = oy, bottom = oy;
                    p.setBrush(QColor(c));
                    p.drawPolygon(QPolygon({QPoint(right, t), QPoint(right - 2 * a, t), QPoint(right, bottom + 2 * b),
                                            QPoint(right + 2 * a, bottom + 2 * b)}));
                    break;
                }
                case G::gstHorizontal: break;
            }
        }
    }
    if (offscreen) {
        // The painter must finish with the buffer before the buffer is drawn.
        own.end();
        target.save();
        if (flags & kgClip) target.setClipRect(r.ToQRect().translated(offset), Qt::IntersectClip);
        target.drawImage(QPoint(r.Left, r.Top), buffer);
    }
    target.restore();
}

TKitGradient::TKitGradient(QObject* parent) : TKitObject(parent) { BuildColorTable(); }

void TKitGradient::BuildColorTable() {
    table_.clear();
    if (twoColors_) {
        GradientSteps(color_, endColor_, colorCount_, true, &table_);
    } else if (colorList_.size() >= 2) {
        // The count is shared out over the colours, not the intervals between them. With 16 steps
        // and 3 colours s is 5, and the table gets 5 + 4 = 9 entries. Fewer than two colours, or
        // more colours than steps, leave it empty, and FillGradient then paints nothing.
        const int s = colorCount_ / int(colorList_.size());
        GradientSteps(colorList_[0], colorList_[1], s, true, &table_);
        for (size_t i = 1; i + 1 < colorList_.size(); ++i) GradientSteps(colorList_[i], colorList_[i + 1], s, false, &table_);
    }
}

void TKitGradient::NotifyChanged() {
    // The rebuild comes first so that listeners which repaint at once find the new table.
    BuildColorTable();
    TKitObject::NotifyChanged();
}

void TKitGradient::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    NotifyChanged();
}

void TKitGradient::SetColorCount(int value) {
    // Clamping before the comparison means that 500 counts as unchanged when the count is already
    // 236.
    value = std::clamp(value, 2, 236);
    if (value == colorCount_) return;
    colorCount_ = value;
    NotifyChanged();
}

void TKitGradient::SetStyle(TKitGradientStyle value) {
    if (value == style_) return;
    style_ = value;
    NotifyChanged();
}

void TKitGradient::SetEndColor(TColor value) {
    if (value == endColor_) return;
    endColor_ = value;
    NotifyChanged();
}

void TKitGradient::SetPaletteRealize(bool value) {
    if (value == paletteRealize_) return;
    paletteRealize_ = value;
    NotifyChanged();
}

void TKitGradient::SetTwoColors(bool value) {
    if (value == twoColors_) return;
    twoColors_ = value;
    NotifyChanged();
}

void TKitGradient::SetColorList(const std::vector<TColor>& colors) {
    // There is no comparison here, so setting an equal list also rebuilds and notifies.
    colorList_ = colors;
    NotifyChanged();
}

void TKitGradient::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitGradient*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    colorCount_ = other->colorCount_;
    color_ = other->color_;
    style_ = other->style_;
    endColor_ = other->endColor_;
    paletteRealize_ = other->paletteRealize_;
    twoColors_ = other->twoColors_;
    colorList_ = other->colorList_;
    EndUpdate(true);
    BuildColorTable();  // also when no one listens
}

std::string TKitGradient::GetDescription() const {
    // Indexed by the enum value, so the words must keep the order of TKitGradientStyle.
    static const char* const kWords[] = {"horizontal", "vertical", "square", "elliptic", "top left", "top right",
                                         "bottom left", "bottom right", "top left diag", "top right diag"};
    return std::string(kWords[int(style_)]) + ", Col: " + std::to_string(colorCount_) +
           (twoColors_ ? ", 2 col mode" : ", mult. col mode");
}

void TKitGradient::Paint(QPainter& p, const TRect& r, unsigned flags) const {
    FillGradient(p, r, style_, QPoint(), flags | (paletteRealize_ ? unsigned(kgPalette) : 0u), table_);
}

}  // namespace nemrix
