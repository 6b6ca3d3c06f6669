#pragma once

#include "kernels/HVLib/HalfRows.h"

// Which version of the half-float loops this process runs: the F16C one when
// the processor has F16C, unless TEMPELLO_KERNELS_PORTABLE is set to anything
// but "0" when the library's kernel table is read (a way to rule out, or
// measure, the processor-specific code).
namespace tempello::kernels {

void chooseCodePath();
const HalfRows& halfRows();

}  // namespace tempello::kernels
