#include "app/shell/ActivationRequest.h"

#include <QList>
#include <QUrl>

#include <cstdlib>

namespace tempello::shell {

namespace {

constexpr char kStartupIdKey[] = "desktop-startup-id";
constexpr char kTokenKey[] = "activation-token";
constexpr char kActivateWord[] = "activate";

QString environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? QString() : QString::fromLocal8Bit(value);
}

}  // namespace

ActivationRequest ActivationRequest::fromEnvironment() {
  return {environment("DESKTOP_STARTUP_ID"), environment("XDG_ACTIVATION_TOKEN")};
}

QVariantMap ActivationRequest::platformData() const {
  QVariantMap data;
  if (!startupId.isEmpty()) data.insert(QString::fromLatin1(kStartupIdKey), startupId);
  if (!activationToken.isEmpty()) data.insert(QString::fromLatin1(kTokenKey), activationToken);
  return data;
}

ActivationRequest ActivationRequest::fromPlatformData(const QVariantMap& data) {
  return {data.value(QString::fromLatin1(kStartupIdKey)).toString(), data.value(QString::fromLatin1(kTokenKey)).toString()};
}

QByteArray ActivationRequest::socketLine() const {
  QByteArray line = kActivateWord;
  const auto add = [&line](const char* key, const QString& value) {
    if (!value.isEmpty()) line += ' ' + QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
  };
  add(kStartupIdKey, startupId);
  add(kTokenKey, activationToken);
  return line + '\n';
}

std::optional<ActivationRequest> ActivationRequest::fromSocketLine(const QByteArray& line) {
  if (!line.endsWith('\n')) return std::nullopt;
  const QList<QByteArray> words = line.chopped(1).split(' ');
  if (words.first() != kActivateWord) return std::nullopt;
  ActivationRequest request;
  for (const QByteArray& word : words.mid(1)) {
    const qsizetype equals = word.indexOf('=');
    if (equals <= 0) continue;
    const QString value = QUrl::fromPercentEncoding(word.mid(equals + 1));
    if (word.left(equals) == kStartupIdKey) request.startupId = value;
    if (word.left(equals) == kTokenKey) request.activationToken = value;
  }
  return request;
}

}  // namespace tempello::shell
