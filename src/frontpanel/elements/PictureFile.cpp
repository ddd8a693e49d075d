#include "frontpanel/elements/PictureFile.h"

#include <QFileInfo>
#include <QImageReader>

#include "core/stream/Codepage.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// The reader for the formats whose extension names them; nullptr: the content decides.
const char* FormatOfExtension(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("bmp")) return "bmp";
    if (ext == QLatin1String("gif")) return "gif";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe")) return "jpeg";
    return nullptr;
}

}  // namespace

QImage ReadPictureFile(const std::string& fileName) {
    if (fileName.empty()) return QImage();
    const QString path = PathToQ(fileName);
    if (!QFileInfo(path).isFile()) return QImage();
    QImageReader reader(path, FormatOfExtension(path));
    // A picture stored under another format's extension still reads.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

}  // namespace nemrix
