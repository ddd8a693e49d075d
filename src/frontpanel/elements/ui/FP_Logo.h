#pragma once
// TLogo: a picture on a front panel (BMP, GIF or JPEG), stretched over the element's area inside
// its frame. The file is looked for as a data file (the project's folder, then the program's
// "Data" folder) and its name stored back as found. A file that is missing, unreadable or no
// picture shows a placeholder of 40 × 40 (white, black border, both diagonals) and sizes the
// element to it; so does a new picture, and one confirmed or read without a file.
//
// Record tail: file name (short string of 255); raw int16 width and height (read but not applied:
// the size comes from the element record; the picture loads when both are non-zero).
#include <QImage>
#include <string>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TLogo : public TFP_Element {
    NEMRIX_CLASS(TLogo, TFP_Element)

public:
    static constexpr std::size_t kMaxFileName = 255;
    static constexpr int kPlaceholderSize = 40;

    TLogo();

    std::string FileName;  // a file name (the system's bytes)
    const QImage& Picture() const { return picture_; }
    bool ShowsPlaceholder() const { return placeholder_; }

    // Resolves FileName as a data file and stores it back; loads the picture, or shows the
    // placeholder and sizes the element to it.
    void LoadPicture();
    // The picture file for a stored name: found as a data file (ResolveDataFile).
    static std::string PicturePath(const std::string& name);
    // The element's size for the picture at 1:1 inside the frame.
    void SizeToPicture();
    static QImage Placeholder();

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void EditFrameAndBackground() override;

private:
    QImage picture_;
    bool placeholder_ = false;
};

}  // namespace nemrix
