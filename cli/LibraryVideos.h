#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tempello::cli {

// The stored videos as the `tempello library` commands show them and take
// them back. Error policy: failures are values (an error text), never
// exceptions; the commands turn them into messages and exit statuses.

// One stored video.
struct LibraryVideo {
  photos::Asset asset;
  std::optional<std::filesystem::path> file;  // the playable file; none when it is gone
  std::string id;  // the short id printed for the user to type back
};

// Every video, newest first; error empty unless the library could not be read.
struct LibraryVideos {
  std::vector<LibraryVideo> videos;
  std::string error;
};
LibraryVideos loadVideos(photos::PhotoLibrary& library);

// The short ids of these local identifiers, in the same order. An identifier
// of at most 12 letters, digits, '-', '_' or '.' is its own id. Any other is
// keyed by itself when it holds only those characters (a UUID), else by the
// hex SHA-1 of its bytes, and its id is the key's first 8 characters, more
// where another key starts the same way. An id depends only on the
// identifiers listed with it, so it stays the same as long as no look-alike
// arrives.
std::vector<std::string> shortIds(const std::vector<QString>& identifiers);

// Whether `argument` names `video` by id: its full local identifier, its short
// id, or a prefix of its key at least as long as a short id (8 characters).
enum class IdMatch { none, prefix, exact };
IdMatch matchId(const std::string& argument, const LibraryVideo& video);

// The blocking forms of the library's changes, asking for access first; an
// empty text is success.
std::string setFavourite(photos::PhotoLibrary& library, const photos::Asset& asset, bool favourite);
std::string deleteVideos(photos::PhotoLibrary& library, const std::vector<photos::Asset>& assets);

}  // namespace tempello::cli
