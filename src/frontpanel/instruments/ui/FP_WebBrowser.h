#pragma once
// TFP_Browser: the web browser element. It embeds a web view of the platform (platform/ui/WebView.h)
// inside its frame, keeps a home address and the current address, and lets the browser component
// (TBTBrowser) navigate the view and read it back through its face (BrowserFace.h).
//
// The view is made anew whenever the element gets a parent (and when its record has been read),
// placed inside the frame and sent to the current address (the home address when there is none);
// resizing the element leaves it as it is. Without an installed view factory the element shows its
// frame only. Its pictures (snapshot, panel image, print) take what the view shows.
//
// On the web page the element is one link to its current address, named by the page title.
//
// Record tail (after the element record): Integer width, Integer height, String home address,
// String current address.
#include <string>

#include "frontpanel/instruments/BrowserFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

namespace platform {
class WebView;
}

class TFP_Browser : public TFP_Element, public TBrowserFace {
    Q_OBJECT
    NEMRIX_CLASS(TFP_Browser, TFP_Element)

public:
    static constexpr int kHelpContext = 18088;
    static constexpr const char* kDefaultHome = "about:blank";

    explicit TFP_Browser(QWidget* parent = nullptr);
    ~TFP_Browser() override;

    std::string Home = kDefaultHome;  // shown in the dialog as "URL"
    std::string Current;              // where a new view goes; followed while pages load

    // The view, or nullptr.
    platform::WebView* View() const { return view_; }
    // Frees the view and, with a parent, makes a new one that navigates to the current address.
    void RecreateView();

    // ---- TBrowserFace
    bool HasView() const override { return view_ != nullptr; }
    bool ViewBusy() const override;
    std::string LocationUrl() const override;
    std::string LocationTitle() const override;
    void Navigate(const std::string& address) override;
    void Reload() override;
    void GoForward() override;
    void GoBack() override;
    const std::string& HomeUrl() const override { return Home; }
    void SetCurrentUrl(const std::string& address) override { Current = address; }
    QObject* ViewContext() override { return this; }

    // ---- TFP_Element
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void WriteWebImage(TWebPage& page) override;
    void Paint(QPainter& canvas) override;

protected:
    bool event(QEvent* event) override;

private:
    void FreeView();

    platform::WebView* view_ = nullptr;
};

}  // namespace nemrix
