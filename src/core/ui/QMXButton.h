#pragma once
// The program's own owner-drawn push button: glyphs with a hot-tracking look, eight frame styles,
// an optional popup menu with an arrow mark, the standard dialog-button kinds and an auto-repeat
// mode that keeps firing OnClick while the button is held.
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QMenu;
class QShortcut;

namespace nemrix {

class TQMXCustomButton : public QWidget {
    Q_OBJECT
public:
    enum TStyle { stFlat, stDefault, stNone, stRaised, stFlatDot, stRaisedDot, stFrameLowered, stFrameRaised };
    enum TKind { skCustom, skOK, skCancel, skHelp, skYes, skNo, skClose, skAbort, skRetry, skIgnore, skAll, skSilly };
    enum TLayout { blGlyphLeft, blGlyphBottom, blGlyphRight, blGlyphTop };
    enum TColorMarginDefault { cmDefault, cmCustom };
    enum TPositionPopup { puDown, puLeft, puRight };

    // Modal results the dialog kinds hand to their dialog.
    enum { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
           mrAll = 8 };

    explicit TQMXCustomButton(QWidget* parent = nullptr);
    ~TQMXCustomButton() override;

    using TNotifyEvent = std::function<void(TQMXCustomButton* sender)>;
    TNotifyEvent OnClick;      // standard click and every auto-repeat tick
    TNotifyEvent OnMouseOver;  // mouse entered the enabled button
    TNotifyEvent OnMouseOut;   // mouse left the enabled button

    // Look.
    TStyle ButtonStyle() const { return style_; }
    void SetButtonStyle(TStyle style);
    TKind ButtonKind() const { return kind_; }
    void SetButtonKind(TKind kind);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);  // the frame-face styles keep the button face colour
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color);

    const QImage& Glyph() const { return glyph_; }
    void SetGlyph(const QImage& glyph);        // also sets ButtonKind back to skCustom
    const QImage& GlyphHot() const { return glyphHot_; }
    void SetGlyphHot(const QImage& glyph);     // also sets ButtonKind back to skCustom
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);                  // 1..4
    int NumGlyphsHot() const { return numGlyphsHot_; }
    void SetNumGlyphsHot(int n);               // 1..4
    TLayout Layout() const { return layout_; }
    void SetLayout(TLayout layout);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);              // 1..5
    int SpacingLayout() const { return spacingLayout_; }
    void SetSpacingLayout(int shift);          // -5..5

    TColorMarginDefault ColorMarginStyle() const { return marginStyle_; }
    void SetColorMarginStyle(TColorMarginDefault style);
    QColor ColorMarginLeftTop() const { return marginLT_; }
    void SetColorMarginLeftTop(const QColor& color);
    QColor ColorMarginRightBottom() const { return marginRB_; }
    void SetColorMarginRightBottom(const QColor& color);

    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool on);
    QColor HotTrackColor() const { return hotTrackColor_; }
    void SetHotTrackColor(const QColor& color);
    bool CursorHandCustom() const { return cursorHand_; }
    void SetCursorHandCustom(bool on) { cursorHand_ = on; }
    bool ShowFocused() const { return showFocused_; }
    void SetShowFocused(bool on);
    bool PlayMusic() const { return playMusic_; }
    void SetPlayMusic(bool on) { playMusic_ = on; }

    // Popup menu (not owned).
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);
    TPositionPopup PositionPopup() const { return positionPopup_; }
    void SetPositionPopup(TPositionPopup pos) { positionPopup_ = pos; }
    bool PopupMenuMark() const { return popupMark_; }
    void SetPopupMenuMark(bool on);
    int PopupMenuMarkGap() const { return popupMarkGap_; }
    void SetPopupMenuMarkGap(int gap);         // 1..5

    // Auto-repeat.
    bool RepeatAction() const { return repeatAction_; }
    void SetRepeatAction(bool on) { repeatAction_ = on; }
    int RepeatStartInterval() const { return repeatStart_; }
    void SetRepeatStartInterval(int ms);
    int RepeatInterval() const { return repeatInterval_; }
    void SetRepeatInterval(int ms);

    // Dialog keys.
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    bool ActiveDefault() const { return activeDefault_; }

    QString HintSecondLine() const { return hintSecondLine_; }
    void SetHintSecondLine(const QString& text);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);

    // The standard click (OnClick), then the kind's action, then the popup menu when one is set.
    virtual void Click();
    // Tells the button whether it is the window's default push button.
    virtual void SetDefaultStyle(bool active);

    // State for drawing (also read by tests).
    bool Hovered() const { return hovered_; }
    bool Pressed() const { return pressed_; }
    bool MouseOutside() const { return mouseOutside_; }
    bool RepeatTimersRunning() const { return startTimer_.isActive() || repeatTimer_.isActive(); }
    // Frame width at rest or while hovered/pressed for the current style.
    int FrameWidth() const;
    // Rectangle of the glyph image inside the button for the current state.
    QRect GlyphRect() const;

    // The timers' handlers; tests call them to step the repeat without waiting.
    void StartTimerTick();
    void RepeatTimerTick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override { return QSize(75, 25); }

private:
    void DoMouseEnter();
    void DoMouseLeave();
    void StopRepeat();
    void ShowPopup();
    void KindAction();
    void ApplyStyleMargins();
    void ForceFaceColor();
    void UpdateShortcut();
    void UpdateToolTip();
    void WatchWindow();
    void OnFocusChanged(QWidget* old, QWidget* now);
    bool FaceStyle() const;
    QColor DefaultLeftTop() const;
    QColor DefaultRightBottom() const;
    static int GlyphCountFor(const QImage& image, int previous);
    QImage CurrentGlyphImage(bool* emboss) const;
    QSize GlyphSize() const;

    TStyle style_ = stFlat;
    TKind kind_ = skCustom;
    QString caption_;
    QColor color_;
    QColor fontColor_;
    QImage glyph_, glyphHot_;
    int numGlyphs_ = 2, numGlyphsHot_ = 2;
    TLayout layout_ = blGlyphLeft;
    int spacing_ = 4;
    int spacingLayout_ = 3;
    TColorMarginDefault marginStyle_ = cmDefault;
    QColor marginLT_, marginRB_;
    bool hotTrack_ = true;
    QColor hotTrackColor_ = QColor(0, 0, 255);
    bool cursorHand_ = true;
    bool showFocused_ = true;
    bool playMusic_ = false;
    QPointer<QMenu> popup_;
    TPositionPopup positionPopup_ = puDown;
    bool popupMark_ = false;
    int popupMarkGap_ = 5;
    bool repeatAction_ = false;
    int repeatStart_ = 50, repeatInterval_ = 50;
    bool default_ = false, cancel_ = false;
    QString hintSecondLine_, hint_;

    bool hovered_ = false;
    bool pressed_ = false;
    bool mouseOutside_ = false;
    bool focusedForDrawing_ = false;
    bool activeDefault_ = false;
    bool inPopup_ = false;
    QTimer startTimer_;
    QTimer repeatTimer_;
    QShortcut* shortcut_ = nullptr;
    QPointer<QWidget> watchedWindow_;
};

// The published form; adds nothing.
class TQMXButton : public TQMXCustomButton {
    Q_OBJECT
public:
    using TQMXCustomButton::TQMXCustomButton;
};

}  // namespace nemrix
