#pragma once
// The kit's non-visual component: an owned object (the owner frees it) with the kit's about text,
// a change event with an update bracket, and the component states the kit's setters consult.
#include <QObject>

#include <string>

#include "uikit/KitObject.h"

namespace nemrix {

// The kit's about text, published by most kit components; it has no effect at run time.
using TKitAboutVar = std::string;

class TKitCustomComponent : public QObject {
    Q_OBJECT
public:
    // Component states.
    enum : unsigned {
        csLoading = 1u << 0,     // its stored properties are being read
        csDesigning = 1u << 1,   // placed in a form designer: nothing runs
        csDestroying = 1u << 2,  // on its way out
    };

    // The owner (may be none) frees the component with itself.
    explicit TKitCustomComponent(QObject* owner = nullptr);
    ~TKitCustomComponent() override;

    QObject* Owner() const { return parent(); }

    const TKitAboutVar& About() const { return about_; }
    void SetAbout(const TKitAboutVar& about) { about_ = about; }

    // Handler called with this component as sender whenever it changes.
    TNotifyEvent OnChange;

    unsigned ComponentState() const { return state_; }
    bool IsDesigning() const { return (state_ & csDesigning) != 0; }
    bool IsLoading() const { return (state_ & csLoading) != 0; }
    bool IsDestroying() const { return (state_ & csDestroying) != 0; }
    void SetDesigning(bool designing);
    // The bracket around reading stored properties: BeginLoading sets csLoading, Loaded clears it.
    void BeginLoading();
    virtual void Loaded();

    // Called on components when the desktop theme changes; nothing here.
    virtual void ThemeChanged();

    // A change of a sub-object or linked object: notifies in turn.
    virtual void ChangedBy(QObject* sender);
    // Calls OnChange unless an update is in progress.
    virtual void NotifyChanged();
    // Suspends notification. Not counted: one EndUpdate ends any number of BeginUpdate calls.
    void BeginUpdate();
    // Resumes notification and, when notify is true, notifies once.
    void EndUpdate(bool notify);
    bool IsUpdating() const { return updating_; }

protected:
    // Marks the component as being destroyed; destructors of descendants call it first.
    void Destroying() { state_ |= csDestroying; }

private:
    TKitAboutVar about_;
    unsigned state_ = 0;
    bool updating_ = false;
};

}  // namespace nemrix
