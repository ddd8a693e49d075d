/*
 * Keeps the one factory slot behind view creation; it starts out empty, and installing a factory
 * again replaces the earlier one.
 */
#include "platform/ui/WebView.h"

#include <utility>

namespace nemrix::platform {

namespace {

WebViewFactory& Factory() {
    static WebViewFactory factory;
    return factory;
}

}  // namespace

void SetWebViewFactory(WebViewFactory factory) { Factory() = std::move(factory); }
bool HasWebViewFactory() { return static_cast<bool>(Factory()); }
WebView* CreateWebView(QWidget* parent) { return Factory() ? Factory()(parent) : nullptr; }

}  // namespace nemrix::platform
