#pragma once
// What the slide-projector component asks of its element (TProjektor): the picture shown by number
// and the picture list.
#include <string>
#include <vector>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TProjectorFace : public virtual TElementOps {
public:
    // Shows picture n of the list (1-based; 0 or less: none; above the count: the last one).
    virtual void SetPictureIndex(int n) = 0;
    virtual int PictureIndex() const = 0;
    // The picture files in slide order (Windows-1252).
    virtual const std::vector<std::string>& Pictures() const = 0;
};

}  // namespace nemrix
