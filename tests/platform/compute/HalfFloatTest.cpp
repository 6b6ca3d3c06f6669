// The plain C++ half floats against the compiler's own _Float16, and the F16C
// row loops against the plain ones.
#include "kernels/HVLib/HalfFloat.h"
#include "kernels/HVLib/HalfRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace tempello::kernels {
namespace {

// Checks two layers in turn: the scalar halfToFloat and floatToHalf are held to the conversions
// the compiler does for _Float16, then the vector row loops are held to the portable ones. Apart
// from NaN, results are compared as bit patterns rather than as float values, so a wrong sign of
// zero or a difference in the last bit shows. The row tests are built only for x86 and share a
// fixture that skips them where the processor lacks the instructions.
float compilerHalfToFloat(std::uint16_t bits) { return static_cast<float>(std::bit_cast<_Float16>(bits)); }
std::uint16_t compilerFloatToHalf(float value) { return std::bit_cast<std::uint16_t>(static_cast<_Float16>(value)); }

TEST(ComputeHalfFloat, EveryHalfWidensExactly) {
  // The counter is wider than a half on purpose: a 16-bit one would wrap from 0xffff to 0 and the
  // loop would not end.
  for (std::uint32_t bits = 0; bits <= 0xffff; ++bits) {
    const float expected = compilerHalfToFloat(static_cast<std::uint16_t>(bits));
    const float actual = halfToFloat(static_cast<std::uint16_t>(bits));
    // A NaN only has to stay a NaN; its sign and payload are not compared.
    if (std::isnan(expected)) {
      ASSERT_TRUE(std::isnan(actual)) << std::hex << bits;
    } else {
      // Compared as floats, -0 and +0 would count as equal.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected)) << std::hex << bits;
    }
  }
}

// Every half, the midpoints between neighbours (the ties) and points just
// either side of them, plus random floats over the whole exponent range.
std::vector<float> narrowingCases() {
  std::vector<float> cases;
  // Stops short of 0x7c00, the half infinity, so `here` is finite and not negative; the negative
  // cases come from pushing -value. In the last round `next` is infinity and so is `middle`, which
  // is why the tie above 65504 is listed by hand further down.
  for (std::uint32_t bits = 0; bits < 0x7c00; ++bits) {
    const float here = compilerHalfToFloat(static_cast<std::uint16_t>(bits));
    const float next = compilerHalfToFloat(static_cast<std::uint16_t>(bits + 1));
    // Exact in float, which has 24 significant bits against 11 in a half: between 1 and 1 + 2^-10
    // it gives 1 + 2^-11.
    const float middle = here + (next - here) / 2;
    for (float value : {here, middle, std::nextafter(middle, 0.0f), std::nextafter(middle, 1e9f)}) {
      cases.push_back(value);
      cases.push_back(-value);
    }
  }
  std::mt19937 random(5);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  for (int i = 0; i < 200000; ++i) {
    const float value = std::bit_cast<float>(anyBits(random));
    // NaNs are left out because the results are compared bit for bit and payloads may differ; they
    // have a test of their own.
    if (!std::isnan(value)) cases.push_back(value);
  }
  // 65504 is the largest finite half. 65519 still rounds down to it, while 65520 is the tie with
  // 65536 and becomes infinity. 0x1p-25 is the tie between zero and the smallest half, 2^-24, and
  // goes to the even zero; 0x1.8p-25 lies above it and rounds up.
  for (float value : {65504.0f, 65519.0f, 65520.0f, 1e9f, std::numeric_limits<float>::infinity(), 0x1p-25f,
                      0x1p-26f, 0x1.8p-25f})
    cases.push_back(value);
  return cases;
}

TEST(ComputeHalfFloat, NarrowingRoundsToNearestEven) {
  for (float value : narrowingCases())
    ASSERT_EQ(floatToHalf(value), compilerFloatToHalf(value)) << std::hexfloat << value;
}

TEST(ComputeHalfFloat, NaNStaysNaN) {
  // A quiet NaN, one with only the lowest mantissa bit set, and a negative one. Keeping just the
  // top ten mantissa bits of the second would leave zero, which reads as infinity.
  for (std::uint32_t bits : {0x7fc00000u, 0x7f800001u, 0xffc12345u}) {
    const std::uint16_t half = floatToHalf(std::bit_cast<float>(bits));
    EXPECT_EQ(half & 0x7c00u, 0x7c00u);
    EXPECT_NE(half & 0x3ffu, 0u);
  }
}

#if defined(__x86_64__) || defined(__i386__)

class ComputeHalfRowPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are asked for because the F16C instructions use the AVX encoding and registers; running
    // them without support would end the process with an illegal instruction.
    if (!__builtin_cpu_supports("f16c") || !__builtin_cpu_supports("avx"))
      GTEST_SKIP() << "this processor has no F16C: only the plain loops run here";
  }
};

