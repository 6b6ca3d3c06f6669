#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace tempello::account {

// Where the browser brings the user back after signing in: a listener on the
// loopback address only, on a port the system picks. It takes exactly one
// redirect whose state is the request's and closes; any other request (a
// stray page, a wrong or missing state) gets an error page and is not taken.
// Main thread (Qt's event loop).
class LoopbackRedirect : public QObject {
  Q_OBJECT

 public:
  struct Code {
    std::string code;
  };
  struct Refused {
    std::string reason;  // the provider's error code ("access_denied" when the user cancelled)
  };
  using Answer = std::variant<Code, Refused>;

  // Listens for the redirect of the request with `state`; `done` hears the
  // answer once. isListening() is false when no port could be had.
  LoopbackRedirect(std::string state, std::function<void(Answer)> done);
  ~LoopbackRedirect() override;

  bool isListening() const { return server_.isListening(); }
  // http://127.0.0.1:PORT/callback, also once the redirect has come.
  QUrl redirectUri() const;

 private:
  void answer(QTcpSocket* socket);

  const std::string state_;
  std::function<void(Answer)> done_;
  QTcpServer server_;
  quint16 port_ = 0;
};

}  // namespace tempello::account
