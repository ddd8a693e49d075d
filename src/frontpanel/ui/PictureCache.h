#pragma once
// Pictures that elements showing the same thing share: a digit of a segment pattern, a lamp face
// of a brightness, a character cell. A picture is kept under a key made of everything it depends
// on (sizes, colours, states, the cache keys of images it is made from) and built by the caller's
// function the first time it is asked for; each build counts for TFP_Element's test hook. The
// pictures stay within a memory budget: when a new one would exceed it, all are dropped and the
// ones still shown are built again at their next paint.
#include <QImage>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace nemrix {

class TPictureKey {
public:
    TPictureKey() { bytes_.reserve(128); }
    TPictureKey(std::initializer_list<int64_t> parts) {
        bytes_.reserve(128);
        for (const int64_t part : parts) Add(part);
    }
    TPictureKey& Add(int64_t part) {
        bytes_.append(reinterpret_cast<const char*>(&part), sizeof part);
        return *this;
    }
    TPictureKey& Add(const std::string& text) {
        Add(static_cast<int64_t>(text.size()));
        bytes_ += text;
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The picture kept under the key, or the one `build` makes (then kept).
QImage SharedPicture(const TPictureKey& key, const std::function<QImage()>& build);
// Whether a picture is kept under the key.
bool HasSharedPicture(const TPictureKey& key);
// Drops every picture (tests; a new budget).
void ClearSharedPictures();
// The bytes the pictures take, and the budget (32 MiB unless set).
std::size_t SharedPictureBytes();
void SetSharedPictureBudget(std::size_t bytes);

}  // namespace nemrix
