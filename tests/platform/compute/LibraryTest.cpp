// Loading kernel libraries by name, and every way that can fail.
#include "tests/platform/compute/ComputeFixture.h"

#include <fstream>

namespace tempello::compute::testing {
namespace {

// Test modules are built beside the test executables.
std::filesystem::path testModule(const std::string& name) { return bundledResource(name, "so"); }

TEST(ComputeLibrary, BundledResourcesLieBesideTheExecutable) {
  // On Linux this link leads to the running program, so the expected path does not depend on the
  // working directory.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(bundledResource("HVLib", "so"), executable.parent_path() / "HVLib.so");
  // Also shows that the fake modules were built, which the load failure test needs.
  EXPECT_TRUE(std::filesystem::exists(testModule("compute_test_other_abi")));
}

TEST(ComputeLibrary, FindsKernelsByNameAndKind) {
  struct Expected {
    const char* library;
    const char* kernel;
    TempelloKernelKind kind;
  };
  for (const Expected& e : {Expected{"HVLib", "convertToFloat32", TEMPELLO_COMPUTE_KERNEL},
                            Expected{"HVLib", "convertToFloat16", TEMPELLO_COMPUTE_KERNEL},
                            Expected{"HVLib", "makeFrameAveraging", TEMPELLO_COMPUTE_KERNEL},
                            Expected{"HVLib", "makeFrameAveraging16", TEMPELLO_COMPUTE_KERNEL},
                            Expected{"HVLib", "makeMax", TEMPELLO_COMPUTE_KERNEL},
                            Expected{"default", "stripesHighlight", TEMPELLO_COLOR_KERNEL},
                            Expected{"default", "focusPeakingOverlay", TEMPELLO_COLOR_KERNEL}}) {
    std::string error;
    // Loaded again for each row, so every lookup starts from a new load rather than from what an
    // earlier row left behind.
    auto library = Library::load(kernelLibrary(e.library), &error);
    ASSERT_NE(library, nullptr) << error;
    const auto function = library->makeFunction(e.kernel);
    ASSERT_TRUE(function.has_value()) << e.kernel;
    EXPECT_EQ(function->name, e.kernel);
    EXPECT_EQ(function->kind, e.kind);
    // Name and kind alone could come from the table's text; the entry is what a pipeline has to
    // call.
    EXPECT_NE(function->entry, nullptr);
  }
}

TEST(ComputeLibrary, AFunctionKeepsItsLibraryLoaded) {
  std::string error;
  auto library = Library::load(kernelLibrary("HVLib"), &error);
  ASSERT_NE(library, nullptr) << error;
  const auto function = library->makeFunction("convertToFloat32");
  ASSERT_TRUE(function.has_value());
  library.reset();
  // Were the module unloaded now, running the kernel would jump into nothing.
  Device& device = *Device::systemDefault();
  auto queue = device.makeCommandQueue();
  auto pipeline = ComputePipelineState::make(*function, &error);
  ASSERT_NE(pipeline, nullptr) << error;
  TexturePtr frame = randomBgra(device, 3, 2, 1);
  TexturePtr output = sentinelTexture(device, PixelFormat::rgba32Float, 3, 2);
  ASSERT_EQ(runPipeline(*queue, pipeline, {frame, output}), CommandBufferStatus::completed);
  // The last pixel of the 3 x 2 frame. Channel 3 is alpha, which is also byte 3 of a BGRA pixel,
  // so the index needs no swap of red and blue: byte 2 * 4 + 3 = 11 of row 1.
  EXPECT_NEAR(channel(*output, 2, 1, 3), frame->row(1)[2 * 4 + 3] / 255.0f, 1.2e-7f);
}

// One file that Library::load must refuse. `what` only labels the output of a failed check.
struct LoadFailure {
  const char* what;
  std::filesystem::path file;
  const char* reason;  // part of the error text
};

// The rows get further into loading one after the other: nothing at the path, a file that is no
// shared object, a module without the table symbol, and a table with the wrong version. Each must
// give its own reason, so a general "could not load" would not pass.
TEST(ComputeLibrary, LoadFailuresSayWhy) {
  const std::filesystem::path textFile = std::filesystem::temp_directory_path() / "compute_test_not_a_library.so";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is loaded.
  std::ofstream(textFile) << "not a shared object\n";
  const std::vector<LoadFailure> failures = {
      {"missing file", std::filesystem::path(TEMPELLO_BIN_DIR) / "NoSuchLibrary.so", "no kernel library at"},
      {"a text file", textFile, "is not a kernel library"},
      {"a module without a kernel table", testModule("compute_test_no_table"), "it has no tempello_kernel_table"},
      {"another interface version", testModule("compute_test_other_abi"), "kernel interface version 99"},
  };
  for (const LoadFailure& failure : failures) {
    // A new string each round, so the text of an earlier failure cannot satisfy the checks of this
    // one.
    std::string error;
    EXPECT_EQ(Library::load(failure.file, &error), nullptr) << failure.what;
    EXPECT_NE(error.find(failure.reason), std::string::npos) << failure.what << ": " << error;
    // Only the file name is looked for, which leaves the message free to give the full path or
    // not.
    EXPECT_NE(error.find(failure.file.filename().string()), std::string::npos) << failure.what << ": " << error;
  }
  // The loop uses EXPECT, which does not return on failure, so the file is removed even when a
  // check fails.
  std::filesystem::remove(textFile);
}

TEST(ComputeLibrary, UnknownKernelNamesFindNothing) {
  std::string error;
  auto library = Library::load(kernelLibrary("HVLib"), &error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_FALSE(library->makeFunction("makeMin").has_value());
  EXPECT_FALSE(library->makeFunction("").has_value());
  // This kernel does exist, but in the library "default": a lookup must not reach into other
  // libraries.
  EXPECT_FALSE(library->makeFunction("stripesHighlight").has_value());
}

// The lookup itself succeeds, since makeFunction hands out kernels of either kind. The kind is
// refused only when a pipeline is made from the function.
TEST(ComputeLibrary, AColourKernelIsNotAComputePipeline) {
  std::string error;
  auto library = Library::load(kernelLibrary("default"), &error);
  ASSERT_NE(library, nullptr) << error;
  const auto function = library->makeFunction("focusPeakingOverlay");
  ASSERT_TRUE(function.has_value());
  EXPECT_EQ(Device::systemDefault()->makeComputePipelineState(*function, &error), nullptr);
  // The whole text is compared here, so rewording the message means changing this line as well.
  EXPECT_EQ(error, "focusPeakingOverlay is not a compute kernel");
}

}  // namespace
}  // namespace tempello::compute::testing
