#include "cli/LibraryListing.h"

#include "platform/base/PrintableText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <iostream>

namespace tempello::cli {

namespace {

std::string durationText(double seconds) {
  const int whole = static_cast<int>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

// The local time, as the movies' file names are, with its offset from UTC.
QDateTime localTime(const QDateTime& moment) {
  const QDateTime local = moment.toLocalTime();
  return local.toOffsetFromUtc(local.offsetFromUtc());
}

// A file name in JSON: exact when it is UTF-8, else with the listing's escapes.
QJsonValue jsonFile(const LibraryVideo& video) {
  if (!video.file) return QJsonValue::Null;
  const std::string& bytes = video.file->native();
  const QString text = QString::fromStdString(bytes);
  return text.toStdString() == bytes ? text : QString::fromStdString(printableName(bytes));
}

}  // namespace

std::string fileText(const LibraryVideo& video) {
  return video.file ? printableName(video.file->native()) : "(file missing)";
}

void printListing(const std::vector<const LibraryVideo*>& videos) {
  std::size_t idWidth = 0;
  for (const LibraryVideo* video : videos) idWidth = std::max(idWidth, video->id.size());
  for (const LibraryVideo* video : videos) {
    std::cout << video->id << std::string(idWidth - video->id.size(), ' ') << "  "
              << localTime(video->asset.creationDate).toString("yyyy-MM-dd HH:mm:ss").toStdString() << "  "
              << durationText(video->asset.duration) << "  " << (video->asset.isFavorite ? "favourite" : "-        ")
              << "  " << fileText(*video) << "\n";
  }
  std::cout << std::flush;
}

void printListingJson(const std::vector<const LibraryVideo*>& videos) {
  QJsonArray rows;
  for (const LibraryVideo* video : videos) {
    rows.append(QJsonObject{{"id", QString::fromStdString(video->id)},
                            {"created", localTime(video->asset.creationDate).toString(Qt::ISODate)},
                            {"duration", video->asset.duration},
                            {"favourite", video->asset.isFavorite},
                            {"file", jsonFile(*video)}});
  }
  std::cout << QJsonDocument(rows).toJson(QJsonDocument::Indented).toStdString() << std::flush;
}

}  // namespace tempello::cli
