#pragma once

#include <cctype>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

namespace tempello::capture::v4l2 {

// Error policy of the V4L2 code: nothing throws. A call that can fail returns
// a V4l2Result, holding either its value or a V4l2Error: the errno that caused
// it and a sentence a user can act on.
struct V4l2Error {
  int code = 0;  // errno
  std::string message;
};

template <class T>
class [[nodiscard]] V4l2Result {
 public:
  V4l2Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  V4l2Result(V4l2Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  // Only when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  // Only when not ok().
  const V4l2Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, V4l2Error> state_;
};

// The result of a call that has nothing to return but may fail.
using V4l2Status = V4l2Result<std::monostate>;
inline V4l2Status v4l2Success() { return std::monostate(); }

// Errors that mean the device has gone away (it was unplugged).
inline bool isDeviceGone(int code) { return code == ENODEV || code == ENXIO; }

namespace detail {
inline std::string errnoText(int code) {
  std::string text = std::generic_category().message(code);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}
}  // namespace detail

// Why the device node at `path` could not be opened.
inline V4l2Error openFailure(int code, std::string_view path) {
  const std::string camera = "The camera " + std::string(path);
  switch (code) {
    case EBUSY: return {code, camera + " is in use by another program"};
    case EACCES:
    case EPERM: return {code, camera + " cannot be opened: permission denied (add yourself to the video group)"};
    case ENOENT:
    case ENODEV:
    case ENXIO: return {code, camera + " was unplugged"};
    default: return {code, camera + " cannot be opened: " + detail::errnoText(code)};
  }
}

// Why the device at `path` could not do `what` ("start streaming").
inline V4l2Error callFailure(int code, std::string_view path, std::string_view what) {
  const std::string camera = "The camera " + std::string(path);
  if (isDeviceGone(code)) return {code, camera + " was unplugged"};
  if (code == EBUSY) return {code, camera + " is in use by another program"};
  return {code, camera + " could not " + std::string(what) + ": " + detail::errnoText(code)};
}

}  // namespace tempello::capture::v4l2
