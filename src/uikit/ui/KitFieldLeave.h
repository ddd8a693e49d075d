#pragma once
// Leaving a field: the focus taken by another widget, or the activation by another window. A menu
// or drop-down list over the field, or a window that loses the activation to no other window of the
// program, takes the focus and gives it back to the field; the field is not left by that.
#include <QMetaObject>
#include <QObject>
#include <functional>

class QFocusEvent;
class QWidget;

namespace nemrix {

// A member of the field (destroyed before the field's widget is, so no leave steps run for a field
// that is going).
class TKitFieldLeave : public QObject {
public:
    // `leave` runs the field's leave steps; it is called once for each real leave.
    TKitFieldLeave(QWidget* field, std::function<void()> leave);
    ~TKitFieldLeave() override;

    // From the field's focus-out: runs the leave steps when the focus really goes elsewhere; when
    // a popup takes it or it goes nowhere, the field waits for where it goes next.
    void FocusOut(const QFocusEvent& e);
    // From the field's focus-in: true when the field is entered, false when the focus only comes
    // back from a popup that opened over it or from nowhere with the window's activation.
    bool FocusIn(const QFocusEvent& e);
    // True while a popup or nobody holds the focus the field did not give up.
    bool UnderPopup() const { return underPopup_; }

private:
    void Wait();
    void StopWaiting();
    void FocusMoved(QWidget* old, QWidget* now);

    QWidget* field_;
    std::function<void()> leave_;
    bool underPopup_ = false;
    QMetaObject::Connection watch_;
};

}  // namespace nemrix
