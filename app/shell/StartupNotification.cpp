#include "app/shell/StartupNotification.h"

namespace tempello::shell::startup {

namespace {

constexpr qsizetype kPieceSize = 20;

}  // namespace

std::optional<std::uint32_t> timestampOf(const QString& startupId) {
  const qsizetype at = startupId.lastIndexOf(QStringLiteral("_TIME"));
  if (at < 0) return std::nullopt;
  bool isNumber = false;
  const qulonglong time = startupId.mid(at + 5).toULongLong(&isNumber);
  if (!isNumber || time > 0xffffffffULL) return std::nullopt;
  return static_cast<std::uint32_t>(time);
}

QByteArray removeMessage(const QString& startupId) {
  QByteArray id = startupId.toUtf8();
  if (id.contains(' ') || id.contains('"') || id.contains('\\')) {
    id.replace('\\', "\\\\").replace('"', "\\\"");
    id = '"' + id + '"';
  }
  return "remove: ID=" + id;
}

std::vector<QByteArray> messagePieces(const QByteArray& message) {
  QByteArray whole = message + '\0';
  whole.append((kPieceSize - whole.size() % kPieceSize) % kPieceSize, '\0');
  std::vector<QByteArray> pieces;
  for (qsizetype at = 0; at < whole.size(); at += kPieceSize) pieces.push_back(whole.mid(at, kPieceSize));
  return pieces;
}

}  // namespace tempello::shell::startup
