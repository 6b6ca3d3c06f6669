#pragma once

#include "kernels/HVLib/CameraRows.h"
#include "kernels/HVLib/HalfRows.h"

// Which version of the row loops this process runs: the F16C half-float loops
// when the processor has F16C (and AVX2 for the widest), the AVX2 build of the camera-frame loops when it
// has AVX2, unless TEMPELLO_KERNELS_PORTABLE is set to anything but "0" when
// the library's kernel table is read (a way to rule out, or measure, the
// processor-specific code). Every version gives the same bits.
namespace tempello::kernels {

void chooseCodePath();
const HalfRows& halfRows();
const CameraRows& cameraRows();

}  // namespace tempello::kernels
