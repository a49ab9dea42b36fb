#pragma once
// The resize dialog's values that live for the program run and that the settings keep in
// section "General" under the keys of the same names.

#include <cstdint>

namespace orv::viewer {

struct ResizeDialogValues {
    bool ResizeSameAsZoom = false; // "Same size as current zoom" ticked
    bool KeepAspect = true;        // "Preserve Original Aspect" ticked
    int16_t PreIndex = 0;          // the selected preset
    bool UsePre = false;           // "Preset" ticked
    int32_t ZH = 0;                // the last height asked for, picture pixels
    int32_t ZW = 0;                // the last width asked for, picture pixels
};

} // namespace orv::viewer
