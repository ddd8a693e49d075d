#pragma once
// Leaving a field: a real move of the focus to another control or window. Qt also takes the
// focus from a field when a menu or a drop-down list pops up over it (reason Qt::PopupFocusReason),
// and gives it back when the popup closes; the field is not left by that.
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

    // From the field's focus-out: runs the leave steps when the focus really goes elsewhere;
    // when a popup takes it, the field waits for the popup to close.
    void FocusOut(const QFocusEvent& e);
    // From the field's focus-in: true when the field is entered, false when the focus only comes
    // back from a popup that opened over it.
    bool FocusIn(const QFocusEvent& e);
    // True while a popup holds the focus the field did not give up.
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
