#pragma once
// The desktop's look for the kit's themed parts. While it is switched on (the program switches it
// on at start, tests for a scope), a control that draws themed draws its button faces, drop-down
// arrows and frames through its Qt style, so it looks like the widgets around it; switched off,
// themed parts keep the kit's own flat look. Classic drawing (CtlXP off, or no themes) never comes
// here and stays as it is.
#include <QWidget>

#include "uikit/KitRect.h"

class QPainter;

namespace nemrix {

// The application runs with a desktop style, not the classic "windows" one.
bool KitDesktopStyleActive();

bool KitStyleThemeOn();
void SetKitStyleTheme(bool on);

class ScopedKitStyleTheme {
public:
    explicit ScopedKitStyleTheme(bool on) : before_(KitStyleThemeOn()) { SetKitStyleTheme(on); }
    ~ScopedKitStyleTheme() { SetKitStyleTheme(before_); }
    ScopedKitStyleTheme(const ScopedKitStyleTheme&) = delete;
    ScopedKitStyleTheme& operator=(const ScopedKitStyleTheme&) = delete;

private:
    bool before_;
};

// A button face through the widget's style: a tool button's panel (flat: only while hot or
// pressed) or a push button's bevel. pressed: held or latched; latched: down in its group.
void KitStyleButtonFace(QPainter& p, const QWidget* widget, const TRect& r, bool flat, bool hot, bool pressed,
                        bool latched);
// An arrow (up, down, left or right) centred in r; pressed shifts it as the style does.
void KitStyleArrow(QPainter& p, const QWidget* widget, const TRect& r, Qt::ArrowType direction, bool pressed = false);
// The drop-down arrow of a button, centred in r.
inline void KitStyleDropArrow(QPainter& p, const QWidget* widget, const TRect& r) {
    KitStyleArrow(p, widget, r, Qt::DownArrow);
}
// A frame through the style: an edit's frame (highlighted while focused) or a sunken panel frame.
void KitStyleFrame(QPainter& p, const QWidget* widget, const TRect& r, bool editFrame, bool focused);

}  // namespace nemrix
