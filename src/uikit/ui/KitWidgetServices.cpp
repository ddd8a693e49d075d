#include "uikit/ui/KitWidgetServices.h"

#include <QApplication>
#include <QEvent>
#include <QPrinterInfo>
#include <QStyle>
#include <QWidget>

#include "uikit/KitClass.h"
#include "uikit/KitColors.h"
#include "uikit/KitSysQuery.h"
#include "uikit/ui/KitStyleTheme.h"

namespace nemrix {

void InstallKitWidgetServices() {
    TKitLinuxSystemSource::SetPrinterLister([] {
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(KitToBytes(name));
        return names;
    });
    TKitApplication* app = KitApplication();
    if (app == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    // Themes are on while the program runs with a desktop style; themed parts then draw through it.
    app->SetThemesQuery([] { return KitDesktopStyleActive(); });
    SetKitStyleTheme(true);
    // The system colours are the desktop's, so kit controls match the widgets around them.
    KitLoadSystemColors(QApplication::palette());
    const QStyle* style = QApplication::style();
    app->SetCheckBoxGlyphSize(style->pixelMetric(QStyle::PM_IndicatorWidth),
                              style->pixelMetric(QStyle::PM_IndicatorHeight));
    app->SetThemeAnnouncer([](bool kitOnly) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            const auto children = window->findChildren<QWidget*>();
            for (QWidget* child : children) {
                QEvent change(QEvent::StyleChange);
                QCoreApplication::sendEvent(child, &change);
            }
            if (!kitOnly) {
                QEvent change(QEvent::StyleChange);
                QCoreApplication::sendEvent(window, &change);
            }
        }
    });
}

}  // namespace nemrix
