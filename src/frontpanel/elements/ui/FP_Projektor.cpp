/*
 * Shows one picture of a numbered list in a child widget that fills the inside of the element's
 * frame. SetPictureIndex stores the number and marks the element changed; RefreshChanged later
 * calls ApplyPicture, which compares pictureIndex_ with readIndex_ and reads the file when they
 * differ. Code that replaces the list sets readIndex_ to -1 and calls ApplyPicture itself, since
 * an unchanged number would otherwise keep the old picture.
 */
#include "frontpanel/elements/ui/FP_Projektor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/GrundBT.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/elements/PictureFile.h"
#include "frontpanel/elements/ui/DLG_Projektor.h"
#include "frontpanel/ui/DottedFrame.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// The image: the picture stretched over the whole widget. It takes no mouse input, so clicks and
// double clicks reach the element.
class TProjectorImage : public QWidget {
public:
    explicit TProjectorImage(QWidget* parent) : QWidget(parent) {
        setEnabled(false);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override {
        TFP_Element::CountPaint();
        if (Picture.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), Picture);
    }
};

}  // namespace

TProjektor::TProjektor(QWidget* parent) : TFP_Element(parent), image_(new TProjectorImage(this)) {
    BackgroundFollowsPanel = true;
    HintergrundFarbe = PanelColor();
    setMinimumSize(16, 16);
    resize(128, 96);
    Hint = ByLanguage("Projektor", "Projector", "Projecteur");
    // Qt holds back the resize event of a hidden widget until it is shown, so the image gets its
    // place here as well.
    image_->setGeometry(InsideRect());
}

int TProjektor::PictureWidth(const QSize& picture, int height) {
    if (picture.height() <= 0) return 0;
    // A 640 x 480 picture at height 96 gives 640 / 480 * 96 = 128; a 5 x 2 picture at height 1
    // gives 2.5, which becomes 2 in the default rounding mode.
    const long double w = static_cast<long double>(picture.width()) / picture.height() * height;
    return static_cast<int>(std::min<long double>(std::nearbyint(w), std::numeric_limits<int>::max()));
}

// =============================================================================== the number shown

void TProjektor::SetPictureIndex(int n) {
    if (n == pictureIndex_) return;
    const int count = static_cast<int>(Bilderliste.size());
    // Numbers past the end become the last picture: with 3 names, 7 becomes 3, and the second
    // comparison avoids a needless refresh when 3 is already set. Zero and negative numbers are
    // kept and show no picture.
    if (n > count) {
        n = count;
        if (n == pictureIndex_) return;
    }
    pictureIndex_ = n;
    MarkChanged();
}

void TProjektor::ApplyPicture() {
    if (pictureIndex_ != readIndex_) {
        // Set before the file is read, so a file that fails is not tried again at the next
        // refresh. A negative number is recorded as 0 and enters this block again at the next
        // call, but reads no file.
        readIndex_ = std::max(pictureIndex_, 0);
        picture_ = QImage();
        // Numbers count from 1. The upper bound matters because ReadFromStream can bring in a
        // shorter list while the number stays.
        if (pictureIndex_ > 0 && pictureIndex_ <= static_cast<int>(Bilderliste.size())) {
            ++reads_;
            picture_ = ReadPictureFile(ProjectorPicturePath(Bilderliste[static_cast<std::size_t>(pictureIndex_ - 1)]));
            if (!picture_.isNull()) resize(PictureWidth(picture_.size(), height()), height());
        }
    }
    auto* image = static_cast<TProjectorImage*>(image_);
    // Copies of a QImage share their cache key, so the child is not repainted while the picture is
    // the same.
    if (image->Picture.cacheKey() != picture_.cacheKey()) {
        image->Picture = picture_;
        image->update();
    }
    image->setVisible(!picture_.isNull());
}

void TProjektor::RefreshChanged(const QRect& part) {
    ApplyPicture();
    TFP_Element::RefreshChanged(part);
}

void TProjektor::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    image_->setGeometry(InsideRect());
}

// =============================================================================== look

void TProjektor::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const bool transparent = GetBisteTransparent();
    const std::optional<QColor> fill =
        transparent ? std::nullopt : std::optional<QColor>(ColorFromBGR(static_cast<uint32_t>(HintergrundFarbe)));
    if (ShowsEditMarks()) {
        // With edit marks the frame's dots are black; without them they take the panel colour, so
        // the frame merges with the panel. A transparent element without marks gets nothing here.
        DrawDottedFrame(canvas, width(), height(), FrameInset(), QColor(Qt::black), fill);
    } else if (!transparent) {
        DrawDottedFrame(canvas, width(), height(), FrameInset(), ColorFromBGR(static_cast<uint32_t>(PanelColor())), fill);
    }
}

// =============================================================================== record

void TProjektor::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(width()));
    writer.WriteInteger(static_cast<int32_t>(height()));
    writer.WriteInteger(static_cast<int32_t>(Bilderliste.size()) - 1);
    for (const std::string& name : Bilderliste) writer.WritePath(name);
}

void TProjektor::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int32_t w = reader.ReadInteger();
    const int32_t h = reader.ReadInteger();
    const int32_t last = reader.ReadInteger();
    // The names are read in full before anything changes: a record that ends early changes
    // nothing.
    std::vector<std::string> names;
    // The stored value is the count minus 1, so -1 skips the loop. The 64-bit counter can pass the
    // largest int32 value without overflowing.
    for (int64_t i = 0; i <= static_cast<int64_t>(last); ++i) names.push_back(ProjectorPicturePath(reader.ReadPath()));
    resize(std::clamp<int32_t>(w, 0, QWIDGETSIZE_MAX), std::clamp<int32_t>(h, 0, QWIDGETSIZE_MAX));
    Bilderliste = std::move(names);
    readIndex_ = -1;  // the list changed: read the picture again
    ApplyPicture();
}

// =============================================================================== dialog

int TProjektor::EditProperties() {
    TProjektor_Dlg dialog;
    dialog.List = Bilderliste;
    dialog.cb_Editierbar->setChecked(RuntimeEditable);
    dialog.cb_Editierbar->setVisible(userEdit);
    dialog.HintEdit->setText(FromCp1252(Hint));
    dialog.setWindowTitle(FromCp1252(Hint));
    const int result = dialog.Execute();
    if (result == 1) {
        Hint = ToCp1252(dialog.HintEdit->text());
        RuntimeEditable = dialog.cb_Editierbar->isChecked();
        Bilderliste = dialog.List;
    }
    // Whatever the result, the picture is read again.
    const int shown = pictureIndex_;
    // SetPictureIndex returns early for an unchanged number, so the detour over -1 makes it check
    // the number against the edited list: 5 becomes 3 when 3 names are left.
    SetPictureIndex(-1);
    SetPictureIndex(shown);
    readIndex_ = -1;
    ApplyPicture();
    update();
    return result;
}

}  // namespace nemrix
