#pragma once
// Picture files that elements show (the picture decoration, the slide projector and its preview):
// BMP, GIF, JPEG and whatever else the Qt image plug-ins of the system read. Picture files are
// outside input: a file that is missing, is no regular file or holds no picture the readers accept
// gives a null image, never an error.
#include <QImage>
#include <string>

namespace nemrix {

// The picture of the file (a file name, the system's bytes, used as given); null when there is none.
QImage ReadPictureFile(const std::string& fileName);

}  // namespace nemrix
