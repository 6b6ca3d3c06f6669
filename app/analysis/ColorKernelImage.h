#pragma once

#include "platform/compute/Library.h"
#include "platform/imaging/Image.h"

#include <vector>

namespace tempello::analysis {

// The recipe step that runs a colour kernel: each output row over `extent` is
// made by the kernel from the same row of every input (in argument order) and
// the scalars. Inputs are read band by band, in place when their pixels lie in
// memory; where an input has no pixels the kernel sees transparent black. None
// when the function is not a colour kernel or an input is null.
imaging::Image colorKernel(const compute::Function& kernel, std::vector<imaging::Image> inputs,
                           std::vector<float> scalars, imaging::Extent extent);

}  // namespace tempello::analysis
