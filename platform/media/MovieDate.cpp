/*
 * Finds a movie's date by trying sources in turn: the container's creation_time tag, the video
 * track's tag, the file name, and for captureDateOf() the modification time. A helper returns none
 * when its source is absent or malformed, which lets the next one try. Tag and modification dates
 * come out in UTC, a date from the name in local time.
 */
#include "platform/media/MovieDate.h"

#include "platform/media/FfmpegHandles.h"

#include <QRegularExpression>
#include <sys/stat.h>

namespace tempello::media {

namespace fs = std::filesystem;

namespace {

std::optional<QDateTime> creationTimeTag(const AVDictionary* metadata) {
  const AVDictionaryEntry* tag = av_dict_get(metadata, "creation_time", nullptr, 0);
  if (!tag) return std::nullopt;
  const QDateTime date = QDateTime::fromString(QString::fromUtf8(tag->value), Qt::ISODateWithMs);
  if (!date.isValid()) return std::nullopt;
  return date.toUTC();
}

std::optional<QDateTime> creationTimeOf(const fs::path& movie) {
  const InputFormat input = openInput(movie.string());
  // A file libav cannot open does not end the search: recordedDateOf() still looks at its name.
  if (!input) return std::nullopt;
  if (auto date = creationTimeTag(input->metadata)) return date;
  const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return std::nullopt;
  return creationTimeTag(input->streams[video]->metadata);
}

std::optional<QDateTime> dateInName(const fs::path& movie) {
  static const QRegularExpression pattern(
      QStringLiteral(R"(^HV_(\d\d)_(\d\d)_(\d{4})_(\d\d)_(\d\d)_(\d\d)(-\d+)?\.MOV$)"));
  const QRegularExpressionMatch match = pattern.match(QString::fromStdString(movie.filename().string()));
  if (!match.hasMatch()) return std::nullopt;
  const auto number = [&](int field) { return match.captured(field).toInt(); };
  // The name puts the day first: HV_05_11_2023_21_04_09.MOV gives 5 November 2023, 21:04:09. The
  // pattern checks only for digits, so a month 13 is caught by the validity test below.
  const QDate day(number(3), number(2), number(1));
  const QTime time(number(4), number(5), number(6));
  if (!day.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(day, time, Qt::LocalTime);
}

}  // namespace

std::optional<QDateTime> recordedDateOf(const fs::path& movie) {
  if (auto date = creationTimeOf(movie)) return date;
  return dateInName(movie);
}

QDateTime captureDateOf(const fs::path& movie) {
  if (auto date = recordedDateOf(movie)) return *date;
  struct stat status {};
  if (::stat(movie.c_str(), &status) != 0) return {};
  // Joins seconds and nanoseconds into milliseconds: 12 s and 345,678,901 ns give 12,345.
  const qint64 milliseconds = static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
  return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

}  // namespace tempello::media
