/*
 * Hosts a platform web view as a child widget inside a panel element and passes navigation and
 * queries on to it. RecreateView is the hub: the constructor, a change of parent and a freshly
 * read record go through it, and it drops the old view before asking for a new one. Text crosses
 * between the element's CP1252 and the view's encoding here. Without a view the commands do
 * nothing and the queries give false or an empty string.
 */
#include "frontpanel/instruments/ui/FP_WebBrowser.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/ui/DottedFrame.h"
#include "platform/ui/WebView.h"

namespace nemrix {

namespace {

constexpr int kMinimumSide = 16;
constexpr int kMaximumSide = 32767;  // what the element record's size words can hold

}  // namespace

TFP_Browser::TFP_Browser(QWidget* parent) : TFP_Element(parent) {
    BackgroundFollowsPanel = true;
    SetHintergrundFarbe(PanelColor());
    resize(200, 200);
    setMinimumSize(kMinimumSide, kMinimumSide);
    Hint = "Browser";
    // A double-click on the element opens its dialog when it may be edited (the base's).
    if (parent != nullptr) RecreateView();
}

TFP_Browser::~TFP_Browser() { FreeView(); }

// =============================================================================== view

void TFP_Browser::FreeView() {
    if (view_ == nullptr) return;
    platform::WebView* view = view_;
    // The member is cleared before the widget goes, so whatever runs during the deletion finds no
    // view rather than a half-destroyed one.
    view_ = nullptr;
    delete view->Widget();
}

void TFP_Browser::RecreateView() {
    FreeView();
    if (parentWidget() == nullptr) return;
    // The fallback is written into Current itself, so the record and the web link carry the home
    // address from here on.
    if (Current.empty()) Current = Home;
    view_ = platform::CreateWebView(this);
    if (view_ == nullptr) return;
    QWidget* widget = view_->Widget();
    widget->setGeometry(InsideRect());
    widget->show();
    view_->Navigate(FromCp1252(Current));
}

bool TFP_Browser::event(QEvent* event) {
    const bool handled = TFP_Element::event(event);
    // Qt sends ParentChange after the parent has been switched, so RecreateView sees the new one;
    // an element taken out of its parent just loses its view.
    if (event->type() == QEvent::ParentChange) RecreateView();
    return handled;
}

bool TFP_Browser::ViewBusy() const { return view_ != nullptr && view_->Busy(); }

std::string TFP_Browser::LocationUrl() const { return view_ != nullptr ? ToCp1252(view_->LocationUrl()) : std::string(); }

std::string TFP_Browser::LocationTitle() const {
    return view_ != nullptr ? ToCp1252(view_->LocationTitle()) : std::string();
}

void TFP_Browser::Navigate(const std::string& address) {
    if (view_ != nullptr) view_->Navigate(FromCp1252(address));
}

void TFP_Browser::Reload() {
    if (view_ != nullptr) view_->Reload();
}

void TFP_Browser::GoForward() {
    if (view_ != nullptr) view_->GoForward();
}

void TFP_Browser::GoBack() {
    if (view_ != nullptr) view_->GoBack();
}

// =============================================================================== look

void TFP_Browser::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int inset = FrameInset();
    const bool transparent = GetBisteTransparent();
    const std::optional<QColor> fill =
        transparent ? std::nullopt : std::optional<QColor>(ColorFromBGR(static_cast<uint32_t>(HintergrundFarbe)));
    if (ShowsEditMarks()) {
        DrawDottedFrame(canvas, width(), height(), inset, Qt::black, fill);
    } else if (!transparent) {
        // Outside editing the frame takes the panel's colour and so blends into it, while the fill
        // is still laid down.
        DrawDottedFrame(canvas, width(), height(), inset, ColorFromBGR(static_cast<uint32_t>(PanelColor())), fill);
    }
    // Pictures of the element (not its own paint on screen, where the view shows itself) take
    // what the view shows.
    if (view_ != nullptr && canvas.device() != this) {
        const QImage shown = view_->Picture();
        if (!shown.isNull()) canvas.drawImage(view_->Widget()->geometry().topLeft(), shown);
    }
}

// =============================================================================== dialog

int TFP_Browser::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    page.AddCaptionRow("HOME");
    page.AddEditRow("URL", Home, 0, 200);
    const int result = dialog.ShowModal();
    // The view goes home when it is made next, or when the component navigates.
    if (result == 1) Current = Home;
    return result;
}

// =============================================================================== record, web

void TFP_Browser::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // ReadFromStream takes these four fields in the same order, behind the base record.
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    writer.WriteString(Home);
    writer.WriteString(Current);
}

void TFP_Browser::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // Both sides are limited before use: a stored 5 becomes 16 and 40000 becomes 32767.
    const int32_t w = reader.ReadInteger();
    const int32_t h = reader.ReadInteger();
    std::string home = reader.ReadString();
    std::string current = reader.ReadString();
    // Everything read: now the element takes it.
    resize(std::clamp(w, kMinimumSide, kMaximumSide), std::clamp(h, kMinimumSide, kMaximumSide));
    Home = std::move(home);
    Current = std::move(current);
    // This comes last because the new view takes its geometry from the new size and its address
    // from the new Current, or from Home when that is empty.
    RecreateView();
}

void TFP_Browser::WriteWebImage(TWebPage& page) {
    // An empty title, as when there is no view, makes the address serve as the link text too.
    // Address and title are both escaped, since a quote or an angle bracket in them would break
    // the tag.
    const std::string title = LocationTitle();
    page.push_back("<A HREF=\"" + HtmlEscape(Current) + "\">" + HtmlEscape(title.empty() ? Current : title) + "</A>");
}

}  // namespace nemrix
