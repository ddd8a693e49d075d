#pragma once
// The embedded web view: a child widget that shows web pages, navigates, reloads and moves in its
// history, and tells whether it is loading, where it is and the page's title. It shows no
// dialogs of its own: script alerts, confirmations and prompts, permission, certificate and
// log-in questions, file choosers and new windows are all declined. Views are made through a
// factory the program installs (the Qt WebEngine view, platform/ui/webengine, which only the
// program and its own tests link); without one, no view is made.
#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace nemrix::platform {

class WebView {
public:
    virtual ~WebView() = default;

    // The view's widget (a child of the parent it was made for, which owns it).
    virtual QWidget* Widget() = 0;
    // Loads the address (as a browser takes what is typed: "www.x.de" is http) and asks every
    // cache on the way for a fresh copy. An address that would run script in the page shown
    // (IsScriptAddress) is refused.
    virtual void Navigate(const QString& address) = 0;
    virtual void Reload() = 0;
    virtual void GoForward() = 0;
    virtual void GoBack() = 0;
    // A page is loading.
    virtual bool Busy() const = 0;
    // The address and the title of the page shown (or being loaded).
    virtual QString LocationUrl() const = 0;
    virtual QString LocationTitle() const = 0;
    // What the view shows now, at its size.
    virtual QImage Picture() = 0;
};

// Makes a view as a child widget of the parent.
using WebViewFactory = std::function<WebView*(QWidget* parent)>;
// Installs the factory; an empty one: no views.
void SetWebViewFactory(WebViewFactory factory);
bool HasWebViewFactory();
// A new view owned by the parent, or nullptr without a factory.
WebView* CreateWebView(QWidget* parent);

}  // namespace nemrix::platform
