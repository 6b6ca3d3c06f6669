#include "cli/LibraryVideos.h"

#include <QCryptographicHash>
#include <algorithm>
#include <future>

namespace tempello::cli {

namespace {

constexpr qsizetype kShortestId = 8;
constexpr qsizetype kLongestOwnId = 12;

bool typable(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                    u == '_' || u == '.';
    if (!ok) return false;
  }
  return true;
}

QString keyOf(const QString& identifier) {
  if (typable(identifier)) return identifier;
  return QString::fromLatin1(QCryptographicHash::hash(identifier.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::string completed(std::promise<std::string>& result) { return result.get_future().get(); }

// Asks for access first, as every change needs it (the command's prompt answers).
bool authorized(photos::PhotoLibrary& library) {
  std::promise<photos::AuthorizationStatus> status;
  library.requestAuthorization([&status](photos::AuthorizationStatus answer) { status.set_value(answer); });
  const photos::AuthorizationStatus answer = status.get_future().get();
  return answer == photos::AuthorizationStatus::authorized || answer == photos::AuthorizationStatus::limited;
}

const char* const kNoAccess = "Tempello has no access to the video library";

}  // namespace

// The identifiers' keys sorted: the key sharing the longest start with a key
// is one of its neighbours among the distinct keys.
std::vector<std::string> shortIds(const std::vector<QString>& identifiers) {
  std::vector<QString> keys;
  for (const QString& identifier : identifiers) keys.push_back(keyOf(identifier));
  std::vector<QString> distinct = keys;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  auto sharedStart = [](const QString& a, const QString& b) {
    qsizetype length = 0;
    while (length < a.size() && length < b.size() && a[length] == b[length]) ++length;
    return length;
  };
  std::vector<std::string> ids;
  for (const QString& key : keys) {
    qsizetype length = key.size() <= kLongestOwnId ? key.size() : kShortestId;
    const auto at = std::lower_bound(distinct.begin(), distinct.end(), key);
    // One more character than the start shared with the nearest look-alike, if the key has it.
    if (at != distinct.begin()) length = std::max(length, sharedStart(key, *(at - 1)) + 1);
    if (at + 1 != distinct.end()) length = std::max(length, sharedStart(key, *(at + 1)) + 1);
    ids.push_back(key.left(std::min(length, key.size())).toStdString());
  }
  return ids;
}

IdMatch matchId(const std::string& argument, const LibraryVideo& video) {
  const QString text = QString::fromStdString(argument);
  if (text == video.asset.localIdentifier || argument == video.id) return IdMatch::exact;
  const QString key = keyOf(video.asset.localIdentifier);
  if (text.size() >= std::min(kShortestId, key.size()) && key.startsWith(text)) return IdMatch::prefix;
  return IdMatch::none;
}

LibraryVideos loadVideos(photos::PhotoLibrary& library) {
  const photos::FetchResult fetched = library.fetchVideos();
  if (!fetched.ok()) return {{}, fetched.error().toStdString()};
  std::vector<QString> identifiers;
  for (const photos::Asset& asset : fetched.objects()) identifiers.push_back(asset.localIdentifier);
  const std::vector<std::string> ids = shortIds(identifiers);
  // Every request is made before any answer is awaited: waiting for each in
  // turn costs two thread switches a video.
  std::vector<std::promise<std::optional<std::filesystem::path>>> files(fetched.objects().size());
  for (std::size_t i = 0; i < files.size(); ++i)
    library.requestPlayableFile(fetched.objects()[i], [&file = files[i]](std::optional<std::filesystem::path> path) {
      file.set_value(std::move(path));
    });
  LibraryVideos result;
  for (std::size_t i = 0; i < files.size(); ++i)
    result.videos.push_back({fetched.objects()[i], files[i].get_future().get(), ids[i]});
  return result;
}

std::string setFavourite(photos::PhotoLibrary& library, const photos::Asset& asset, bool favourite) {
  if (asset.isFavorite == favourite) return {};
  if (!authorized(library)) return kNoAccess;
  std::promise<std::string> result;
  library.toggleFavorite(asset, [&result](bool success, const QString& error) {
    result.set_value(success ? std::string() : (error.isEmpty() ? "the library refused" : error.toStdString()));
  });
  return completed(result);
}

std::string deleteVideos(photos::PhotoLibrary& library, const std::vector<photos::Asset>& assets) {
  if (!authorized(library)) return kNoAccess;
  std::promise<std::string> result;
  library.deleteAssets(assets, [&result](bool success, const QString& error) {
    result.set_value(success ? std::string() : (error.isEmpty() ? "the library refused" : error.toStdString()));
  });
  return completed(result);
}

}  // namespace tempello::cli
