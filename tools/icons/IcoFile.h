#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace orv::icons {

// An .ico file holding every picture of `images`, in that order, each as a 32-bit BGRA bitmap
// with its transparency mask. Sizes up to 256 x 256. Our own encoder rather than Qt's: Qt's
// writer stores one picture per file and leaves the mask's row padding uninitialised, so its
// output differs from run to run. Throws std::runtime_error for an empty list or a picture
// larger than the format allows.
QByteArray EncodeIco(const std::vector<QImage>& images);

} // namespace orv::icons
