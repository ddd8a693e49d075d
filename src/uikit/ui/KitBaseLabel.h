#pragma once
// The base of the kit's labels: alignment, auto size, the accelerator character with its focus
// control, text options (ellipses), twinkling on a kit timer and font smoothing.
#include <QPointer>

#include <memory>

#include "uikit/KitClass.h"
#include "uikit/KitDraw.h"
#include "uikit/ui/KitControl.h"

namespace nemrix {

// Label options: path ellipsis, end ellipsis, edit-control wrapping.
enum : unsigned { loPathEllipsis = 1, loEndEllipsis = 2, loEditControl = 4 };
using TKitLabelOptions = unsigned;

unsigned KitLabelOptionFlags(TKitLabelOptions options);

class TKitBaseLabel : public TKitBaseGraphicControl {
    Q_OBJECT
public:
    explicit TKitBaseLabel(QWidget* parent = nullptr);
    ~TKitBaseLabel() override;

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value);
    TKitAlignment Alignment() const { return alignment_; }
    void SetAlignment(TKitAlignment value);
    TKitLabelOptions Options() const { return options_; }
    void SetOptions(TKitLabelOptions value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    bool Twinkle() const { return twinkle_; }
    void SetTwinkle(bool value);
    int TwinkleVisible() const { return twinkleVisible_; }
    void SetTwinkleVisible(int value) { twinkleVisible_ = value; }
    int TwinkleInVisible() const { return twinkleInVisible_; }
    void SetTwinkleInVisible(int value) { twinkleInVisible_ = value; }
    TColor TwinkleColor() const { return twinkleColor_; }
    void SetTwinkleColor(TColor value) { twinkleColor_ = value; }
    bool UseGlobalTimer() const { return useGlobalTimer_; }
    void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
    bool FontSmoothing() const { return fontSmoothing_; }
    void SetFontSmoothing(bool value);
    QWidget* FocusControl() const { return focusControl_; }
    // Alt plus the caption's accelerator focuses the focus control.
    void SetFocusControl(QWidget* control);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);
    // In the shown phase of twinkling (always when not twinkling).
    bool ShownPhase() const { return shown_; }

    bool IsBlank() const override { return Transparent() && caption_.isEmpty(); }
    void FaceChanged(QObject* sender) override;
    void Loaded() override;
    virtual QString GetLabelText() const { return caption_; }
    // The accelerator of the caption; true when it focused the focus control.
    bool DialogChar(QChar key) override;

protected:
    virtual void AdjustSize() {}
    void UpdateAccelerator();
    void TwinkleTick();
    void changeEvent(QEvent* e) override;

private:
    QString caption_;
    TKitAlignment alignment_ = TKitAlignment::agTopLeft;
    TKitLabelOptions options_ = 0;
    bool autoSize_ = true;
    bool multiLine_ = false;
    bool showAccelChar_ = true;
    bool twinkle_ = false;
    int twinkleVisible_ = 700;
    int twinkleInVisible_ = 700;
    TColor twinkleColor_ = clNone;
    bool useGlobalTimer_ = false;
    bool fontSmoothing_ = false;
    QPointer<QWidget> focusControl_;
    TColor fontColor_ = clWindowText;
    bool shown_ = true;
    std::unique_ptr<TKitTimer> timer_;
};

}  // namespace nemrix
