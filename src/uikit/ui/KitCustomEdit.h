#pragma once
// TKitCustomEdit: the kit's single-line edit on the base edit. It paints one line with alignment,
// horizontal scrolling, the selection highlight and an optional password character, sizes itself
// to its font, and can carry a row of custom buttons at its right end. Up and Down act as Left
// and Right. TKitEdit publishes it.
#include <functional>
#include <memory>

#include <QPointer>

#include "uikit/KitGlyph.h"
#include "uikit/ui/KitBaseEdit.h"
#include "uikit/ui/KitSBtn.h"

namespace nemrix {

class TKitEditAutoComplete;

using TKitOnBtnClick = std::function<void(QObject* sender, QObject* button, int index)>;

class TKitCustomEdit : public TKitBaseEdit {
    Q_OBJECT
public:
    explicit TKitCustomEdit(QWidget* parent = nullptr);
    ~TKitCustomEdit() override;

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    TKitSpecialButtons* CustomButtons() const { return buttons_.get(); }
    int CustomButtonWidth() const { return buttonWidth_; }
    void SetCustomButtonWidth(int value);
    TKitUserButtonStyle CustomButtonsStyle() const { return buttonStyle_; }
    virtual void SetCustomButtonsStyle(TKitUserButtonStyle value);
    bool CustomButtonParentCtlXP() const { return buttonParentCtlXP_; }
    void SetCustomButtonParentCtlXP(bool value);
    // The stored legacy "CustomButtonStyle" identifier.
    void ReadLegacyButtonStyle(const std::string& name);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value) { charCase_ = value; }
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar value);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);
    // The completion component: a reference, cleared when the component is freed. After every
    // change of the text it proposes a completion; on Enter and on leaving the edit it may add the
    // text to its lines.
    TKitEditAutoComplete* AutoComplete() const;
    void SetAutoComplete(TKitEditAutoComplete* value);

    // The text as painted.
    const QString& DisplayText() const { return displayText_; }
    // Where the unscrolled text begins, by the alignment.
    int TextOrigin() const;
    // The pixel width of the first n characters of the display text.
    int PrefixWidth(int n) const;

    TKitOnBtnClick OnBtnClick;

    virtual void DoBtnClick(QObject* button, int index);
    // Height from the font (AutoSize); width at least the buttons' plus 30.
    virtual void AdjustSize();
    // Places the custom buttons and recomputes the text rectangles.
    virtual void LayoutButtons();
    int PositionAt(int x) const { return PositionFromX(x); }
    // The height AutoSize gives.
    int AutoSizeHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    virtual QString GetDisplayText() const;
    virtual void PaintBeforeText(QPainter&) {}
    void UpdateCaretPos() override;
    void RepaintText() override;
    int PositionFromX(int x) const override;
    void TextReplaced() override;
    void TextChangedAt(int position) override;
    // While an enabled completion with inline proposals is linked.
    bool IsProposalSelected() const override;
    void AfterReplace() override;
    void FocusLeft() override;
    bool CanCopy() const override { return passwordChar_.isNull(); }
    void AdjustTextArea(TRect& area) override;
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    QChar ApplyCharCase(QChar key) const override;
    void Paint(QPainter& p) override;
    void changeEvent(QEvent* e) override;
    int ThreeDOffset() const;

public:
    void UpdateTextRects() override;

private:
    void PaintText(QPainter& p);

    bool autoSize_ = false;
    std::unique_ptr<TKitSpecialButtons> buttons_;
    int buttonWidth_ = 16;
    TKitUserButtonStyle buttonStyle_ = TKitUserButtonStyle::ubsIntegrated;
    bool buttonParentCtlXP_ = false;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    QChar passwordChar_;
    TColor fontColor_ = clWindowText;
    QPointer<TKitEditAutoComplete> autoComplete_;
    bool deleting_ = false;
    QString displayText_;
    int textLength_ = 0;
    bool layingOut_ = false;
};

class TKitEdit : public TKitCustomEdit {
    Q_OBJECT
public:
    using TKitCustomEdit::TKitCustomEdit;
};

}  // namespace nemrix
