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

class BaseFiles : public ::testing::Test {
 protected:
  fs::path folder() const { return fs::path(root_.path().toStdString()); }
  // A file outside the folder that a planted link points at.
  fs::path outsider() const { return fs::path(outside_.path().toStdString()) / "precious.txt"; }
  void SetUp() override { std::ofstream(outsider()) << "precious"; }

  QTemporaryDir root_;
  QTemporaryDir outside_;
};

TEST_F(BaseFiles, CreationIsExclusiveAndNeverFollowsALink) {
  const fs::path taken = folder() / "taken.MOV";
  std::ofstream(taken) << "old";
  const fs::path planted = folder() / "planted.MOV";
  fs::create_symlink(outsider(), planted);
  const fs::path dangling = folder() / "dangling.MOV";
  fs::create_symlink(folder() / "nowhere", dangling);

  for (const fs::path& name : {taken, planted, dangling}) {
    SCOPED_TRACE(name.filename().string());
    try {
      createExclusive(name);
      ADD_FAILURE() << "created over a taken name";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), EEXIST);
      EXPECT_NE(std::string(error.what()).find(name.string()), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(contentsOf(taken), "old");
  EXPECT_EQ(contentsOf(outsider()), "precious");
  EXPECT_FALSE(fs::exists(folder() / "nowhere"));
  EXPECT_THROW(openForReading(planted), FileError);
}

TEST_F(BaseFiles, AFreeNameIsNumberedBeforeTheExtensionAndSkipsPlantedLinks) {
  const fs::path wanted = folder() / "HV_x.MOV";
  std::ofstream(wanted) << "first";
  fs::create_symlink(outsider(), folder() / "HV_x-2.MOV");
  CreatedFile created = createWithFreeName(wanted);
  EXPECT_EQ(created.path, folder() / "HV_x-3.MOV");
  writeAll(created.fd.get(), "third", 5, created.path);
  created.fd.reset();
  EXPECT_EQ(contentsOf(created.path), "third");
  EXPECT_EQ(contentsOf(outsider()), "precious");
  EXPECT_EQ(contentsOf(wanted), "first");

  const fs::path moved = folder() / "incoming";
  std::ofstream(moved) << "moved";
  EXPECT_EQ(renameUnderFreeName(moved, wanted), folder() / "HV_x-4.MOV");
  EXPECT_EQ(contentsOf(folder() / "HV_x-4.MOV"), "moved");
  EXPECT_EQ(linkUnderFreeName(wanted, wanted), folder() / "HV_x-5.MOV");
  EXPECT_EQ(contentsOf(folder() / "HV_x-5.MOV"), "first");
}

TEST_F(BaseFiles, ReplacingMovesTheNewFileOverTheOldInOneStep) {
  const fs::path target = folder() / "index";
  const fs::path replacement = folder() / "index.new";
  std::ofstream(target) << "old";
  std::ofstream(replacement) << "new";
  replaceFile(replacement, target);
  EXPECT_EQ(contentsOf(target), "new");
  EXPECT_FALSE(fs::exists(replacement));
  EXPECT_GT(freeSpace(folder()), 0u);
}

// Makes the chosen call fail with chosen errors, one per call, then behave.
SystemCalls failing(std::vector<int> errors, std::function<void(SystemCalls&, std::function<bool()>)> install) {
  auto remaining = std::make_shared<std::vector<int>>(std::move(errors));
  SystemCalls calls = SystemCalls::native();
  install(calls, [remaining] {
    if (remaining->empty()) return false;
    errno = remaining->front();
    remaining->erase(remaining->begin());
    return true;
  });
  return calls;
}

TEST_F(BaseFiles, InterruptedCallsAreRetriedAndShortWritesContinued) {
  const fs::path file = folder() / "movie";
  SystemCalls calls = SystemCalls::native();
  int writeCalls = 0, openInterruptions = 1, syncInterruptions = 2;
  const auto nativeWrite = calls.write;
  calls.write = [&](int fd, const void* buffer, size_t size) -> ssize_t {
    ++writeCalls;
    if (writeCalls % 2 == 1) {
      errno = EINTR;
      return -1;
    }
    return nativeWrite(fd, buffer, std::min<size_t>(size, 3));  // short writes of 3 bytes
  };
  const auto nativeOpen = calls.open;
  calls.open = [&](const char* path, int flags, mode_t mode) {
    if (openInterruptions-- > 0) {
      errno = EINTR;
      return -1;
    }
    return nativeOpen(path, flags, mode);
  };
  const auto nativeSync = calls.fsync;
  calls.fsync = [&](int fd) {
    if (syncInterruptions-- > 0) {
      errno = EINTR;
      return -1;
    }
    return nativeSync(fd);
  };
  {
    ScopedSystemCalls seam(calls);
    UniqueFd fd = createExclusive(file);
    const std::string text = "twelve bytes";
    writeAll(fd.get(), text.data(), text.size(), file);
    syncFile(fd.get(), file);
  }
  EXPECT_EQ(writeCalls, 8);  // 4 pieces, each interrupted once
  EXPECT_EQ(contentsOf(file), "twelve bytes");
}

TEST_F(BaseFiles, FailuresNameTheFileAndADiskThatIsFull) {
  struct Case {
    const char* call;
    int error;
    const char* says;
  };
  const Case cases[] = {{"write", EIO, "Input/output error"},
                        {"write", ENOSPC, "the disk is full"},
                        {"fsync", EIO, "Input/output error"},
                        {"open", ENOSPC, "the disk is full"},
                        {"rename", EIO, "Input/output error"},
                        {"statvfs", EIO, "Input/output error"}};
  for (const Case& c : cases) {
    const std::string name = c.call;
    SCOPED_TRACE(name + " " + c.says);
    const fs::path target = folder() / ("target-" + name + "-" + std::to_string(c.error));
    std::ofstream(target) << "old";
    const fs::path file = target.string() + ".new";
    ScopedSystemCalls seam(failing({c.error}, [&](SystemCalls& calls, std::function<bool()> fails) {
      auto wrap = [fails](auto native) {
        return [fails, native](auto... arguments) { return fails() ? -1 : native(arguments...); };
      };
      if (name == "write") calls.write = wrap(calls.write);
      if (name == "fsync") calls.fsync = wrap(calls.fsync);
      if (name == "open") calls.open = wrap(calls.open);
      if (name == "rename") calls.rename = wrap(calls.rename);
      if (name == "statvfs") calls.statvfs = wrap(calls.statvfs);
    }));
    try {
      if (name == "statvfs") {
        freeSpace(folder());
      } else {
        UniqueFd fd = createExclusive(file);
        writeAll(fd.get(), "new", 3, file);
        replaceFile(file, target);
      }
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), c.error);
      EXPECT_EQ(error.diskFull(), c.error == ENOSPC);
      const std::string what = error.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_NE(what.find(name == "statvfs" ? folder().string() : target.filename().string()), std::string::npos)
          << what;
    }
    EXPECT_EQ(contentsOf(target), "old");
  }
}

}  // namespace
}  // namespace tempello::files
