/*
 * Sends one request and turns Qt's asynchronous reply into a plain value by running events until
 * it has finished.
 */
#include "tests/support/HttpExchange.h"

#include "tests/support/EventLoop.h"

#include <QNetworkReply>

#include <memory>

namespace tempello::testing {

HttpReply exchange(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& verb,
                   const QByteArray& body) {
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Shorter than the default 30 seconds of runEventsUntil, so a stalled transfer normally ends
  // with Qt's own error.
  request.setTransferTimeout(20000);
  // Qt asks for deleteLater() here, since events for the reply may still be pending.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      network.sendCustomRequest(request, verb, body), [](QNetworkReply* r) { r->deleteLater(); });
  HttpReply answer;
  if (!runEventsUntil([&] { return reply->isFinished(); })) {
    reply->abort();
    answer.error = "no answer from " + request.url().toString().toStdString();
    return answer;
  }
  // Without an HTTP answer the attribute is unset and converts to 0.
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.body = reply->readAll();
  // The raw header: Qt's parsed one drops relative addresses.
  if (reply->hasRawHeader("Location")) {
    answer.location = request.url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
  }
  if (answer.status == 0) answer.error = reply->errorString().toStdString();
  return answer;
}

}  // namespace tempello::testing
