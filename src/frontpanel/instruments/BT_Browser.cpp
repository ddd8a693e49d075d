/*
 * Turns the element's inputs into calls on a web view and reports the page back on the outputs,
 * one step at a time. Calculate works in a fixed order: a loading view is only mirrored to the
 * outputs, a pending request is waited for, then a changed text navigates, and only then are the
 * falling edges looked at. Text, home and repeat navigations are queued to the view's thread
 * through a request object, while reload, forward and back call the view directly. The request and
 * its queued call share a small state block, so either may outlive the other.
 */
#include "frontpanel/instruments/BT_Browser.h"

#include <QMetaObject>
#include <QPainter>
#include <utility>

#include "core/stream/Codepage.h"
#include "frontpanel/elements/DisplaySymbols.h"
#include "platform/ShellOpen.h"

namespace nemrix {

namespace {

// Pin indexes, in the order of the labels in NameInputPins. TNavigateThread has request kinds with
// some of the same names but other values (kNavigate is 2 here and 0 there), so a kind needs its
// class prefix in this file.
enum TInput { kUrl = 0, kRefresh = 1, kNavigate = 2, kForward = 3, kBack = 4, kHome = 5 };
enum TOutput { kBusy = 0, kName = 1, kAddress = 2 };

// Remembers the level and tells whether it fell from high to low; the level is remembered only
// when it changed.
bool FallingEdge(bool& previous, bool level) {
    // With previous high and level low, the low is stored and the result is true; the next low
    // step finds both equal and returns false, so one fall acts once. A rise is stored too but
    // returns false.
    if (level == previous) return false;
    previous = level;
    return !level;
}

}  // namespace

// =============================================================================== request

TNavigateThread::TNavigateThread(TBrowserFace& view, std::string address, int kind)
    : view_(view), address_(std::move(address)), kind_(kind), state_(std::make_shared<TState>()) {}

TNavigateThread::~TNavigateThread() = default;

void TNavigateThread::Resume() {
    // A second Resume is ignored, so one request can queue at most one call.
    if (resumed_) return;
    resumed_ = true;
    context_ = view_.ViewContext();
    if (context_ == nullptr) {
        // With nothing to queue to, the request counts as finished at once; otherwise the
        // component would wait for it in each later step.
        state_->finished = true;
        return;
    }
    // The view is the context's (its element): when the context goes, Qt drops the call.
    QMetaObject::invokeMethod(
        context_.data(),
        [state = state_, view = &view_, address = address_, kind = kind_] {
            // Runs later from the event loop with its own copies of the address and kind and a
            // share of the state, because the request may be destroyed by then. Testing the flag
            // here lets Terminate work until the call starts.
            if (state->dropped) return;
            try {
                switch (kind) {
                    case kNavigate:
                    case kNavigateAgain: view->Navigate(address); break;
                    case kRefresh: view->Reload(); break;
                    case kForward: view->GoForward(); break;
                    case kBack: view->GoBack(); break;
                    default: break;
                }
            } catch (...) {
                // Navigation failures are not reported.
            }
            // Set after the catch, so a view that throws still finishes the request and does not
            // block the component's later steps.
            state->finished = true;
        },
        Qt::QueuedConnection);
}

void TNavigateThread::Terminate() {
    if (!state_->finished) state_->dropped = true;
}

bool TNavigateThread::Finished() const {
    // A null context counts only after Resume, since it is also null in a request that has not
    // been started yet.
    return state_->finished || state_->dropped || (resumed_ && context_.isNull());
}

// =============================================================================== component

TBTBrowser::TBTBrowser() {
    SetInputCount(6);
    SetOutputCount(3);
    ElementClassName = "TFP_Browser";
    TypeTag = "www";
    HelpContext = kHelpContext;
}

TBTBrowser::~TBTBrowser() = default;

std::string TBTBrowser::GetTypeName() const { return "Browser"; }

void TBTBrowser::NameInputPins() {
    static const char* const kLabels[] = {"$URL", "|RFR", "|NAV", "|FWD", "|BCK", "|HME"};
    for (std::size_t i = 0; i < Inputs.size() && i < std::size(kLabels); ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTBrowser::NameOutputPins() {
    static const char* const kLabels[] = {"/BSY", "$NME", "$URL"};
    for (std::size_t i = 0; i < Outputs.size() && i < std::size(kLabels); ++i) Outputs[i]->PinLabel = kLabels[i];
}

void TBTBrowser::SimStart() {
    TBTFront::SimStart();
    // The first step navigates to the "$URL" text again.
    lastUrl_.clear();
    // A request left from the previous run is terminated before it is released, so its queued call
    // does nothing if it has not run yet. Releasing it alone would let the call through.
    if (worker_) {
        if (!worker_->Finished()) worker_->Terminate();
        worker_.reset();
    }
}

void TBTBrowser::StartWorker(TBrowserFace& view, const std::string& address, int kind) {
    // A request still queued from before runs as well: it is only forgotten here.
    worker_ = std::make_unique<TNavigateThread>(view, address, kind);
    worker_->Resume();
}

void TBTBrowser::Calculate() {
    TBrowserFace* view = Element();
    if (view == nullptr || !view->HasView()) return;
    try {
        // The step ends here while the view loads, without touching the edge memories. An input
        // that was high before loading and is low afterwards is therefore still seen as a fall,
        // but a pulse that comes and goes entirely during loading is not.
        if (view->ViewBusy()) {
            const std::string address = view->LocationUrl();
            if (!address.empty()) {
                SetOutputText(kAddress, address);
                const std::string title = view->LocationTitle();
                SetOutputText(kName, title.empty() ? address : title);
                view->SetCurrentUrl(address);
            }
            SetOutputBool(kBusy, true);
            return;
        }
        std::string text = GetInputText(kUrl);
        // A text is looked at once, not in every step it stays.
        if (text != checkedText_) {
            checkedText_ = text;
            checkedIsScript_ = platform::IsScriptAddress(FromCp1252(text));
        }
        // From here on a script address behaves like an empty text, both for the automatic
        // navigation and for the navigate edge.
        if (checkedIsScript_) text.clear();
        SetOutputBool(kBusy, false);

        if (worker_) {
            // Neither lastUrl_ nor the edge memories change while waiting, so a text that arrives
            // meanwhile is picked up once the request is finished.
            if (!worker_->Finished()) return;
            worker_.reset();
        }
        if (text != lastUrl_) {
            // lastUrl_ keeps the earlier address, so clearing the text and then setting the same
            // address again starts no navigation.
            if (text.empty()) return;
            // Busy in the step that issues the request, as for the edges' requests.
            SetOutputBool(kBusy, true);
            StartWorker(*view, text, TNavigateThread::kNavigate);
            // Stored only after StartWorker has returned: if that throws, the text still differs
            // and a later step tries again.
            lastUrl_ = text;
            return;
        }
        if (FallingEdge(PrevHome, GetInputBool(kHome))) {
            SetOutputBool(kBusy, true);
            // lastUrl_ stays as it is, so the unchanged text does not pull the view back from the
            // home page.
            StartWorker(*view, view->HomeUrl(), TNavigateThread::kNavigateAgain);
        }
        // Each edge from here on ends the step before the later memories are updated. If refresh
        // and back fall together, this step reloads, PrevBack stays high, and back is carried out
        // in a later step when the view is no longer busy.
        if (FallingEdge(PrevRefresh, GetInputBool(kRefresh))) {
            SetOutputBool(kBusy, true);
            view->Reload();
            return;
        }
        if (FallingEdge(PrevNavigate, GetInputBool(kNavigate))) {
            // The fall is already stored, so an edge that meets an empty text is used up and does
            // not act when a text arrives.
            if (text.empty()) return;
            SetOutputBool(kBusy, true);
            StartWorker(*view, text, TNavigateThread::kNavigateAgain);
            return;
        }
        if (FallingEdge(PrevForward, GetInputBool(kForward))) {
            SetOutputBool(kBusy, true);
            view->GoForward();
            return;
        }
        if (FallingEdge(PrevBack, GetInputBool(kBack))) {
            SetOutputBool(kBusy, true);
            view->GoBack();
        }
    } catch (...) {
        // Whatever the view raises ends the step, unreported.
    }
}

void TBTBrowser::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    PaintSlideStack(canvas, *this);
}

}  // namespace nemrix
