/*
 * Answers which font families exist, from an installed source function if there is one, else from
 * Qt's font database. Each lookup fetches the list afresh, so no cached faces can go stale.
 * Installing a source raises the notifier's Changed, as does Qt's own font change signal.
 */
#include "uikit/KitFontSource.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace nemrix {

namespace {

std::function<std::vector<TKitFontFace>()>& Source() {
    static std::function<std::vector<TKitFontFace>()> source;
    return source;
}

std::vector<TKitFontFace> DatabaseFaces() {
    std::vector<TKitFontFace> faces;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family)) continue;
        TKitFontFace face{family, kftTrueType, {}};
        // Only a family Qt can't scale at all counts as raster and gets sizes; scalable ones leave
        // the list empty.
        if (!QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isScalable(family)) {
            face.type = kftRaster;
            face.sizes = QFontDatabase::pointSizes(family);
        }
        faces.push_back(std::move(face));
    }
    return faces;
}

}  // namespace

std::vector<TKitFontFace> KitFontFaces() {
    if (const auto& source = Source()) return source();
    return DatabaseFaces();
}

TKitFontFace KitFontFace(const QString& family) {
    if (!family.isEmpty())
        for (TKitFontFace& face : KitFontFaces())
            if (face.family.compare(family, Qt::CaseInsensitive) == 0) return face;
    return TKitFontFace{QString(), 0, {}};
}

void KitSetFontSource(std::function<std::vector<TKitFontFace>()> source) {
    Source() = std::move(source);
    // The source is stored first, so a slot that reads the faces during Changed sees the new list.
    TKitFontNotifier::Instance().Notify();
}

TKitFontNotifier::TKitFontNotifier() {
    // Without a QGuiApplication at first use, only Notify raises Changed.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontDatabaseChanged, this, &TKitFontNotifier::Changed);
}

TKitFontNotifier& TKitFontNotifier::Instance() {
    static TKitFontNotifier* notifier = new TKitFontNotifier;  // lives as long as the program
    return *notifier;
}

}  // namespace nemrix
