/*
 * Turns the value on one input into the number of the slide the element shows. A run starts by
 * setting the element to picture 0, and each step then hands on a clamped value that differs from
 * LastValue.
 */
#include "frontpanel/elements/BT_Projektor.h"

#include <cmath>

#include "core/text/Translator.h"
#include "frontpanel/elements/DisplaySymbols.h"

namespace nemrix {

TBTProjektor::TBTProjektor() {
    SetInputCount(1);
    SetOutputCount(0);
}

std::string TBTProjektor::GetTypeName() const {
    return ByLanguage("Diaprojektor", "Slide projector", "Projecteur\rSlide-Show");
}

void TBTProjektor::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = std::string();
}

void TBTProjektor::SimStart() {
    TBTFront::SimStart();
    // No clamped value equals -1, so the first step of a run reaches the element.
    LastValue = -1.0L;
    if (TProjectorFace* face = element_.Get(*this)) face->SetPictureIndex(0);
}

void TBTProjektor::Calculate() {
    long double v = GetInputDigital(0);
    if (v > kMaxPicture) {
        v = kMaxPicture;
    } else if (!(v >= 0.0L)) {
        // The negated comparison also catches NaN, which must not reach the cast to int below.
        v = 0.0L;
    }
    // Compared before the fraction is cut off: 2.3 followed by 2.7 hands over picture 2 twice.
    if (v == LastValue) return;
    LastValue = v;
    if (TProjectorFace* face = element_.Get(*this)) face->SetPictureIndex(static_cast<int>(v));
}

void TBTProjektor::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    PaintSlideStack(canvas, *this);
}

std::vector<std::string> TBTProjektor::PackageFiles() {
    std::vector<std::string> files;
    if (TProjectorFace* face = element_.Get(*this)) {
        for (const std::string& picture : face->Pictures()) files.push_back(ProjectorPicturePath(picture));
    }
    return files;
}

}  // namespace nemrix
