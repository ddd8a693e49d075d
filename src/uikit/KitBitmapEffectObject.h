#pragma once
// The background effects of a kit control: flip, mirror, grey scale, inversion, monochrome,
// brightness and an alpha blend with a fill, optionally kept in a buffer.
#include <QImage>

#include <string>

#include "uikit/KitAlphaObject.h"

namespace nemrix {

class TKitBitmapEffectObject : public TKitObject {
    Q_OBJECT
public:
    explicit TKitBitmapEffectObject(QObject* parent = nullptr);

    TKitAlphaObject* AlphaBlend() const { return alpha_; }
    void SetAlphaBlend(const TKitAlphaObject& value) { alpha_->Assign(&value); }
    // 0 FlipVertical, 1 FlipHorizontal, 2 GrayScale, 3 Invert, 4 Buffered, 5 monochrome.
    bool GetBoolProp(int index) const;
    void SetBoolProp(int index, bool value);
    bool FlipVertical() const { return GetBoolProp(0); }
    bool FlipHorizontal() const { return GetBoolProp(1); }
    bool GrayScale() const { return GetBoolProp(2); }
    bool Invert() const { return GetBoolProp(3); }
    bool Buffered() const { return GetBoolProp(4); }
    int Brightness() const { return brightness_; }
    void SetBrightness(int value);  // -255 ... 255

    // Marks the buffer invalid, then notifies.
    void ChangedBy(QObject* sender) override;
    void NotifyChanged() override;
    void InvalidateBuffer() { bufferValid_ = false; }
    bool BufferValid() const { return bufferValid_; }
    bool IsEffectActive() const;
    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override;

    void ApplyEffects(QImage& bitmap);
    // Copies the source rectangle into target at (0, 0), then applies the effects within area.
    void ApplyEffectsToArea(const QImage& source, const TRect& sourceRect, const TRect& area, QImage& target);

private:
    bool flags_[6] = {};
    int brightness_ = 0;
    bool bufferValid_ = false;
    QImage buffer_;
    TKitAlphaObject* alpha_;  // child
};

}  // namespace nemrix
