#pragma once
// TBTBrowser: the circuit side of the web browser element. A new text on "$URL" navigates the
// element's view at once; falling edges on "|RFR", "|NAV", "|FWD", "|BCK" and "|HME" reload,
// navigate to the text again, move in the history and go home. While the view loads, "/BSY" is
// high and "$URL" and "$NME" follow the page's address and title (the title, or the address when
// it has none).
//
// Navigations go through a TNavigateThread. The view lives in the GUI thread, so the request does
// not run a thread of its own: it queues its one call to the view in the GUI thread and counts as
// finished once the view has taken it; the component polls it in its steps as it would poll a
// worker, and evaluates no edge while it is pending.
//
// An address that would run script inside the page shown ("javascript:...") is no navigation: the
// component takes it as an empty text.
#include <QPointer>
#include <memory>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/instruments/BrowserFace.h"

namespace nemrix {

class TNavigateThread {
public:
    enum TKind { kNavigate = 0, kRefresh = 1, kNavigateAgain = 2, kForward = 3, kBack = 4 };

    // Made suspended: nothing happens before Resume.
    TNavigateThread(TBrowserFace& view, std::string address, int kind);
    // The queued call stays queued: a request the component forgets still reaches the view.
    ~TNavigateThread();
    TNavigateThread(const TNavigateThread&) = delete;
    TNavigateThread& operator=(const TNavigateThread&) = delete;

    // Queues the call to the view.
    void Resume();
    // The call is dropped unless the view has taken it already.
    void Terminate();
    // The view has taken the call (or will never: dropped, or the view's element is gone).
    bool Finished() const;

    int Kind() const { return kind_; }
    const std::string& Address() const { return address_; }

private:
    struct TState {
        bool finished = false;
        bool dropped = false;
    };

    TBrowserFace& view_;
    QPointer<QObject> context_;
    std::string address_;
    int kind_;
    bool resumed_ = false;
    std::shared_ptr<TState> state_;
};

class TBTBrowser : public TBTFront {
    NEMRIX_CLASS(TBTBrowser, TBTFront)

public:
    static constexpr int kHelpContext = 18088;

    TBTBrowser();
    ~TBTBrowser() override;

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    void Paint(QPainter* canvas) override;

    // The levels of "|RFR", "|NAV", "|FWD", "|BCK" and "|HME" in the step that last looked at them
    // (false for a new component, kept across runs).
    bool PrevRefresh = false;
    bool PrevNavigate = false;
    bool PrevForward = false;
    bool PrevBack = false;
    bool PrevHome = false;
    // The "$URL" text the last navigation started from.
    const std::string& LastUrl() const { return lastUrl_; }
    // The request in flight, or nullptr.
    const TNavigateThread* Worker() const { return worker_.get(); }

private:
    TBrowserFace* Element() { return element_.Get(*this); }
    void StartWorker(TBrowserFace& view, const std::string& address, int kind);

    TElementRef<TBrowserFace> element_;
    std::string lastUrl_;
    std::string checkedText_;        // the "$URL" text last looked at
    bool checkedIsScript_ = false;   // and whether it is a script address
    std::unique_ptr<TNavigateThread> worker_;
};

}  // namespace nemrix
