#pragma once
// Pictures of the panel's elements (printouts and copies of the panel, web snapshots) show the
// panel, not the editor's marks: while a TElementPictureScope lives, every element paints as for
// a picture, without its focus marker.
namespace nemrix {

class TElementPictureScope {
public:
    TElementPictureScope();
    ~TElementPictureScope();
    TElementPictureScope(const TElementPictureScope&) = delete;
    TElementPictureScope& operator=(const TElementPictureScope&) = delete;
};

}  // namespace nemrix
