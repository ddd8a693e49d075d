#pragma once
// TKitCaption: a caption as a kit sub-object (text, alignment, font, effect font, multi-line
// switch) that draws itself into a rectangle of any painter.
#include <QPoint>
#include <QString>

#include <string>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitCFCSettingObject.h"
#include "uikit/KitDraw.h"
#include "uikit/KitObject.h"

class QPainter;

namespace nemrix {

// DrawCaption's state: kcEnabled and kcClip of KitDrawCaption, and the accelerator shown.
enum : unsigned { kcShowAccel = 0x10 };

class TKitCaption : public TKitObject {
    Q_OBJECT
public:
    explicit TKitCaption(QObject* parent = nullptr);
    ~TKitCaption() override;

    TKitAlignment Alignment() const { return alignment_; }
    void SetAlignment(TKitAlignment value);
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value);
    TFont* Font() const { return font_; }
    void SetFont(const TFont& value) { font_->Assign(&value); }
    TKitFxCaption* FontFX() const { return fontFX_; }
    void SetFontFX(const TKitFxCaption& value) { fontFX_->Assign(&value); }

    // From another caption in one notification; from itself nothing.
    void Assign(const TKitObject* source) override;
    // The caption in braces.
    std::string GetDescription() const override;

    // The rectangle the text goes into within rect, and the text flags it is drawn with.
    TRect CaptionTarget(const QString& text, const TRect& rect, unsigned state, unsigned& flags) const;
    // Draws text into rect: origin (low 16 bits x, high 16 bits y) moves the clip rectangle of
    // kcClip, colour is the brush colour the effects use.
    void DrawCaption(QPainter& p, const QString& text, uint32_t origin, TColor colour, unsigned state,
                     const TRect& rect) const;

private:
    // A rotation needs a scalable font: a new bitmap font ends the rotation, a rotation asked
    // for on one switches to "Arial".
    void FontChanged(QObject* sender);

    TKitAlignment alignment_ = TKitAlignment::agCenter;
    QString caption_;
    bool multiLine_ = false;
    TFont* font_;
    TKitFxCaption* fontFX_;
};

}  // namespace nemrix
