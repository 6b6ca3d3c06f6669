/* The binary interface between the compute runtime and a kernel library: a
 * shared module that exports one function, tempello_kernel_table, listing its
 * kernels by name. Plain C so that a library can be built on its own. */
#ifndef TEMPELLO_KERNEL_ABI_H
#define TEMPELLO_KERNEL_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TEMPELLO_KERNEL_ABI_VERSION 1

enum TempelloPixelFormat {
  TEMPELLO_BGRA8_UNORM = 0, /* 4 bytes: B, G, R, A */
  TEMPELLO_RGBA16_FLOAT = 1, /* 4 IEEE half floats: R, G, B, A */
  TEMPELLO_RGBA32_FLOAT = 2, /* 4 floats: R, G, B, A */
};

/* One bound texture: rows top first. */
typedef struct TempelloTextureView {
  uint8_t* data;
  size_t bytesPerRow;
  int32_t width;
  int32_t height;
  int32_t pixelFormat; /* enum TempelloPixelFormat */
} TempelloTextureView;

/* Everything bound for one dispatch, by index. Buffers are small constants
 * (a float in 4 bytes). */
typedef struct TempelloComputeArguments {
  const TempelloTextureView* textures;
  int32_t textureCount;
  const void* const* buffers;
  const size_t* bufferLengths;
  int32_t bufferCount;
} TempelloComputeArguments;

/* A compute kernel runs every thread position (x, y) with x0 <= x < x1 and
 * y0 <= y < y1. The runtime hands each call a band of whole 16 x 16
 * threadgroups, clipped to texture 0, and spreads bands over its workers; a
 * kernel writes only its own positions. */
typedef void (*TempelloComputeKernel)(const TempelloComputeArguments* arguments, int32_t x0, int32_t y0, int32_t x1,
                                      int32_t y1);

/* A colour kernel makes `count` output pixels of one row from the pixels at
 * the same positions of its input images (BGRA8, in argument order), plus
 * float scalars. (x, y) is the position of the first pixel in the output. */
typedef void (*TempelloColorKernel)(const uint8_t* const* inputs, int32_t inputCount, const float* scalars,
                                    int32_t scalarCount, uint8_t* output, int32_t count, int32_t x, int32_t y);

enum TempelloKernelKind { TEMPELLO_COMPUTE_KERNEL = 0, TEMPELLO_COLOR_KERNEL = 1 };

typedef struct TempelloKernelEntry {
  const char* name;
  int32_t kind; /* enum TempelloKernelKind */
  void (*function)(void);   /* a TempelloComputeKernel or TempelloColorKernel */
} TempelloKernelEntry;

typedef struct TempelloKernelTable {
  int32_t abiVersion; /* TEMPELLO_KERNEL_ABI_VERSION */
  int32_t count;
  const TempelloKernelEntry* entries;
} TempelloKernelTable;

/* Exported by every kernel library. */
typedef const TempelloKernelTable* (*TempelloKernelTableFunction)(void);
#define TEMPELLO_KERNEL_TABLE_SYMBOL "tempello_kernel_table"

#ifdef __cplusplus
}
#endif

#endif
