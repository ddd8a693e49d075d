// TessoWebServer10: the web-server companion of NEMRIX. It serves the front panels of the running
// programs that connect to it to the browsers of the network.
//
//   TessoWebServer10 [--data-folder DIR] [--link-port N] [--http-address A] [--http-port N]
//                    [--language de|en|fr]
//
// The language is that of the companion's own pages (the program that starts it gives its own).
// Without arguments the values of DIR/TessoWebServer.ini apply (link port 31234, HTTP on
// 127.0.0.1:8080). Once listening it writes "TessoWebServer link <port> http <port>" to its
// standard output.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "CompanionServer.h"

namespace {

bool ParsePort(const QString& text, quint16& port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535) return false;
    port = static_cast<quint16>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TessoWebServer10"));
    const QStringList args = QCoreApplication::arguments();

    tessoweb::TSettings settings;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-folder") && i + 1 < args.size()) settings.DataFolder = args[++i];
    }
    if (settings.DataFolder.isEmpty()) settings.DataFolder = tessoweb::DefaultDataFolder();
    if (!settings.DataFolder.endsWith(QLatin1Char('/'))) settings.DataFolder += QLatin1Char('/');
    tessoweb::ReadSettingsFile(settings);
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--data-folder") && hasValue) {
            ++i;
        } else if (a == QLatin1String("--link-port") && hasValue) {
            ok = ParsePort(args[++i], settings.LinkPort);
        } else if (a == QLatin1String("--http-port") && hasValue) {
            ok = ParsePort(args[++i], settings.HttpPort);
        } else if (a == QLatin1String("--language") && hasValue) {
            const int language = tessoweb::LanguageByName(args[++i]);
            ok = language >= 0;
            if (ok) settings.Language = language;
        } else if (a == QLatin1String("--http-address") && hasValue) {
            settings.HttpAddress = QHostAddress(args[++i]);
            ok = !settings.HttpAddress.isNull();
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "TessoWebServer10: bad argument %s\n", qPrintable(a));
            return 2;
        }
    }

    tessoweb::TCompanionServer server(settings);
    QString error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "TessoWebServer10: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("TessoWebServer link %u http %u\n", unsigned(server.LinkPort()), unsigned(server.HttpPort()));
    std::fflush(stdout);
    return app.exec();
}
