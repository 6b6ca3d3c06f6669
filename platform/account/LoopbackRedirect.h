#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace tempello::account {

// Where the browser brings the user back after signing in: a listener on the
// loopback address only, on a port the system picks. It takes exactly one
// redirect whose state is the request's and closes; any other request (a
// stray page, a wrong or missing state) gets an error page and is not taken.
// It waits `waitLimit` at most: a sign-in left in the browser ends then, and
// the port closes. The browser's page after a code names no outcome (the code
// is not redeemed yet): Tempello says how the sign-in went. Main thread (Qt's
// event loop).
class LoopbackRedirect : public QObject {
  Q_OBJECT

 public:
  struct Code {
    std::string code;
  };
  struct Refused {
    std::string reason;  // the provider's error code ("access_denied" when the user cancelled)
  };
  struct TimedOut {};
  using Answer = std::variant<Code, Refused, TimedOut>;

  static constexpr std::chrono::minutes kWaitLimit{5};

  // Listens for the redirect of the request with `state`; `done` hears the
  // answer once. isListening() is false when no port could be had.
  LoopbackRedirect(std::string state, std::function<void(Answer)> done,
                   std::chrono::milliseconds waitLimit = kWaitLimit);
  ~LoopbackRedirect() override;

  bool isListening() const { return server_.isListening(); }
  // http://127.0.0.1:PORT/callback, also once the redirect has come.
  QUrl redirectUri() const;

 private:
  void answer(QTcpSocket* socket);

  const std::string state_;
  std::function<void(Answer)> done_;
  QTcpServer server_;
  QTimer waitLimit_;
  quint16 port_ = 0;
};

}  // namespace tempello::account
