#pragma once

#include "platform/compute/Texture.h"
#include "platform/imaging/Image.h"

namespace tempello {

// An image over a stack texture: float RGBA (16- or 32-bit), whose colours, 0
// to 1, rendering turns into BGRA bytes, or BGRA8, whose rows readers take in
// place. The texture stays alive with the image.
imaging::Image imageOverTexture(compute::TexturePtr texture);

}  // namespace tempello
