#pragma once
// The fonts the kit's font selectors list. One source answers for all of them: Qt's font database
// in the program; a test installs a fixed set of families, so nothing depends on the fonts a
// machine has. A scalable outline family counts as TrueType, a bitmap family as raster with its
// own point sizes; Linux has no device fonts.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace nemrix {

// Font-type flags of an enumerated face.
enum : int { kftRaster = 1, kftDevice = 2, kftTrueType = 4 };

struct TKitFontFace {
    QString family;
    int type = kftTrueType;
    QList<int> sizes;  // a raster family's point sizes (any order)
};

// The available faces, one entry per family (in no particular order).
std::vector<TKitFontFace> KitFontFaces();
// The face of a family (compared ignoring case); nullopt-like: type 0 and no family when unknown.
TKitFontFace KitFontFace(const QString& family);
// Replaces the source (an empty function: Qt's font database again) and tells every selector.
void KitSetFontSource(std::function<std::vector<TKitFontFace>()> source);

// Raises Changed when the available fonts change (Qt's notice or a new source).
class TKitFontNotifier : public QObject {
    Q_OBJECT
public:
    static TKitFontNotifier& Instance();
    void Notify() { Q_EMIT Changed(); }
Q_SIGNALS:
    void Changed();

private:
    TKitFontNotifier();
};

}  // namespace nemrix
