#pragma once
// TBTProjektor: the slide projector's component. Its one input selects the picture its element
// shows by number (the whole part of the value, at most 1000; below 0 and NaN: none); the element
// is told only when the value changed. An unconnected input reads 5 and shows picture 5.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ProjectorFace.h"

namespace nemrix {

class TBTProjektor : public TBTFront {
    NEMRIX_CLASS(TBTProjektor, TBTFront)

public:
    static constexpr long double kMaxPicture = 1000.0L;

    TBTProjektor();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void SimStart() override;
    void Calculate() override;
    void Paint(QPainter* canvas) override;
    // Every picture of the element's list.
    std::vector<std::string> PackageFiles() override;

    // The value last handed to the element (-1 after the run start).
    long double LastValue = -1.0L;

private:
    TElementRef<TProjectorFace> element_;
};

}  // namespace nemrix
