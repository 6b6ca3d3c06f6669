#include "platform/base/FileCopy.h"

#include "platform/base/Files.h"
#include "platform/base/SystemCalls.h"
#include "tests/support/FileContents.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace tempello::files {
namespace {

namespace fs = std::filesystem;

using tempello::testing::contentsOf;

// Bytes that differ from chunk to chunk, over several of the copy's chunks.
std::string movieBytes() {
  std::string bytes((3 << 20) + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
  return bytes;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(source().parent_path());
    fs::create_directories(target());
    std::ofstream(source(), std::ios::binary) << movieBytes();
  }
  fs::path source() const { return fs::path(root_.path().toStdString()) / "library" / "HV_x.MOV"; }
  fs::path target() const { return fs::path(root_.path().toStdString()) / "target"; }

  QTemporaryDir root_;
};

TEST_F(FileCopy, CopiesAreExactAndNumberedBeforeTheExtensionNeverReplacing) {
  std::ofstream(target() / "HV_x (2).MOV") << "someone else's";
  EXPECT_EQ(copyUnderFreeName(source(), target() / "HV_x.MOV"), target() / "HV_x.MOV");
  EXPECT_EQ(copyUnderFreeName(source(), target() / "HV_x.MOV"), target() / "HV_x (3).MOV");
  EXPECT_EQ(contentsOf(target() / "HV_x.MOV"), movieBytes());
  EXPECT_EQ(contentsOf(target() / "HV_x (3).MOV"), movieBytes());
  EXPECT_EQ(contentsOf(target() / "HV_x (2).MOV"), "someone else's");
  EXPECT_EQ(namesIn(target()), (std::vector<std::string>{"HV_x (2).MOV", "HV_x (3).MOV", "HV_x.MOV"}));
  EXPECT_EQ(contentsOf(source()), movieBytes());
}

// A copy that fails part-way (a full disk, a source that cannot be read)
// leaves the folder as it was.
TEST_F(FileCopy, AFailedCopyLeavesNoPartialFile) {
  struct Case {
    const char* name;
    int error;
    bool failWrites;  // else the source cannot be opened
  };
  const Case cases[] = {{"disk full after the first chunk", ENOSPC, true}, {"unreadable source", EACCES, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemCalls calls = SystemCalls::native();
    int writes = 0;
    const auto nativeWrite = calls.write;
    calls.write = [&](int fd, const void* buffer, size_t size) -> ssize_t {
      if (c.failWrites && ++writes > 1) {
        errno = c.error;
        return -1;
      }
      return nativeWrite(fd, buffer, size);
    };
    const auto nativeOpen = calls.open;
    calls.open = [&](const char* path, int flags, mode_t mode) {
      if (!c.failWrites && fs::path(path) == source()) {
        errno = c.error;
        return -1;
      }
      return nativeOpen(path, flags, mode);
    };
    ScopedSystemCalls seam(calls);
    try {
      copyUnderFreeName(source(), target() / "HV_x.MOV");
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), c.error);
    }
    EXPECT_TRUE(namesIn(target()).empty());
  }
}

TEST_F(FileCopy, ATemporaryCopyIsHiddenAndExact) {
  const fs::path first = copyToTemporary(source(), target());
  const fs::path second = copyToTemporary(source(), target());
  EXPECT_NE(first, second);
  for (const fs::path& copy : {first, second}) {
    EXPECT_EQ(copy.parent_path(), target());
    EXPECT_TRUE(copy.filename().string().starts_with(".")) << copy;
    EXPECT_EQ(contentsOf(copy), movieBytes());
  }
}

}  // namespace
}  // namespace tempello::files
