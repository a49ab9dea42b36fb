#pragma once
// Reading a custom convolution kernel from text: rows of whitespace-separated integers, one row
// a line, forming an odd square. Blank lines and lines starting with "#" are skipped. The first
// row is the kernel's row y = -half (the row one line below on screen, as the engine's kernel
// tables list it), so a file copied from those tables gives the same filter.

#include <QString>
#include <cstdint>
#include <vector>

namespace orv::convert {

struct KernelParse {
    std::vector<std::vector<int16_t>> rows;
    QString error; // empty on success
};

KernelParse ParseKernelText(const QString& text);

} // namespace orv::convert
