#include "convert/ScaledLoad.h"

#include "common/Paths.h"
#include "convert/Steps.h"
#include "picturebox/document/PictureLoad.h"
#include "picturebox/sandbox/DecoderProcess.h"

#include <exception>

namespace orv::convert {

bool LoadForFirstStep(PictureDocument& document, const QString& path, const Step& first,
                      sandbox::DecoderProcess& decoder, int32_t& usedFormat,
                      std::optional<Step>& scaled) {
    scaled.reset();
    const bool scales = first.kind == StepKind::Fit || first.kind == StepKind::Resample;
    if (!scales || UsesSystemLoader(path)) {
        return LoadLikeControl(document, path, usedFormat);
    }
    modFreeImage::DecodeOptions options = document.DecodeOptionsFor(-1);
    // The decoder picks the smallest reduction that still fills this box in one direction;
    // for a fit that is enough for both sides of the fitted size, for a resample it is checked.
    options.neededWidth = first.width;
    options.neededHeight = first.height;
    modFreeImage::DecodeResult result;
    try {
        result = decoder.DecodeFile(PathToLocalName(path).toStdString(), options);
    } catch (const std::exception&) {
        return LoadLikeControl(document, path, usedFormat);
    }
    const int32_t denominator = result.Ok() ? result.scaleDenominator : 1;
    const int32_t fullWidth = result.fullWidth;
    const int32_t fullHeight = result.fullHeight;
    if (denominator == 1) {
        // Not reduced: the decode is the one the control makes.
        return document.InstallDecoded(path, std::move(result), usedFormat);
    }
    Step resample = first;
    resample.kind = StepKind::Resample;
    if (first.kind == StepKind::Fit) {
        const auto [w, h] = FitSize(fullWidth, fullHeight, first.width, first.height);
        resample.width = w;
        resample.height = h;
    }
    const int64_t width = result.pixels.Width();
    const int64_t height = result.pixels.Height();
    if (width < resample.width || height < resample.height) {
        // Smaller than the target on one side: scaling up from it would lose detail, so the
        // picture is decoded at full size after all.
        return LoadLikeControl(document, path, usedFormat);
    }
    if (!document.InstallDecoded(path, std::move(result), usedFormat)) {
        return false;
    }
    scaled = resample;
    return true;
}

} // namespace orv::convert
