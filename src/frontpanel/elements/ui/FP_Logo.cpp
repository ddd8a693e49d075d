#include "frontpanel/elements/ui/FP_Logo.h"

#include <QPainter>
#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "core/text/formats.h"
#include "frontpanel/elements/PictureFile.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/DecorationSupport.h"
#include "platform/FileName.h"

namespace nemrix {

TLogo::TLogo() {
    Hint = "Bitmap";
    resize(185, 41);
    // A new picture names no file: it shows the placeholder from the start, as it does when its
    // dialog is confirmed without a file or it is read so.
    LoadPicture();
}

QImage TLogo::Placeholder() {
    QImage image(kPlaceholderSize, kPlaceholderSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    const int last = kPlaceholderSize - 1;
    p.drawRect(0, 0, last, last);
    p.drawLine(0, 0, last, last);
    p.drawLine(last, 0, 0, last);
    return image;
}

std::string TLogo::PicturePath(const std::string& name) { return ResolveDataFile(name); }

void TLogo::LoadPicture() {
    FileName = PicturePath(FileName);
    if (FileName.size() > kMaxFileName) FileName.resize(kMaxFileName);
    const QImage image = ReadPictureFile(FileName);
    if (image.isNull()) {
        picture_ = Placeholder();
        placeholder_ = true;
        SizeToPicture();
    } else {
        picture_ = image;
        placeholder_ = false;
    }
    update();
}

void TLogo::SizeToPicture() {
    if (picture_.isNull()) return;
    const int m = 2 * FrameInset();
    resize(picture_.width() + m, picture_.height() + m);
}

void TLogo::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    if (picture_.isNull()) return;
    const int i = FrameInset();
    const QRect area(i, i, width() - 2 * i, height() - 2 * i);
    if (area.isEmpty()) return;
    canvas.drawImage(area, picture_);
}

void TLogo::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // The field holds bytes: the name as before where the code page holds it, else its UTF-8 form.
    WriteRawShortString(writer, PathToRecordField(FileName), kMaxFileName);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
}

void TLogo::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    FileName = PathFromRecordField(ReadRawShortString(reader, kMaxFileName));
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    // As after its dialog: a logo that names no file shows the placeholder.
    if (w != 0 && h != 0) LoadPicture();
}

int TLogo::EditProperties() {
    TPropDialog& dialog = BeginDecorationDialog(Hint);
    TPropScrollbox& page = dialog.Page();
    std::string file = FileName;
    bool oneToOne = false;
    page.AddFileRow("Bitmap", file, static_cast<int>(kMaxFileName), 300,
                    "Bitmap (*.bmp)|*.bmp|Bitmap (*.gif)|*.gif|Bitmap (*.jpg)|*.jpg", "BMP");
    page.AddCheckRow(Translate("Gr\xF6sse") + " 1:1", oneToOne);
    const int result = FinishDecorationDialog(*this, dialog);
    if (result != 1) return result;
    // The picture is loaded afresh, also from the file it came from: a picture changed on disk
    // shows as it is now. Without a file it shows the placeholder, as when it is read.
    FileName = file;
    LoadPicture();
    if (oneToOne) SizeToPicture();
    update();
    return result;
}

void TLogo::EditFrameAndBackground() {
    TFP_Element::EditFrameAndBackground();
    SizeToPicture();
    update();
}

}  // namespace nemrix
