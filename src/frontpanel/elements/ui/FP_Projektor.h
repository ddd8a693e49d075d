#pragma once
// TProjektor: the slide projector. It holds an ordered list of picture files and shows one of
// them by number, stretched over the inside of its frame; the element then takes the picture's
// aspect ratio at its current height. A picture that is missing or unreadable shows nothing.
//
// The number is a value the step sets (SetPictureIndex): the picture is read and shown at the
// display refresh, never in the step; the dialog shows the result at once.
//
// Record tail (after the element record): Integer width, Integer height, Integer count - 1 (-1
// for none), then the file names as Strings; the names are resolved as data files when read. The
// number shown is not stored.
#include <QImage>
#include <string>
#include <vector>

#include "frontpanel/elements/ProjectorFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TProjektor : public TFP_Element, public TProjectorFace {
    NEMRIX_CLASS(TProjektor, TFP_Element)

public:
    static constexpr int kHelpContext = 18085;

    explicit TProjektor(QWidget* parent = nullptr);

    // The picture files in slide order (Windows-1252).
    std::vector<std::string> Bilderliste;  // the pictures' file names (the system's bytes)

    // ---- TProjectorFace
    void SetPictureIndex(int n) override;
    int PictureIndex() const override { return pictureIndex_; }
    const std::vector<std::string>& Pictures() const override { return Bilderliste; }

    // Brings the image up to the number now: reads the picture when the number changed, shows or
    // hides the image and sizes the element to the picture's aspect ratio.
    void ApplyPicture();
    // The image child and what it shows.
    QWidget& ImageControl() const { return *image_; }
    const QImage& ShownPicture() const { return picture_; }
    // Picture files read since the element was made.
    int PictureReads() const { return reads_; }
    // The element's width for a picture of that size at the height: nearest, halves to even.
    static int PictureWidth(const QSize& picture, int height);

    // ---- TFP_Element
    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;

protected:
    void RefreshChanged(const QRect& part) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int pictureIndex_ = 0;
    int readIndex_ = 0;  // the number whose picture was read last (0: none)
    int reads_ = 0;
    QImage picture_;
    QWidget* image_;
};

}  // namespace nemrix
