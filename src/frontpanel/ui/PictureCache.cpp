/*
 * Keeps built pictures in one process-wide map and tracks their approximate size against a budget.
 * There is no eviction by age: the map is emptied as a whole when a new picture or a smaller
 * budget does not fit.
 */
#include "frontpanel/ui/PictureCache.h"

#include <unordered_map>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

namespace {

struct TSharedPictures {
    std::unordered_map<std::string, QImage> Pictures;
    std::size_t Bytes = 0;
    std::size_t Budget = std::size_t{32} << 20;
};

TSharedPictures& Shared() {
    static TSharedPictures shared;
    return shared;
}

// The added 64 is a flat allowance per entry on top of the pixel data.
std::size_t BytesOf(const QImage& image) { return static_cast<std::size_t>(image.sizeInBytes()) + 64; }

}  // namespace

QImage SharedPicture(const TPictureKey& key, const std::function<QImage()>& build) {
    TSharedPictures& shared = Shared();
    const auto found = shared.Pictures.find(key.Bytes());
    if (found != shared.Pictures.end()) return found->second;
    QImage picture = build();
    TFP_Element::CountPictureBuild();
    const std::size_t bytes = BytesOf(picture) + key.Bytes().size();
    if (shared.Bytes + bytes > shared.Budget) ClearSharedPictures();
    // A picture larger than the entire budget is returned without being kept, so asking again
    // builds it again.
    if (bytes <= shared.Budget) {
        shared.Pictures.emplace(key.Bytes(), picture);
        shared.Bytes += bytes;
    }
    return picture;
}

bool HasSharedPicture(const TPictureKey& key) { return Shared().Pictures.count(key.Bytes()) != 0; }

void ClearSharedPictures() {
    Shared().Pictures.clear();
    Shared().Bytes = 0;
}

std::size_t SharedPictureBytes() { return Shared().Bytes; }

void SetSharedPictureBudget(std::size_t bytes) {
    Shared().Budget = bytes;
    if (Shared().Bytes > bytes) ClearSharedPictures();
}

}  // namespace nemrix
