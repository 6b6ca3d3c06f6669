/*
 * Adapts libav* to this folder's conventions: log messages go to logLine(), error codes become
 * text, and an opened input becomes an owning handle, with the log routing installed before the
 * open so that its messages are caught too.
 */
#include "platform/media/FfmpegHandles.h"

#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace tempello::media {

namespace {

void forwardToLogLine(void* object, int level, const char* format, va_list arguments) {
  // libav* calls a custom callback whatever the level is, and av_log_set_level() binds only the
  // default callback, so this test does the filtering. Larger levels are less severe.
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  int printPrefix = 1;
  av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) logLine("libav: " + text);
}

}  // namespace

void routeLibavLogging() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(forwardToLogLine);
  });
}

std::string avErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

InputFormat openInput(const std::string& file, std::string* error) {
  routeLibavLogging();
  AVFormatContext* raw = nullptr;
  int result = avformat_open_input(&raw, file.c_str(), nullptr, nullptr);
  if (result < 0) {
    if (error) *error = "cannot open " + file + ": " + avErrorText(result);
    return nullptr;
  }
  // The handle closes the context on the returns below. avformat_open_input() frees its own
  // context on failure, so the return above has nothing to close.
  InputFormat input(raw);
  result = avformat_find_stream_info(input.get(), nullptr);
  if (result < 0) {
    if (error) *error = "cannot read the streams of " + file + ": " + avErrorText(result);
    return nullptr;
  }
  return input;
}

}  // namespace tempello::media
