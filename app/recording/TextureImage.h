#pragma once

#include "platform/compute/Texture.h"
#include "platform/imaging/Image.h"

namespace tempello {

// An image over a float texture (RGBA, 16- or 32-bit): rendering turns its
// colours, 0 to 1, into BGRA bytes. The texture stays alive with the image.
imaging::Image imageOverTexture(compute::TexturePtr texture);

}  // namespace tempello
