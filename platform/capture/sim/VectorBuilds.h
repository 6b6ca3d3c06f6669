#pragma once

// Marks a function whose loops are built twice, also for AVX2 (twice the vector
// lanes), the build picked at load time by what the processor has. What it
// calls gets the same build only when inlined into it.
#if defined(__x86_64__) && defined(__GNUC__)
#define TEMPELLO_ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define TEMPELLO_ALSO_FOR_AVX2
#endif
