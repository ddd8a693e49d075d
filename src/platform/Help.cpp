/*
 * Finds the HTML page for a help context on disk and opens it through the desktop. Showing a page
 * and asking whether one is available share the same lookup, so both give the same answer while
 * the files stay unchanged.
 */
#include "platform/Help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <atomic>

namespace nemrix::platform {

namespace {

std::atomic<HelpService*> g_service{nullptr};

bool IsFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

}  // namespace

// For "/opt/app/Guide.CHM" and context 12 this tries "/opt/app/Guide/12.html", then
// "/opt/app/Guide/index.html". Only the last suffix is cut: "Guide.v2.chm" gives the folder
// "Guide.v2".
QString ResolveHelpPage(const QString& helpFile, int context) {
    const QFileInfo file(helpFile);
    const QString folder = file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
    const QString topic = folder + QLatin1Char('/') + QString::number(context) + QStringLiteral(".html");
    if (IsFile(topic)) return topic;
    const QString index = folder + QStringLiteral("/index.html");
    if (IsFile(index)) return index;
    return {};
}

void SystemHelpService::ShowContext(const QString& helpFile, int context) {
    const QString page = ResolveHelpPage(helpFile, context);
    if (!page.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

bool SystemHelpService::Available(const QString& helpFile, int context) const {
    return !ResolveHelpPage(helpFile, context).isEmpty();
}

HelpService& GetHelpService() {
    static SystemHelpService system;
    // Null stands for the system's service.
    HelpService* s = g_service.load();
    return s ? *s : system;
}

void SetHelpService(HelpService* service) { g_service.store(service); }

}  // namespace nemrix::platform
