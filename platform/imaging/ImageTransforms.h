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

// Helpers of the affine step, shared with sources that transform themselves.

// std::floor without a library call, for values well inside the int range.
inline int floorToInt(double value) {
  const int truncated = static_cast<int>(value);
  return truncated - (value < truncated);
}

// The transform that undoes an invertible one.
AffineTransform inverted(const AffineTransform& transform);
// The pixels covering the moved extent, at most kInfiniteExtent: the extent
// of an affine-transformed image.
Extent movedExtent(const AffineTransform& transform, const Extent& extent);

}  // namespace tempello::imaging
