#pragma once
// The texts that tell the user which picture is shown: the six status bar panels of a normal
// window and the one-line info bar of full screen.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace orv::viewer {

struct PictureFacts {
    QString currentFile;
    int16_t listIndex = -1;
    int16_t listCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int16_t zoom = 100;
    // The file's length on disk; empty when the file does not exist.
    std::optional<double> fileBytes;
};

// "3/12" for the third of twelve entries; "-" without a selection.
QString PositionText(int16_t listIndex, int16_t listCount);

// Panels 2 to 6 (index 0 holds panel 2): position, natural size, zoom, file type, file size,
// each with one blank before and after; panel 6 is empty when the file does not exist.
std::array<QString, 5> StatusPanels(const PictureFacts& facts);

// The full-screen line, e.g. "[3/12] /pictures/a.jpg - (61.70 KB) [800 x 600] @ 100 %".
// A file that no longer exists shows "-" for its size.
QString InfoLine(const PictureFacts& facts);

} // namespace orv::viewer
