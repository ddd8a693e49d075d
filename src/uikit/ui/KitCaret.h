#pragma once
// TKitCaret: the caret of a kit edit, its shape, bitmap and flash rate. While it is shown the
// application's caret flash time is BlinkRate; hiding or destroying it brings the previous
// flash time back (the desktop's own setting is never touched).
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "uikit/KitColors.h"
#include "uikit/KitObject.h"
#include "uikit/KitRect.h"

class QWidget;

namespace nemrix {

enum class TKitCaretStyles { csDefault, csBlock, csUnder, csOver, csBitmap, csUnderBlock };
enum class TKitCaretBitmap { cbBmpSize, cbTile, cbStretch };

class TKitCaret : public TKitObject {
    Q_OBJECT
public:
    // owner: the edit whose focus the caret follows.
    explicit TKitCaret(QWidget* owner);
    ~TKitCaret() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int FontHeight() const { return fontHeight_; }
    int ImageIndex() const { return imageIndex_; }
    int ListIndex() const { return listIndex_; }
    // 0 Width, 1 Height, 2 ImageIndex, 3 ListIndex, 4 font height.
    void SetIndexProp(int index, int value);
    TKitCaretStyles Style() const { return style_; }
    void SetStyle(TKitCaretStyles value);
    int BlinkRate() const { return blinkRate_; }
    void SetBlinkRate(int value);
    const QImage& Bitmap() const { return bitmap_; }
    void SetBitmap(const QImage& value);
    TKitCaretBitmap CaretBmpMode() const { return bmpMode_; }
    void SetCaretBmpMode(TKitCaretBitmap value);

    // Copies BlinkRate, Width, Height and Style.
    void Assign(const TKitObject* source) override;

    bool Created() const { return created_; }
    bool Visible() const { return visible_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    QPoint Pos() const { return pos_; }

    // Not while designing and only while enabled: visible, created on first use, flash time set.
    void Show(bool designing = false);
    // Hidden; the previous flash time comes back.
    void Hide();
    void CreateCaret();
    void DestroyCaret();
    // Moves it only while the owner has the focus.
    void SetPos(int x, int y);

    // The caret's size by style (csBitmap: the bitmap's, tiled or stretched to Width x Height).
    QSize ShapeSize() const;
    // Draws the caret at its position, inverting what lies under it.
    void Paint(QPainter& p) const;

private:
    QWidget* owner_;
    int width_ = 2;
    int height_ = 10;
    TKitCaretStyles style_ = TKitCaretStyles::csDefault;
    int blinkRate_;
    int savedBlinkRate_;
    bool flashTimeSet_ = false;
    QImage bitmap_;
    TKitCaretBitmap bmpMode_ = TKitCaretBitmap::cbBmpSize;
    int imageIndex_ = 0;
    int listIndex_ = 0;
    int fontHeight_ = 13;
    bool created_ = false;
    bool visible_ = false;
    bool enabled_ = true;
    QPoint pos_;
    // Flashing: on and off for half the flash rate each.
    QTimer flash_;
    bool flashOn_ = true;
};

}  // namespace nemrix
