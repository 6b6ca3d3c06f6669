#pragma once

#include "platform/imaging/Image.h"

#include <memory>

namespace tempello::imaging {

// The recipe steps behind Image::transformed, Image::cropped and
// Image::affineTransformed.
std::shared_ptr<const ImageSource> makeScaleTranslateSource(std::shared_ptr<const ImageSource> input, double sx,
                                                            double sy, double tx, double ty);
std::shared_ptr<const ImageSource> makeCropSource(std::shared_ptr<const ImageSource> input, const Extent& rect);
std::shared_ptr<const ImageSource> makeAffineSource(std::shared_ptr<const ImageSource> input,
                                                    const AffineTransform& transform);

}  // namespace tempello::imaging
