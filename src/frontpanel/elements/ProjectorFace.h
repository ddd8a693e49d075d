#pragma once
// What the slide-projector component asks of its element (TProjektor): the picture shown by number
// and the picture list.
#include <string>
#include <vector>

#include "core/text/formats.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// The file a slide shows for a stored picture name: found as a data file (ResolveDataFile).
inline std::string ProjectorPicturePath(const std::string& name) { return ResolveDataFile(name); }

class TProjectorFace : public virtual TElementOps {
public:
    // Shows picture n of the list (1-based; 0 or less: none; above the count: the last one).
    virtual void SetPictureIndex(int n) = 0;
    virtual int PictureIndex() const = 0;
    // The picture files in slide order (file names, the system's bytes).
    virtual const std::vector<std::string>& Pictures() const = 0;
};

}  // namespace nemrix