// Lengths 0..40 cover every tail the eight-wide loops leave.
TEST_F(ComputeHalfRowPaths, ConvertingFramesGivesTheSameBits) {
  std::vector<std::uint8_t> bgra(4 * 256);
  for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
  for (int pixels = 0; pixels <= 40; ++pixels) {
    // The buffers are far longer than the 160 halves that 40 pixels need and are compared whole,
    // so a write past the last pixel replaces the 0xdead fill and is caught.
    std::vector<std::uint16_t> fast(4 * 256, 0xdead), plain(4 * 256, 0xdead);
    kF16cHalfRows.fromBgra(bgra.data(), fast.data(), pixels);
    kPortableHalfRows.fromBgra(bgra.data(), plain.data(), pixels);
    ASSERT_EQ(fast, plain) << pixels << " pixels";
  }
  std::vector<std::uint8_t> everyByte(4 * 256);
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 4; ++c) everyByte[static_cast<std::size_t>(4 * v + c)] = static_cast<std::uint8_t>(v);
  std::vector<std::uint16_t> fast(4 * 256), plain(4 * 256);
  kF16cHalfRows.fromBgra(everyByte.data(), fast.data(), 256);
  kPortableHalfRows.fromBgra(everyByte.data(), plain.data(), 256);
  EXPECT_EQ(fast, plain);
}

TEST_F(ComputeHalfRowPaths, RunningAveragesGiveTheSameBits) {
  // Every half in 0..1 as the stack, against random frames, for several shares.
  std::vector<std::uint16_t> stack, frame;
  std::mt19937 random(3);
  std::uniform_int_distribution<int> inUnit(0, 0x3c00);
  for (int bits = 0; bits <= 0x3c00; ++bits) {
    stack.push_back(static_cast<std::uint16_t>(bits));
    frame.push_back(static_cast<std::uint16_t>(inUnit(random)));
  }
  for (float share : {1.0f / 2, 1.0f / 5, 1.0f / 20, 1.0f / 40, 1.0f / 1000}) {
    // The count is in halves, not pixels: none, less than one vector of eight, one vector and one
    // more, and all 15361, which is 1920 vectors and one more.
    for (int halves : {0, 1, 7, 9, static_cast<int>(stack.size())}) {
      std::vector<std::uint16_t> fast(stack.size(), 0xdead), plain(stack.size(), 0xdead);
      kF16cHalfRows.runningAverage(stack.data(), frame.data(), fast.data(), halves, share);
      kPortableHalfRows.runningAverage(stack.data(), frame.data(), plain.data(), halves, share);
      ASSERT_EQ(fast, plain) << "share " << share << ", " << halves << " halves";
    }
  }
}

TEST_F(ComputeHalfRowPaths, RunningAveragesWithCameraBytesGiveTheSameBits) {
  // Every half in 0..1 as the stack, against every byte value, for several
  // shares and every tail the two-pixel loop leaves.
  std::vector<std::uint16_t> stack;
  std::vector<std::uint8_t> bgra;
  for (int bits = 0; bits <= 0x3c00; ++bits) {
    stack.push_back(static_cast<std::uint16_t>(bits));
    // As 37 is odd, each run of 256 halves meets every byte value once; bits / 256 shifts the
    // pairing from one run to the next.
    bgra.push_back(static_cast<std::uint8_t>(bits * 37 + bits / 256));
  }
  // 15361 halves make 3840 whole pixels with one half left over, whose fill must survive.
  const int wholePixels = static_cast<int>(stack.size()) / 4;
  std::vector<const HalfRows*> fastRows{&kF16cHalfRows};
  if (__builtin_cpu_supports("avx2")) fastRows.push_back(&kF16cAvx2HalfRows);
  for (const HalfRows* rows : fastRows)
    for (float share : {1.0f / 2, 1.0f / 5, 1.0f / 20, 1.0f / 40}) {
      for (int pixels : {0, 1, 2, 3, 5, 6, 7, 9, wholePixels}) {
        std::vector<std::uint16_t> fast(stack.size(), 0xdead), plain(stack.size(), 0xdead);
        rows->runningAverageWithBgra(stack.data(), bgra.data(), fast.data(), pixels, share);
        kPortableHalfRows.runningAverageWithBgra(stack.data(), bgra.data(), plain.data(), pixels, share);
        ASSERT_EQ(fast, plain) << (rows == &kF16cHalfRows ? "F16C" : "F16C with AVX2") << ", share " << share << ", "
                               << pixels << " pixels";
      }
    }
}

#endif

}  // namespace
}  // namespace tempello::kernels
