#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <string>

namespace tempello::testing {

// One HTTP request and its whole answer, waited for on the main event loop.
// Redirects are not followed: a 3xx comes back with its `location`. A request
// that gets no HTTP answer has status 0 and says why in `error`.
struct HttpReply {
  int status = 0;
  QByteArray body;
  QUrl location;  // a redirect's target, resolved against the request's address
  std::string error;
};

HttpReply exchange(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& verb,
                   const QByteArray& body = {});

}  // namespace tempello::testing
