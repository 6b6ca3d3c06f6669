/*
 * Reads and writes the access answer as one decimal number in a file, with no copy held in memory.
 * A request returns a stored answer at once; otherwise it runs the prompt, saves yes or no and
 * returns it.
 */
#include "platform/photos/Authorization.h"

#include "platform/base/Log.h"

#include <QFile>
#include <QSaveFile>

namespace tempello::photos {

Authorization::Authorization(std::filesystem::path file) : file_(std::move(file)) {}

AuthorizationStatus Authorization::status() const {
  QFile in(QString::fromStdString(file_.string()));
  if (!in.open(QIODevice::ReadOnly)) return AuthorizationStatus::notDetermined;
  bool isNumber = false;
  const int value = in.readAll().trimmed().toInt(&isNumber);
  // The two enumerators are the ends of the accepted range: a value added after limited would read
  // as not determined.
  if (!isNumber || value < static_cast<int>(AuthorizationStatus::notDetermined) ||
      value > static_cast<int>(AuthorizationStatus::limited))
    return AuthorizationStatus::notDetermined;
  return static_cast<AuthorizationStatus>(value);
}

bool Authorization::allowsChanges() const {
  const AuthorizationStatus current = status();
  return current == AuthorizationStatus::authorized || current == AuthorizationStatus::limited;
}

void Authorization::setPrompt(std::function<bool()> prompt) {
  std::lock_guard lock(promptMutex_);
  prompt_ = std::move(prompt);
}

AuthorizationStatus Authorization::request() {
  std::lock_guard serialized(requestMutex_);
  // Checked under the lock, so a caller that waited here finds the answer the first one saved.
  if (const AuthorizationStatus current = status(); current != AuthorizationStatus::notDetermined) return current;
  std::function<bool()> prompt;
  {
    // Copied so that promptMutex_ is free while the prompt runs and setPrompt() need not wait for
    // the user.
    std::lock_guard lock(promptMutex_);
    prompt = prompt_;
  }
  if (!prompt) return AuthorizationStatus::notDetermined;
  const AuthorizationStatus answer = prompt() ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
  persist(answer);
  return answer;
}

void Authorization::persist(AuthorizationStatus status) const {
  QSaveFile out(QString::fromStdString(file_.string()));
  const QByteArray text = QByteArray::number(static_cast<int>(status)) + '\n';
  // Readers see the old file until commit() renames the new one into place; after a failure the
  // next request() asks again.
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
    logLine("photo library: cannot keep the access answer in " + file_.string() + ": " +
            out.errorString().toStdString());
}

}  // namespace tempello::photos
