#pragma once
// The control's system picture loader (GIF, ICO, CUR, BMP, JPEG through Qt's image readers),
// in code that runs in the decoder process: the viewer only receives the finished pixels.

#include "picturebox/format/PictureDecoder.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::format {

// The picture in the control's plain RGB32 layout: a picture with an alpha channel is drawn over
// backColor (0x00BBGGRR), any other converted; an RGB32 picture is returned as it is.
QImage PlainImage(const QImage& image, uint32_t backColor);

// Clears (makes transparent) what lies outside the first image of a GIF on its logical screen,
// which Qt's reader fills with the file's background colour: GIF viewers show that part of the
// screen clear. data is the file; image has the screen's size. Other files stay as they are.
void ClearAroundFirstGifImage(QImage& image, const uint8_t* data, size_t size);

// Reads the picture with Qt's reader of the format the extension of name names, the content
// deciding when it shows another, and returns it as PlainImage over options.backColor gives it.
// format is -1 and hasTransparency tells whether the picture had an alpha channel. A picture
// Qt's reader refuses fails with code 170 and the reader's reason.
modFreeImage::DecodeResult DecodeWithSystemReader(const uint8_t* data, size_t size,
                                                  const std::string& name,
                                                  const modFreeImage::DecodeOptions& options);

} // namespace orv::format
