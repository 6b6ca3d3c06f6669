#include "platform/base/FileCopy.h"

#include "platform/base/Files.h"
#include "platform/base/SystemCalls.h"

#include <cerrno>
#include <string>
#include <vector>

namespace tempello::files {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr int kMaxNumberedNames = 10000;

// `wanted` for number 1, else "name (<number>).ext" beside it.
fs::path numberedCopyName(const fs::path& wanted, int number) {
  if (number == 1) return wanted;
  fs::path name = wanted.stem();
  name += " (" + std::to_string(number) + ")";
  name += wanted.extension();
  return wanted.parent_path() / name;
}

void copyBytes(const fs::path& source, int to, const fs::path& target) {
  const UniqueFd from = openForReading(source);
  std::vector<char> chunk(kChunkBytes);
  for (;;) {
    const std::size_t got = readSome(from.get(), chunk.data(), chunk.size(), source);
    if (got == 0) break;
    writeAll(to, chunk.data(), got, target);
  }
  syncFile(to, target);
}

}  // namespace

fs::path copyToTemporary(const fs::path& source, const fs::path& folder) {
  CreatedFile temporary = createWithFreeName(folder / ".tempello-copy.partial");
  try {
    copyBytes(source, temporary.fd.get(), temporary.path);
  } catch (...) {
    temporary.fd.reset();
    removeName(temporary.path);
    throw;
  }
  return temporary.path;
}

fs::path copyUnderFreeName(const fs::path& source, const fs::path& wanted) {
  const fs::path temporary = copyToTemporary(source, wanted.parent_path());
  try {
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
      const fs::path candidate = numberedCopyName(wanted, number);
      if (systemCalls().renameNoReplace(temporary.c_str(), candidate.c_str()) == 0) {
        syncFolder(wanted.parent_path());
        return candidate;
      }
      if (errno != EEXIST) throw FileError(errno, "rename to", candidate);
    }
    throw FileError(EEXIST, "find a free name like", wanted);
  } catch (...) {
    removeName(temporary);
    throw;
  }
}

}  // namespace tempello::files
