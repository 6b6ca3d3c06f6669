// signInWithBrowser: the steps a user's browser takes through the provider's
// development sign-in and consent pages, as plain HTTP with cookies.
#include "tests/support/HttpExchange.h"
#include "tests/support/TestServers.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QUrlQuery>

#include <optional>

namespace tempello::testing {

namespace {

// The provider's pages come from a template; these few patterns read them.
QString unescapeHtml(QString text) {
  // The ampersand comes last: "&amp;lt;" has to become the text "&lt;", and with the ampersand
  // first it would be decoded twice, to "<".
  return text.replace("&quot;", "\"").replace("&#39;", "'").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
}

// Gives the pattern's first capture group with its entities decoded, so a pattern passed in needs
// a group.
std::optional<QString> firstMatch(const QString& pattern, const QString& text) {
  const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
  if (!match.hasMatch()) return std::nullopt;
  return unescapeHtml(match.captured(1));
}

QString attribute(const QString& tag, const char* name) {
  // Reads double-quoted values only. An attribute that is absent and one that is empty both give
  // an empty text.
  return firstMatch(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QLatin1String(name)), tag).value_or(QString());
}

// The form of a page: its address and the fields the user fills in or that
// come with it (hidden ones).
struct Form {
  QUrl action;
  QUrlQuery fields;
  // Also sent back among the fields; kept apart so that the caller can tell which page it is on.
  QString prompt;  // "login" or "consent" on the provider's pages
};

std::optional<Form> formOf(const QString& page, const QUrl& pageUrl, const std::string& login) {
  // The lazy match ends at the first closing tag, so only the page's first form is read, and the
  // dot option lets it span lines.
  const QRegularExpressionMatch form =
      QRegularExpression("<form\\b([^>]*)>(.*?)</form>", QRegularExpression::DotMatchesEverythingOption).match(page);
  if (!form.hasMatch()) return std::nullopt;
  // The address may be relative; without an action the form goes back to the page's own address,
  // as in a browser.
  Form result{pageUrl.resolved(QUrl(attribute(form.captured(1), "action"))), {}, {}};
  QRegularExpressionMatchIterator inputs = QRegularExpression("<input\\b([^>]*)>").globalMatch(form.captured(2));
  while (inputs.hasNext()) {
    const QString tag = inputs.next().captured(1);
    const QString name = attribute(tag, "name");
    const QString type = attribute(tag, "type");
    // The login name is matched by field name, before the type is looked at. Hidden fields go back
    // unchanged, and inputs of other kinds are left out.
    if (name == "login") {
      result.fields.addQueryItem(name, QString::fromStdString(login));
    } else if (type == "password") {
      result.fields.addQueryItem(name, "any password");
    } else if (type == "hidden") {
      result.fields.addQueryItem(name, attribute(tag, "value"));
      if (name == "prompt") result.prompt = attribute(tag, "value");
    }
  }
  return result;
}

// Returns false in every case, so a caller can report and leave in one statement; `why` may be
// null.
bool fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

// At most 300 bytes on one line, to keep a failure message readable.
std::string excerpt(const QByteArray& body) { return body.left(300).simplified().toStdString(); }

// The query is left out of the comparison, because the provider adds its result to the redirect
// address as parameters.
bool sameEndpoint(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port() && a.path() == b.path();
}

}  // namespace

// True means that the redirect address was reached and answered with a 2xx status, after a
// cancelled sign-in as well as a completed one.
bool signInWithBrowser(const QUrl& authorizationUrl, const std::string& login, bool cancel, std::string* why) {
  // The address is percent-encoded inside the query and must be decoded before its host can be
  // read.
  const QUrl redirectUri(QUrlQuery(authorizationUrl).queryItemValue("redirect_uri", QUrl::FullyDecoded));
  if (redirectUri.host() != "127.0.0.1") {
    return fail(why, "the request's redirect_uri is not on 127.0.0.1: " + redirectUri.toString().toStdString());
  }
  QNetworkAccessManager browser;
  // The jar lasts for this call: it carries the session from page to page, and the next sign-in
  // starts without it.
  browser.setCookieJar(new QNetworkCookieJar(&browser));

  QUrl url = authorizationUrl;
  QByteArray verb = "GET";
  QByteArray body;
  // A sign-in takes a handful of steps; more means the pages go round in a loop.
  for (int step = 0; step < 20; ++step) {
    // Tested before each request, so the final visit gets its own check of the answer.
    if (sameEndpoint(url, redirectUri)) {
      const HttpReply reply = exchange(browser, QNetworkRequest(url), "GET");
      if (reply.status / 100 == 2) return true;
      return fail(why, "the redirect address answered HTTP " + std::to_string(reply.status) + " " + reply.error +
                           ": " + excerpt(reply.body));
    }
    QNetworkRequest request(url);
    if (verb == "POST") request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const HttpReply reply = exchange(browser, request, verb, body);
    // Reset before the reply is looked at, so that a redirect after a posted form is followed with
    // a plain GET and no body.
    verb = "GET";
    body.clear();
    // A 3xx without a usable address falls through and is reported as a failure below.
    if (reply.status / 100 == 3 && reply.location.isValid()) {
      url = reply.location;
      continue;
    }
    const std::string where = url.toString(QUrl::RemoveQuery).toStdString();
    if (reply.status != 200) {
      return fail(why, where + " answered HTTP " + std::to_string(reply.status) + " " + reply.error + ": " +
                           excerpt(reply.body));
    }
    const QString page = QString::fromUtf8(reply.body);
    const std::optional<Form> form = formOf(page, url, login);
    if (!form) return fail(why, where + " shows no form: " + excerpt(reply.body));
    // Cancelling applies to the login page only. Its abort link is followed like any other
    // address, and the loop goes on until the redirect address comes up.
    if (cancel && form->prompt == "login") {
      const std::optional<QString> abort = firstMatch("<a\\b[^>]*href=\"([^\"]*/abort)\"", page);
      if (!abort) return fail(why, "the sign-in page at " + where + " has no way to cancel");
      url = url.resolved(QUrl(*abort));
      continue;
    }
    // The filled-in form becomes the next turn's request.
    url = form->action;
    verb = "POST";
    body = form->fields.toString(QUrl::FullyEncoded).toUtf8();
  }
  return fail(why, "no redirect to " + redirectUri.toString().toStdString() + " after 20 pages");
}

}  // namespace tempello::testing
