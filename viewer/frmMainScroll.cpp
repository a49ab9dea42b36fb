// Keeping the two scroll bars in step with the picture's zoom and offsets, scrolling by the
// bars and by the arrow keys, and the high-quality redraw after scrolling.

#include "common/TimerUtil.h"
#include "common/core/OrvError.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/imaging/Stretch.h"
#include "scrollbar/ScrollBar.h"
#include "viewer/ScrollMath.h"
#include "viewer/frmMain.h"

namespace orv::viewer {
namespace {

// Each step ignores its own failure: a value the bar refuses leaves the bar as it was.
void SetBarValue(orv::ScrollBar* bar, int32_t value) {
    try {
        bar->SetValue(value);
    } catch (const OrvError&) {
    }
}

// The bar covers the part of the picture that does not fit; a picture that fits disables it
// (its Max is kept).
void FitBar(orv::ScrollBar* bar, int32_t excess) {
    try {
        if (excess > 0) {
            bar->SetMax(excess);
            bar->SetLargeChange(20);
            if (!bar->Enabled()) {
                bar->SetEnabled(true);
            }
        } else if (bar->Enabled()) {
            bar->SetEnabled(false);
        }
    } catch (const OrvError&) {
    }
}

} // namespace

void frmMain::UpdateScrollBars() {
    if (!m_picture->isEnabled()) {
        return;
    }
    FitBar(m_vs, m_picture->PictureHeight() - m_picture->height());
    FitBar(m_hs, m_picture->PictureWidth() - m_picture->width());
    SetBarValue(m_vs, BarValueForOffset(m_vs->Max(), m_picture->OffsetY()));
    SetBarValue(m_hs, BarValueForOffset(m_hs->Max(), m_picture->OffsetX()));
}

void frmMain::OrvPicture_OffsetChanged(int32_t NewX, int32_t NewY) {
    SetBarValue(m_vs, BarValueForOffset(m_vs->Max(), NewY));
    SetBarValue(m_hs, BarValueForOffset(m_hs->Max(), NewX));
}

void frmMain::ScrollBarMoved(orv::ScrollBar* bar, int32_t Value) {
    // Fast drawing while the bar moves; high quality again 500 ms after the last move.
    if (m_picture->ZoomType() == imaging::HALFTONE) {
        m_picture->SetZoomType(imaging::DELETE_SCANS);
    }
    RearmTimer(m_hqTimer, 500);
    const int32_t offset = OffsetForBarValue(bar->Max(), Value);
    if (bar == m_hs) {
        m_picture->SetOffsetX(offset);
    } else {
        m_picture->SetOffsetY(offset);
    }
}

void frmMain::HQTimer_Timer() {
    if (m_exiting) {
        return;
    }
    m_hqTimer.stop();
    if (IsChecked(QStringLiteral("mnuSmooth")) && m_picture->ZoomType() != imaging::HALFTONE) {
        m_picture->SetZoomType(imaging::HALFTONE);
    }
}

void frmMain::OffsetRepeater_Timer() {
    if (m_exiting) {
        return;
    }
    orv::ScrollBar* bar = nullptr;
    bool forward = false;
    switch (m_scrollDirection) {
    case kScrollLeft:
        bar = m_hs;
        break;
    case kScrollRight:
        bar = m_hs;
        forward = true;
        break;
    case kScrollUp:
        bar = m_vs;
        break;
    case kScrollDown:
        bar = m_vs;
        forward = true;
        break;
    default:
        return;
    }
    if (!bar->Enabled()) {
        return;
    }
    const int32_t value = ArrowScrollValue(bar->Value(), bar->Max(), forward);
    SetBarValue(bar, value);
    ScrollBarMoved(bar, value);
}

} // namespace orv::viewer
