#include "platform/account/LoopbackRedirect.h"

#include <QTcpSocket>
#include <QUrlQuery>

namespace tempello::account {

namespace {

// A request line is short; anything longer is not a redirect.
constexpr qint64 kMaxRequestLine = 8192;

// The answered socket leaves the listener: it finishes sending the page even
// when the listener is closed and gone at once, and then deletes itself.
void reply(QTcpSocket* socket, const char* status, const QByteArray& text) {
  socket->setParent(nullptr);
  QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  const QByteArray body = "<!doctype html><meta charset=utf-8><title>Tempello</title><p>" + text + "</p>";
  socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  socket->disconnectFromHost();
  if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

}  // namespace

LoopbackRedirect::LoopbackRedirect(std::string state, std::function<void(Answer)> done,
                                   std::chrono::milliseconds waitLimit)
    : state_(std::move(state)), done_(std::move(done)) {
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
  });
  if (server_.listen(QHostAddress::LocalHost, 0)) port_ = server_.serverPort();
  waitLimit_.setSingleShot(true);
  connect(&waitLimit_, &QTimer::timeout, this, [this] {
    server_.close();
    if (done_) std::exchange(done_, nullptr)(TimedOut{});
  });
  if (isListening()) waitLimit_.start(waitLimit);
}

LoopbackRedirect::~LoopbackRedirect() = default;

QUrl LoopbackRedirect::redirectUri() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(port_));
}

void LoopbackRedirect::answer(QTcpSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxRequestLine) reply(socket, "400 Bad Request", "Not a sign-in answer.");
    return;
  }
  const QList<QByteArray> requestLine = socket->readLine(kMaxRequestLine).trimmed().split(' ');
  const QUrl target = requestLine.size() == 3 && requestLine[0] == "GET" ? QUrl(QString::fromLatin1(requestLine[1])) : QUrl();
  const QUrlQuery query(target);
  if (!done_ || target.path() != QLatin1String("/callback") ||
      query.queryItemValue("state", QUrl::FullyDecoded).toStdString() != state_) {
    reply(socket, "400 Bad Request", "This is not the answer to Tempello's sign-in.");
    return;
  }
  Answer result = Refused{"no code"};
  if (query.hasQueryItem("code")) {
    result = Code{query.queryItemValue("code", QUrl::FullyDecoded).toStdString()};
    reply(socket, "200 OK", "Back to Tempello: it finishes the sign-in and says how it went. You can close this page.");
  } else {
    result = Refused{query.queryItemValue("error", QUrl::FullyDecoded).toStdString()};
    reply(socket, "200 OK", "The sign-in did not complete. You can close this page.");
  }
  server_.close();
  waitLimit_.stop();
  std::exchange(done_, nullptr)(std::move(result));
}

}  // namespace tempello::account
