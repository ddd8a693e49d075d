#pragma once
// What the browser component asks of its element (TFP_Browser): its web view's state and
// navigation, its home and current address. Texts are Windows-1252.
#include <string>

#include "frontpanel/elements/ElementOps.h"

class QObject;

namespace nemrix {

class TBrowserFace : public virtual TElementOps {
public:
    // The element has a web view now.
    virtual bool HasView() const = 0;
    // The view is loading a page.
    virtual bool ViewBusy() const = 0;
    // The address and title of the page the view shows or loads.
    virtual std::string LocationUrl() const = 0;
    virtual std::string LocationTitle() const = 0;
    // Loads the address, asking for a fresh copy of it.
    virtual void Navigate(const std::string& address) = 0;
    virtual void Reload() = 0;
    virtual void GoForward() = 0;
    virtual void GoBack() = 0;
    virtual const std::string& HomeUrl() const = 0;
    virtual void SetCurrentUrl(const std::string& address) = 0;
    // The object in whose thread (the GUI thread) calls to the view are queued; queued calls are
    // dropped when it goes.
    virtual QObject* ViewContext() = 0;
};

}  // namespace nemrix
