#include "platform/ui/webengine/EngineWebView.h"

#include <QAuthenticator>
#include <QQuickWidget>
#include <QWebEngineSettings>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

#include "platform/ShellOpen.h"

namespace nemrix::platform {

// =============================================================================== page

SilentWebPage::SilentWebPage(QObject* parent) : QWebEnginePage(parent) {
    QObject::connect(this, &QWebEnginePage::featurePermissionRequested, this,
                     [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                         ++declined_;
                         setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                     });
    // A null authenticator cancels the log-in.
    QObject::connect(this, &QWebEnginePage::authenticationRequired, this, [this](const QUrl&, QAuthenticator* login) {
        ++declined_;
        *login = QAuthenticator();
    });
    QObject::connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                     [this](const QUrl&, QAuthenticator* login, const QString&) {
                         ++declined_;
                         *login = QAuthenticator();
                     });
    QObject::connect(this, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError& error) {
        ++declined_;
        QWebEngineCertificateError(error).rejectCertificate();
    });
    QObject::connect(this, &QWebEnginePage::selectClientCertificate, this,
                     [this](QWebEngineClientCertificateSelection selection) {
                         ++declined_;
                         selection.selectNone();
                     });
    QObject::connect(this, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        ++declined_;
        request.reject();
    });
    QObject::connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                     [this](QWebEngineRegisterProtocolHandlerRequest request) {
                         ++declined_;
                         request.reject();
                     });
    QObject::connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                     [this](QWebEngineFileSystemAccessRequest request) {
                         ++declined_;
                         request.reject();
                     });
    QObject::connect(this, &QWebEnginePage::quotaRequested, this, [this](QWebEngineQuotaRequest request) {
        ++declined_;
        request.reject();
    });
}

QWebEnginePage* SilentWebPage::createWindow(WebWindowType) {
    ++declined_;
    return nullptr;
}

QStringList SilentWebPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    ++declined_;
    return {};
}

void SilentWebPage::javaScriptAlert(const QUrl&, const QString&) { ++declined_; }

bool SilentWebPage::javaScriptConfirm(const QUrl&, const QString&) {
    ++declined_;
    return false;
}

bool SilentWebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    ++declined_;
    return false;
}

// The pages' console is not the program's.
void SilentWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) {}

// =============================================================================== view

EngineWebView::EngineWebView(QWidget* parent) : QWebEngineView(parent), page_(new SilentWebPage(this)) {
    setPage(page_);
    // Addresses of schemes Chromium does not load itself go to the desktop (and so to whatever
    // program it has for them) only when the user clicks a link: never from a navigation the
    // program makes, where the address may come from a pin.
    page_->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    // No menu of its own either (its entries open windows and save dialogs).
    setContextMenuPolicy(Qt::NoContextMenu);
    // The pages are drawn by a widget of the kind that draws through the graphics card, which the
    // view makes with its first page. A window already on the screen is made anew for such a
    // widget, and the new one has lost what was set on the old (a modal window its modality: the
    // windows behind it took clicks again and the front panel came in front of it). A hidden
    // widget of that kind, there from the start, has the window made for it when it first shows.
    (new QQuickWidget(this))->hide();
    QObject::connect(this, &QWebEngineView::loadStarted, this, [this] { busy_ = true; });
    QObject::connect(this, &QWebEngineView::loadFinished, this, [this](bool) { busy_ = false; });
}

void EngineWebView::Navigate(const QString& address) {
    if (IsScriptAddress(address)) return;
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || IsScriptAddress(url.toString())) return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QWebEngineHttpRequest request(url);
        request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
        request.setHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
        load(request);
    } else {
        load(url);
    }
}

void EngineWebView::Reload() { reload(); }
void EngineWebView::GoForward() { forward(); }
void EngineWebView::GoBack() { back(); }

QString EngineWebView::LocationUrl() const { return url().toString(); }
QString EngineWebView::LocationTitle() const { return title(); }

QImage EngineWebView::Picture() { return grab().toImage(); }

void InstallEngineWebView() {
    SetWebViewFactory([](QWidget* parent) -> WebView* { return new EngineWebView(parent); });
}

}  // namespace nemrix::platform
