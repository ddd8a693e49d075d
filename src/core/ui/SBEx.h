#pragma once
// TScrollBoxEx: the scroll box of the property pages and of the front-panel window. Besides
// scrolling it reports every scroll step of its bars (OnScroll, with the scroll codes below),
// follows the thumb while it is dragged (SmoothScrolling), can turn the bars' arrows into zoom
// steps (WillsteZoom) and lets its owner claim keys that would otherwise move the focus or close
// the dialog (OnWantSpecialKey).
#include <QScrollArea>
#include <QString>
#include <functional>

class QScrollBar;

namespace nemrix {

class TScrollBoxEx : public QScrollArea {
    Q_OBJECT
public:
    // The scroll codes a bar's messages carry.
    enum TScrollCode : int {
        kLineUp = 0,         // line left / up
        kLineDown = 1,       // line right / down
        kPageUp = 2,         // page left / up
        kPageDown = 3,       // page right / down
        kThumbPosition = 4,  // the thumb was let go (or the position was set at once)
        kThumbTrack = 5,     // the thumb is being dragged
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8,      // the mouse let go of the bar
    };
    // The key codes of the keys that are asked for through OnWantSpecialKey.
    enum TSpecialKey : int {
        kKeyCancel = 3,
        kKeyTab = 9,
        kKeyReturn = 13,
        kKeyEscape = 27,
        kKeyLeft = 37,
        kKeyUp = 38,
        kKeyRight = 39,
        kKeyDown = 40,
        kKeyExecute = 43,
    };

    explicit TScrollBoxEx(QWidget* parent = nullptr);

    // On after creation: the content follows the thumb while it is dragged; off: it moves when
    // the thumb is let go.
    bool SmoothScrolling() const { return smoothScrolling_; }
    void SetSmoothScrolling(bool on);
    // The bars' arrows (and page areas) zoom instead of scrolling, unless the left mouse button is
    // held.
    bool WillsteZoom = false;

    std::function<void(TScrollBoxEx& sender)> OnZoomUp;
    std::function<void(TScrollBoxEx& sender)> OnZoomDown;
    std::function<void(TScrollBoxEx& sender, int code, bool horizontal)> OnScroll;
    std::function<void(TScrollBoxEx& sender, int charCode, bool& want)> OnWantSpecialKey;
    // Key events while the box has the focus (Qt key codes). Setting the key to 0 in OnKeyDown or
    // OnKeyUp, or emptying the text in OnKeyPress, keeps the box's own handling from running.
    std::function<void(TScrollBoxEx& sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(TScrollBoxEx& sender, QString& key)> OnKeyPress;
    std::function<void(TScrollBoxEx& sender, int& key, Qt::KeyboardModifiers shift)> OnKeyUp;

    // One scroll message of the horizontal or the vertical bar, handled as the box handles what
    // the user does with the bars; pos is the thumb position for the codes 4 and 5.
    void ScrollMessage(bool horizontal, int code, int pos = 0);
    // The query whether the box wants a key (one of TSpecialKey) for itself: 1 when
    // OnWantSpecialKey claimed it, else 0.
    int WantSpecialKey(int charCode);
    // The key code for a Qt key, or 0 when the key is not one of the special keys.
    static int SpecialKeyCode(int qtKey);

    // The zoom remembered from the horizontal bar: 0 none, 1 up, 2 down.
    int PendingZoom() const { return pendingZoom_; }

protected:
    // Whether the left mouse button is down right now.
    virtual bool LeftButtonHeld() const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    class TBar;
    void ConnectBar(QScrollBar* bar, bool horizontal);
    void BarAction(QScrollBar* bar, bool horizontal, int action);
    // The box's part of a scroll message: true when the bar is to move as usual.
    bool BeforeScroll(bool horizontal, int code);
    void AfterScroll(bool horizontal, int code);

    bool smoothScrolling_ = true;
    int pendingZoom_ = 0;
};

}  // namespace nemrix
