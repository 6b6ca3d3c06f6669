#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace tempello::photos {

// What went wrong, in words for the console and for completion handlers.
struct Failure {
  QString message;
  // SQLite found the index file damaged or not a database at all.
  bool indexDamaged = false;
};

// A value, or the failure that kept it from being made. Outcome<> carries no value.
template <typename T = std::monostate>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  Outcome(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const QString& error() const { return failure_.message; }
  const Failure& failure() const { return failure_; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

inline Outcome<> success() { return std::monostate{}; }

}  // namespace tempello::photos
