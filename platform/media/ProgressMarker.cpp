/*
 * Tracks unfinished movies with marker files whose flock tells a live writer from a dead one.
 * create() makes and locks a file under a private name and then renames it into place,
 * claimAbandoned() takes over a marker whose lock is free, and remove() deletes it before
 * unlocking. markersIn() lists candidates for claiming, while removeLeftovers() clears private
 * names whose process died before the rename. The lock belongs to the open file and not to its
 * name, so it survives the rename and lasts as long as the descriptor.
 */
#include "platform/media/ProgressMarker.h"

#include "platform/base/Log.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempello::media {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarkerSuffix = ".writing";
// The marker is made under "<marker>.<pid>.new" and then renamed.
constexpr std::string_view kPrivateSuffix = ".new";

// For a.mov and process 4711 this gives a.mov.writing.4711.new; privateNameParts() takes it apart
// again and must follow any change here.
fs::path privateNameOf(const fs::path& marker, pid_t pid) {
  fs::path name = marker;
  name += "." + std::to_string(pid) + std::string(kPrivateSuffix);
  return name;
}

bool sameFile(int fd, const fs::path& path) {
  // Device and inode together identify a file. lstat() looks at the name itself, so a link to the
  // locked file does not match.
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// The private name is created exclusively and never through a link; one left
// by a crashed process with the same id is only a name, and is replaced.
files::UniqueFd createPrivately(const fs::path& privateName) {
  try {
    return files::createExclusive(privateName);
  } catch (const files::FileError& error) {
    if (error.code() != EEXIST) throw;
  }
  files::removeName(privateName);
  return files::createExclusive(privateName);
}

// The movie and the process of a marker's private name, "<movie>.writing.<pid>.new".
std::optional<std::pair<fs::path, pid_t>> privateNameParts(const fs::path& file) {
  const std::string name = file.filename().string();
  if (!name.ends_with(kPrivateSuffix)) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - kPrivateSuffix.size());
  // From a.mov.writing.4711 the last dot splits off the process id, and movieOf() turns the rest
  // into a.mov.
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot + 1 == stem.size()) return std::nullopt;
  const std::string pid = stem.substr(dot + 1);
  // Nine digits at most fit a 32-bit id, so the conversion below cannot overflow.
  if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) return std::nullopt;
  const auto movie = ProgressMarker::movieOf(file.parent_path() / stem.substr(0, dot));
  if (!movie) return std::nullopt;
  return std::pair{*movie, static_cast<pid_t>(std::stol(pid))};
}

// Signal 0 only asks whether the process exists. A refusal for lack of permission means that it
// does, so only ESRCH counts as gone.
bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void ProgressMarker::removeLeftovers(const fs::path& folder) {
  std::error_code error;
  // A folder that cannot be opened gives an empty iteration here.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const auto parts = privateNameParts(entry.path());
    if (!parts || entry.symlink_status(error).type() != fs::file_type::regular || !processIsGone(parts->second))
      continue;
    ::unlink(entry.path().c_str());
    const fs::path& movie = parts->first;
    std::error_code ignored;
    // file_size() returns the largest value on failure, so a movie whose size cannot be read is
    // not taken for empty.
    const bool emptyAndUnmarked = fs::symlink_status(movie, ignored).type() == fs::file_type::regular &&
                                  fs::file_size(movie, ignored) == 0 && !fs::exists(markerOf(movie), ignored);
    if (emptyAndUnmarked) ::unlink(movie.c_str());
    logLine("Removed what an interrupted start left: " + entry.path().filename().string() +
            (emptyAndUnmarked ? " and the empty " + movie.filename().string() : std::string()));
  }
}

std::vector<fs::path> ProgressMarker::markersIn(const fs::path& folder) {
  std::vector<fs::path> markers;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.symlink_status(error).type() == fs::file_type::regular && movieOf(entry.path()))
      markers.push_back(entry.path());
  }
  if (error) logLine("Cannot look for interrupted movies in " + folder.string() + ": " + error.message());
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(markers.begin(), markers.end());
  return markers;
}

fs::path ProgressMarker::markerOf(const fs::path& movie) {
  fs::path marker = movie;
  marker += kMarkerSuffix;
  return marker;
}

std::optional<fs::path> ProgressMarker::movieOf(const fs::path& file) {
  const std::string name = file.filename().string();
  // A file named just ".writing" has no movie name left and is no marker.
  if (name.size() <= kMarkerSuffix.size() || !name.ends_with(kMarkerSuffix)) return std::nullopt;
  return file.parent_path() / name.substr(0, name.size() - kMarkerSuffix.size());
}

ProgressMarker ProgressMarker::create(const fs::path& movie) {
  const fs::path marker = markerOf(movie);
  const fs::path privateName = privateNameOf(marker, ::getpid());
  files::UniqueFd fd = asMediaError([&] { return createPrivately(privateName); });
  // rename replaces the name `marker`, also a link planted there, never its target.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::rename(privateName.c_str(), marker.c_str()) != 0) {
    // Saved first, because unlink() may change errno.
    const int error = errno;
    ::unlink(privateName.c_str());
    throw MediaError("cannot mark " + movie.string() + " as being written: " + files::errnoText(error));
  }
  return ProgressMarker(marker, std::move(fd));
}

std::optional<ProgressMarker> ProgressMarker::claimAbandoned(const fs::path& marker) {
  // O_NOFOLLOW makes a link fail to open, and O_CLOEXEC keeps programs started later from holding
  // the lock on.
  files::UniqueFd fd(::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // The attempt does not wait: a held lock means that the writer lives.
  if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  // A writer that finished in the meantime has deleted the file we locked.
  if (!sameFile(fd.get(), marker)) return std::nullopt;
  return ProgressMarker(marker, std::move(fd));
}

void ProgressMarker::remove() {
  // A second call finds no lock and leaves alone a marker that another writer may have made since.
  if (!lock_) return;
  ::unlink(path_.c_str());
  // Unlocking before the unlink would let another process claim a finished movie as interrupted.
  lock_.reset();
}

}  // namespace tempello::media
