#pragma once
// A printed PDF file read back as a reader sees it, through poppler's tools: the words with their
// boxes and the page size (pdftotext -bbox), the document's title (pdfinfo), the page rendered to
// a picture (pdftoppm), and where a picture holds ink.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <vector>

namespace nemrix::test {

// Whether poppler's tools are there.
inline bool HasPoppler() {
    for (const char* tool : {"pdftotext", "pdftoppm", "pdfinfo"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) return false;
    }
    return true;
}

inline QString PopplerOutput(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct TPdfWord {
    QString Text;
    QRectF Box;  // points, from the page's top-left corner
};

struct TPdfPage {
    QSizeF Size;  // points; empty when the file could not be read
    std::vector<TPdfWord> Words;

    // The first word that holds the text (null when none).
    const TPdfWord* Find(const QString& text) const {
        for (const TPdfWord& w : Words) {
            if (w.Text == text) return &w;
        }
        return nullptr;
    }
};

// The first page's size and words.
inline TPdfPage PdfFirstPage(const QString& file) {
    TPdfPage page;
    const QString html = PopplerOutput(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("1"), file, QStringLiteral("-")});
    const QRegularExpression pageTag(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpressionMatch p = pageTag.match(html);
    if (!p.hasMatch()) return page;
    page.Size = QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
    const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    for (auto it = wordTag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        const QPointF a(w.captured(1).toDouble(), w.captured(2).toDouble());
        const QPointF b(w.captured(3).toDouble(), w.captured(4).toDouble());
        page.Words.push_back({w.captured(5), QRectF(a, b)});
    }
    return page;
}

// The document's title as a PDF reader shows it (empty when none).
inline QString PdfTitle(const QString& file) {
    const QString info = PopplerOutput(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The first page rendered into a picture of that size (null when it cannot).
inline QImage RenderedPdfPage(const QString& file, QSize size) {
    const QString base = file + QStringLiteral("-rendered");
    const QString out = PopplerOutput(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                       QStringLiteral("1"), QStringLiteral("-scale-to-x"),
                                       QString::number(size.width()), QStringLiteral("-scale-to-y"),
                                       QString::number(size.height()), QStringLiteral("-singlefile"),
                                       QStringLiteral("-png"), file, base});
    Q_UNUSED(out);
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The bounds of the dark pixels of the picture within the area (empty when none).
inline QRect InkBounds(const QImage& picture, QRect area, int darkBelow = 128) {
    QRect ink;
    area &= picture.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(picture.pixel(x, y)) < darkBelow) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The bounds of the pixels of that colour (within a tolerance per channel) in the picture.
inline QRect ColourBounds(const QImage& picture, QColor colour, int tolerance = 40) {
    QRect found;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

}  // namespace nemrix::test
