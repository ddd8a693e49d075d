#pragma once
// The web view on Qt WebEngine (Chromium): a QWebEngineView with a page that shows no dialogs of
// its own and declines every question a page may ask (script alerts, confirmations and prompts,
// permissions, log-ins, client and bad server certificates, file choosers, full screen, protocol
// handlers, file-system access, new windows). It keeps no state on disk (the default profile is
// off the record). The process needs Qt::AA_ShareOpenGLContexts set before its application object;
// Chromium refuses to start as root unless its sandbox is switched off (QTWEBENGINE_DISABLE_SANDBOX).
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/ui/WebView.h"

namespace nemrix::platform {

class SilentWebPage : public QWebEnginePage {
public:
    explicit SilentWebPage(QObject* parent);

    // How many times the page asked something and was declined.
    int DeclinedCount() const { return declined_; }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    int declined_ = 0;
};

class EngineWebView final : public QWebEngineView, public WebView {
public:
    explicit EngineWebView(QWidget* parent);

    QWidget* Widget() override { return this; }
    void Navigate(const QString& address) override;
    void Reload() override;
    void GoForward() override;
    void GoBack() override;
    bool Busy() const override { return busy_; }
    QString LocationUrl() const override;
    QString LocationTitle() const override;
    QImage Picture() override;

    SilentWebPage* Page() const { return page_; }

private:
    SilentWebPage* page_;
    bool busy_ = false;
};

// Makes the program's web views Qt WebEngine ones.
void InstallEngineWebView();

}  // namespace nemrix::platform
