#pragma once
// The custom buttons at the right end of a kit edit: TKitSpecialButton items of a
// TKitSpecialButtons collection, each shown by a kit speed button that the edit owns. A click
// calls the item's OnClick (item, index) and then the edit's button-click handler.
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

#include "uikit/KitBase.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {

class TKitCustomEdit;
class TKitSpecialButton;

using TKitOnCustomBtnClick = std::function<void(TKitSpecialButton* sender, int index)>;

class TKitSpecialButton : public TCollectionItem {
public:
    explicit TKitSpecialButton(TKitCustomEdit* edit);
    ~TKitSpecialButton() override;

    TKitSpeedButton* Button() const { return button_; }
    QString Caption() const;
    void SetCaption(const QString& value);
    QString Hint() const;
    void SetHint(const QString& value);
    bool Enabled() const;
    void SetEnabled(bool value);
    Qt::CursorShape Cursor() const { return cursor_; }
    void SetCursor(Qt::CursorShape value);
    int GroupIndex() const;
    void SetGroupIndex(int value);
    bool AllowAllUp() const;
    void SetAllowAllUp(bool value);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    bool CtlXP() const;
    void SetCtlXP(bool value);
    const QImage& Glyph() const { return glyph_; }
    // Glyph, layout, font and font effects go to the button together.
    void SetGlyph(const QImage& value);
    TKitButtonLayout* Layout() const { return layout_; }
    const QFont& Font() const { return font_; }
    void SetFont(const QFont& value);
    TKitFxCaption* FontFX() const { return fontFX_; }

    TKitOnCustomBtnClick OnClick;

    void Assign(const TCollectionItem& source) override;
    // Copies glyph, layout, font and effects to the speed button and reports the change.
    void CopyLooks();

private:
    TKitCustomEdit* edit_;
    QPointer<TKitSpeedButton> button_;
    QImage glyph_;
    TKitButtonLayout* layout_;
    TKitFxCaption* fontFX_;
    QFont font_;
    bool parentFont_ = true;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
};

class TKitSpecialButtons : public TKitCollection {
public:
    explicit TKitSpecialButtons(TKitCustomEdit* edit);
    TKitCustomEdit* Edit() const { return edit_; }
    TKitSpecialButton* Item(int index) const { return static_cast<TKitSpecialButton*>(Items(index)); }
    TKitSpecialButton* AddButton() { return static_cast<TKitSpecialButton*>(Add()); }

protected:
    // Any change lays the edit's buttons out again.
    void Update(TCollectionItem* item) override;

private:
    TKitCustomEdit* edit_;
};

}  // namespace nemrix
