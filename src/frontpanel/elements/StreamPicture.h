#pragma once
// A picture that an element record carries as a whole BMP file (file header, information header,
// colour table, pixel rows), with its transparency: drawn with one colour left out.
//
// Pictures in records are outside input. The reader takes the file's length from its own header
// and checks it against the bytes left, and the header (size, bits per pixel, colour table, row
// stride) against that length, before it allocates anything; a bad picture throws
// "Stream-Lesefehler". An empty picture is stored as the two headers of a 0 × 0 picture.
#include <QByteArray>
#include <QImage>
#include <QRect>

namespace nemrix {

class TReader;
class TWriter;

class TStreamPicture {
public:
    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    // The BMP file as stored (kept as read, so an unchanged picture is written back byte for byte).
    const QByteArray& Bmp() const { return bmp_; }

    void Clear();
    void Assign(const QImage& image);
    // False, with the picture unchanged, when the bytes are no picture the checks accept.
    bool AssignBmp(const QByteArray& bmp);
    bool LoadFromFile(const QString& fileName);

    bool Transparent = false;
    QRgb TransparentColor = 0;
    // Transparent, with the colour of the picture's own pixel (0,0).
    void SetTransparentByCorner(bool transparent);

    // The picture as drawn: the transparent colour left out (alpha 0) when Transparent.
    QImage Drawn() const;

    // Quarter and half turns.
    void RotateQuarterClockwise();
    void RotateQuarterAnticlockwise();
    void RotateHalf();

private:
    QByteArray bmp_;
    QImage image_;
};

// Whether the bytes are a BMP file the program reads: "BM", the file length equal to the size
// of the bytes, a Windows information header, 1, 4, 8, 16, 24 or 32 bits per pixel, no
// compression (bit fields for 16 and 32), colour table and pixel rows inside the file.
// emptyPicture: the file holds a 0 × 0 picture.
bool CheckBmpFile(const QByteArray& bmp, bool* emptyPicture = nullptr);

// Raw BMP file into the stream, and back (see the unit comment).
void WriteBmpPicture(TWriter& writer, const TStreamPicture& picture);
void ReadBmpPicture(TReader& reader, TStreamPicture& picture);

}  // namespace nemrix
