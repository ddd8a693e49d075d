#pragma once
// A web view for the browser tests: it logs what it is asked ("navigate <address>", "reload",
// "forward", "back") and tells the busy state, address and title the test sets. FakeWebViews
// installs itself as the view factory for its lifetime.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/WebView.h"

namespace nemrix::test {

class FakeWebView : public QWidget, public platform::WebView {
public:
    FakeWebView(QWidget* parent, std::vector<std::string>& log) : QWidget(parent), log_(log) {}

    QWidget* Widget() override { return this; }
    void Navigate(const QString& address) override { log_.push_back("navigate " + address.toStdString()); }
    void Reload() override { log_.push_back("reload"); }
    void GoForward() override { log_.push_back("forward"); }
    void GoBack() override { log_.push_back("back"); }
    bool Busy() const override { return BusyNow; }
    QString LocationUrl() const override { return Url; }
    QString LocationTitle() const override { return Title; }
    QImage Picture() override {
        QImage picture(size(), QImage::Format_RGB32);
        picture.fill(Shows);
        return picture;
    }

    bool BusyNow = false;
    QString Url;
    QString Title;
    QColor Shows = Qt::red;  // the colour of its picture

private:
    std::vector<std::string>& log_;
};

class FakeWebViews {
public:
    FakeWebViews() {
        platform::SetWebViewFactory([this](QWidget* parent) -> platform::WebView* {
            auto* view = new FakeWebView(parent, Log);
            Made.emplace_back(view);
            return view;
        });
    }
    ~FakeWebViews() { platform::SetWebViewFactory({}); }
    FakeWebViews(const FakeWebViews&) = delete;
    FakeWebViews& operator=(const FakeWebViews&) = delete;

    // The newest view, or nullptr when it is gone.
    FakeWebView* Last() const { return Made.empty() ? nullptr : Made.back().data(); }
    // The views still alive.
    int Alive() const {
        int n = 0;
        for (const auto& view : Made) n += view != nullptr ? 1 : 0;
        return n;
    }

    std::vector<QPointer<FakeWebView>> Made;
    std::vector<std::string> Log;  // what every view was asked, in order
};

}  // namespace nemrix::test
