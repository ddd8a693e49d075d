#include "core/ui/SBEx.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace nemrix {

// A bar that says when the mouse has let go of it (the end of a scroll).
class TScrollBoxEx::TBar : public QScrollBar {
public:
    TBar(Qt::Orientation orientation, std::function<void()> released)
        : QScrollBar(orientation), released_(std::move(released)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QScrollBar::mouseReleaseEvent(event);
        if (released_) released_();
    }

private:
    std::function<void()> released_;
};

TScrollBoxEx::TScrollBoxEx(QWidget* parent) : QScrollArea(parent) {
    auto* horizontal = new TBar(Qt::Horizontal, [this] { ScrollMessage(true, kEndScroll); });
    auto* vertical = new TBar(Qt::Vertical, [this] { ScrollMessage(false, kEndScroll); });
    setHorizontalScrollBar(horizontal);
    setVerticalScrollBar(vertical);
    ConnectBar(horizontal, true);
    ConnectBar(vertical, false);
    SetSmoothScrolling(true);
    // The toolkit's scroll box is no Tab stop and takes no focus from a click: a click on what it
    // shows leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void TScrollBoxEx::SetSmoothScrolling(bool on) {
    smoothScrolling_ = on;
    horizontalScrollBar()->setTracking(on);
    verticalScrollBar()->setTracking(on);
}

bool TScrollBoxEx::LeftButtonHeld() const {
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void TScrollBoxEx::ConnectBar(QScrollBar* bar, bool horizontal) {
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar, horizontal](int action) { BarAction(bar, horizontal, action); });
    // Without tracking the bar moves its thumb only; the drag is reported all the same.
    connect(bar, &QAbstractSlider::sliderMoved, this, [this, bar, horizontal](int) {
        if (!bar->hasTracking() && BeforeScroll(horizontal, kThumbTrack)) AfterScroll(horizontal, kThumbTrack);
    });
    // Letting go of the thumb sets the position (the bar would do it right after, without a
    // message, when it does not track).
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, horizontal] {
        if (BeforeScroll(horizontal, kThumbPosition)) {
            bar->setValue(bar->sliderPosition());
            AfterScroll(horizontal, kThumbPosition);
        } else {
            bar->setSliderPosition(bar->value());
        }
    });
}

// An action of a bar arrives before the bar takes the position it computed; the box either lets
// the bar move (at once, so that OnScroll sees the new position) or keeps it where it was.
void TScrollBoxEx::BarAction(QScrollBar* bar, bool horizontal, int action) {
    int code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = kLineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: code = kLineDown; break;
        case QAbstractSlider::SliderPageStepSub: code = kPageUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = kPageDown; break;
        case QAbstractSlider::SliderToMinimum: code = kTop; break;
        case QAbstractSlider::SliderToMaximum: code = kBottom; break;
        case QAbstractSlider::SliderMove: code = bar->isSliderDown() ? kThumbTrack : kThumbPosition; break;
        default: return;
    }
    if (BeforeScroll(horizontal, code)) {
        bar->setValue(bar->sliderPosition());
        AfterScroll(horizontal, code);
    } else {
        bar->setSliderPosition(bar->value());
    }
}

bool TScrollBoxEx::BeforeScroll(bool horizontal, int code) {
    if (!WillsteZoom || LeftButtonHeld()) return true;
    if (horizontal) {
        // The horizontal bar zooms once its scroll has ended.
        switch (code) {
            case kLineUp:
            case kPageUp: pendingZoom_ = 1; break;
            case kLineDown:
            case kPageDown: pendingZoom_ = 2; break;
            case kEndScroll: {
                const int zoom = pendingZoom_;
                pendingZoom_ = 0;
                if (zoom == 1 && OnZoomUp) OnZoomUp(*this);
                if (zoom == 2 && OnZoomDown) OnZoomDown(*this);
                break;
            }
            default: break;
        }
    } else {
        switch (code) {
            case kLineUp:
            case kPageUp:
                if (OnZoomUp) OnZoomUp(*this);
                break;
            case kLineDown:
            case kPageDown:
                if (OnZoomDown) OnZoomDown(*this);
                break;
            default: break;
        }
    }
    return false;
}

void TScrollBoxEx::AfterScroll(bool horizontal, int code) {
    if (!WillsteZoom && OnScroll) OnScroll(*this, code, horizontal);
}

void TScrollBoxEx::ScrollMessage(bool horizontal, int code, int pos) {
    if (!BeforeScroll(horizontal, code)) return;
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    switch (code) {
        case kLineUp: bar->setValue(bar->value() - bar->singleStep()); break;
        case kLineDown: bar->setValue(bar->value() + bar->singleStep()); break;
        case kPageUp: bar->setValue(bar->value() - bar->pageStep()); break;
        case kPageDown: bar->setValue(bar->value() + bar->pageStep()); break;
        case kThumbPosition: bar->setValue(pos); break;
        case kThumbTrack:
            if (smoothScrolling_) bar->setValue(pos);
            break;
        case kTop: bar->setValue(bar->minimum()); break;
        case kBottom: bar->setValue(bar->maximum()); break;
        default: break;
    }
    AfterScroll(horizontal, code);
}

int TScrollBoxEx::WantSpecialKey(int charCode) {
    bool want = false;
    if (OnWantSpecialKey) OnWantSpecialKey(*this, charCode, want);
    return want ? 1 : 0;
}

int TScrollBoxEx::SpecialKeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Cancel: return kKeyCancel;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return kKeyTab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return kKeyReturn;
        case Qt::Key_Escape: return kKeyEscape;
        case Qt::Key_Left: return kKeyLeft;
        case Qt::Key_Up: return kKeyUp;
        case Qt::Key_Right: return kKeyRight;
        case Qt::Key_Down: return kKeyDown;
        case Qt::Key_Execute: return kKeyExecute;
        default: return 0;
    }
}

bool TScrollBoxEx::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = SpecialKeyCode(key->key());
        if (code != 0 && WantSpecialKey(code) != 0) {
            // The key is the box's: no focus move, no shortcut, no default or cancel button.
            if (event->type() == QEvent::KeyPress) keyPressEvent(key);
            event->accept();
            return true;
        }
    }
    return QScrollArea::event(event);
}

void TScrollBoxEx::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown) OnKeyDown(*this, key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QString text = event->text();
    if (OnKeyPress && !text.isEmpty()) {
        OnKeyPress(*this, text);
        if (text.isEmpty()) {
            event->accept();
            return;
        }
    }
    QScrollArea::keyPressEvent(event);
}

void TScrollBoxEx::keyReleaseEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyUp) OnKeyUp(*this, key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QScrollArea::keyReleaseEvent(event);
}

}  // namespace nemrix
