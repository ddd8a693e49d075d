#pragma once
// The kit's persistent sub-object: bevels, gradients, captions, fills, LED painters and layout
// objects derive from TKitObject and report their changes to the control that owns them.
#include <QObject>

#include <functional>
#include <string>

namespace nemrix {

// An event handler that receives the object that raised it.
using TNotifyEvent = std::function<void(QObject* sender)>;

class TKitObject : public QObject {
    Q_OBJECT
public:
    explicit TKitObject(QObject* parent = nullptr);
    ~TKitObject() override;

    // Copies the settings of another object. The base knows no source and raises; descendants
    // copy their own values and call NotifyChanged once (inside an update bracket).
    virtual void Assign(const TKitObject* source);

    // Handler called with this object as sender whenever its settings change.
    TNotifyEvent OnChange;

    // A change of a nested sub-object: notifies the owner in turn. A parent sub-object makes
    // this the OnChange of its own nested sub-objects so that their changes bubble up.
    virtual void ChangedBy(QObject* sender);
    // Calls OnChange unless an update is in progress. Descendants recompute derived data first.
    virtual void NotifyChanged();
    // A short display text of the settings; empty here.
    virtual std::string GetDescription() const;

    // Suspends notification. Not counted: one EndUpdate ends any number of BeginUpdate calls.
    void BeginUpdate();
    // Resumes notification and, when notify is true, notifies once.
    void EndUpdate(bool notify);
    bool IsUpdating() const { return updating_; }

protected:
    // Copies this object into dest; the base cannot and raises.
    virtual void AssignTo(TKitObject* dest) const;

private:
    bool updating_ = false;
};

}  // namespace nemrix
