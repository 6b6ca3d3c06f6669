/*
 * Turns the steps of a sign-in into HTTP calls and their replies into values. Each call builds a
 * request with requestTo and leaves the reply to whenAnswered, which gives it a JSON object or a
 * Failure to pass on or convert to its own result. No state is kept between calls: the endpoints
 * that discover finds come back as an argument of exchangeCode, fetchKeys and fetchUserInfo, while
 * writeRecord needs only the settings. The calls return at once and answer when the reply's
 * finished signal comes.
 */
#include "platform/account/AccountServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace tempello::account {

namespace {

// Used as a transfer timeout, so it limits the time without progress: a slow reply that keeps
// delivering may take longer in total.
constexpr int kTimeoutMilliseconds = 30000;

// Calls `done` with the reply's JSON object once it has finished, or with why
// not; `what` names the request in the reason.
void whenAnswered(QNetworkReply* reply, std::string what,
                  std::function<void(std::variant<QJsonObject, Failure>)> done) {
  reply->setParent(nullptr);
  QObject::connect(reply, &QNetworkReply::finished, [reply, what = std::move(what), done = std::move(done)] {
    // The handler runs inside the reply's own signal, so the reply may only be deleted once
    // control is back in the event loop. Its body can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, as with a refused connection or a timeout. Qt also
    // reports an error for a 404 or a 401, but those have a status and go on, so that the error
    // code in their body can be read.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
      return done(Failure{what + " failed: " + reply->errorString().toStdString()});
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(reply->readAll(), &error);
    if (status < 200 || status > 299) {
      // OAuth's error codes ("invalid_grant") and CouchDB's ("unauthorized")
      // say what went wrong without saying anything of the user.
      const QString code = json.object().value("error").toString();
      // With status 400 and the body {"error":"invalid_grant"} the reason reads "The code exchange
      // was refused (HTTP 400, invalid_grant)". A body that is not JSON leaves the code out, and
      // the cut at 40 characters keeps a server from filling the message.
      return done(Failure{what + " was refused (HTTP " + std::to_string(status) +
                          (code.isEmpty() ? "" : ", " + code.left(40).toStdString()) + ")"});
    }
    // Judged after the status, so that a refusal with an HTML page is reported as a refusal and
    // not as bad JSON. An array is valid JSON but is turned down too, since the callers look up
    // members by name.
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
      return done(Failure{what + " gave no JSON object"});
    }
    done(json.object());
  });
}

// `base` with `segment` added to its path.
QUrl below(QUrl base, const QString& segment) {
  // One slash at the end of the path is dropped first, so "/realm" and "/realm/" both give
  // "/realm/users" for the segment "users".
  base.setPath(base.path().chopped(base.path().endsWith('/') ? 1 : 0) + "/" + segment);
  return base;
}

QNetworkRequest requestTo(const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(kTimeoutMilliseconds);
  // Redirects are followed, except from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return request;
}

}  // namespace

// The network manager is only borrowed and must outlive this server. AccountClient declares it
// before the server for that reason: members are destroyed in reverse order.
AccountServer::AccountServer(AccountSettings settings, QNetworkAccessManager& network)
    : settings_(std::move(settings)), network_(network) {}

void AccountServer::discover(std::function<void(std::variant<ProviderEndpoints, Failure>)> done) {
  whenAnswered(network_.get(requestTo(below(settings_.issuer, ".well-known/openid-configuration"))), "The provider's discovery", [this, done](auto answer) {
    if (auto* failure = std::get_if<Failure>(&answer)) return done(*failure);
    done(endpointsFrom(std::get<QJsonObject>(answer), settings_.issuer));
  });
}

// Compared as whole addresses, so an issuer ending in "/realm" does not match a document that says
// "/realm/".
std::variant<ProviderEndpoints, Failure> endpointsFrom(const QJsonObject& document, const QUrl& issuer) {
  // The document must speak for the issuer it was fetched from.
  if (QUrl(document.value("issuer").toString()) != issuer) return Failure{"The provider's discovery names another issuer"};
  ProviderEndpoints endpoints{QUrl(document.value("authorization_endpoint").toString()),
                              QUrl(document.value("token_endpoint").toString()),
                              QUrl(document.value("jwks_uri").toString()),
                              QUrl(document.value("userinfo_endpoint").toString())};
  // A missing member becomes an empty QUrl, which is not valid. The userinfo address is left out
  // of this test because a provider may do without one; BrowserSignIn then skips that request.
  if (!endpoints.authorization.isValid() || !endpoints.token.isValid() || !endpoints.keys.isValid()) {
    return Failure{"The provider's discovery lacks an endpoint"};
  }
  for (const QUrl& endpoint : {endpoints.authorization, endpoints.token, endpoints.keys, endpoints.userInfo}) {
    // Only the userinfo address can still be empty here, as the other three have passed the test
    // for validity.
    if (endpoint.isEmpty() || isSafeWebAddress(endpoint)) continue;
    return Failure{"The provider's discovery names an address that is not https:// (" +
                   endpoint.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toStdString() + ")"};
  }
  return endpoints;
}

void AccountServer::exchangeCode(const ProviderEndpoints& provider, const std::string& code, const QUrl& redirectUri,
                                 const std::string& codeVerifier,
                                 std::function<void(std::variant<Tokens, Failure>)> done) {
  // The redirect address must be the one the authorization request named, or the provider refuses
  // the code. No client secret is sent; the verifier proves that the exchange comes from whoever
  // made the request.
  const std::pair<const char*, QString> fields[] = {
      {"grant_type", "authorization_code"},
      {"code", QString::fromStdString(code)},
      {"redirect_uri", redirectUri.toString()},
      {"client_id", QString::fromStdString(settings_.clientId)},
      {"code_verifier", QString::fromStdString(codeVerifier)},
  };
  QByteArray form;  // application/x-www-form-urlencoded
  for (const auto& [name, value] : fields) {
    // Encoding keeps a value from breaking the form: the code "a+b&c" is sent as "code=a%2Bb%26c",
    // where a bare "&" would start a new field and a bare "+" would be read as a space.
    form += (form.isEmpty() ? "" : "&") + QByteArray(name) + "=" + QUrl::toPercentEncoding(value);
  }
  QNetworkRequest request = requestTo(provider.token);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  whenAnswered(network_.post(request, form), "The code exchange",
               [done](auto answer) {
                 if (auto* failure = std::get_if<Failure>(&answer)) return done(*failure);
                 const QJsonObject& answered = std::get<QJsonObject>(answer);
                 Tokens tokens{answered.value("id_token").toString().toStdString(),
                               answered.value("access_token").toString().toStdString()};
                 // Absent members read as empty strings. An access token may be absent, since it
                 // only serves to complete the profile, but without an ID token there is nothing
                 // to verify.
                 if (tokens.idToken.empty()) return done(Failure{"The code exchange gave no ID token"});
                 done(std::move(tokens));
               });
}

void AccountServer::fetchKeys(const ProviderEndpoints& provider,
                              std::function<void(std::variant<std::string, Failure>)> done) {
  whenAnswered(network_.get(requestTo(provider.keys)), "The provider's keys", [done](auto answer) {
    if (auto* failure = std::get_if<Failure>(&answer)) return done(*failure);
    // Put back into text because verifyIdToken takes the key set as a string. Whether it holds
    // usable keys shows only there.
    done(QJsonDocument(std::get<QJsonObject>(answer)).toJson(QJsonDocument::Compact).toStdString());
  });
}

void AccountServer::fetchUserInfo(const ProviderEndpoints& provider, const std::string& accessToken,
                                  std::function<void(std::variant<SignedInUser, Failure>)> done) {
  QNetworkRequest request = requestTo(provider.userInfo);
  request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(accessToken));
  whenAnswered(network_.get(request), "The provider's user information", [done](auto answer) {
    if (auto* failure = std::get_if<Failure>(&answer)) return done(*failure);
    // Claims the provider leaves out become empty strings, the user id included, so the caller's
    // comparison of ids also catches an answer without one.
    done(SignedInUser::fromClaims(std::get<QJsonObject>(answer)));
  });
}

void AccountServer::writeRecord(const std::string& collection, const SignedInUser& user,
                                std::function<void(std::optional<Failure>)> done) {
  QNetworkRequest request = requestTo(below(settings_.database, QString::fromStdString(collection)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  if (!settings_.databaseUser.empty()) {
    // Basic authentication splits the pair at its first colon, so the user name cannot contain
    // one. A password without a user name is not sent at all.
    const QByteArray credentials = QByteArray::fromStdString(settings_.databaseUser + ":" + settings_.databasePassword);
    request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
  }
  // Names or an e-mail that the provider never gave are written as empty strings, so a record has
  // all four members.
  const QJsonObject record{{"userId", QString::fromStdString(user.userId)},
                           {"firstName", QString::fromStdString(user.givenName)},
                           {"lastName", QString::fromStdString(user.familyName)},
                           {"email", QString::fromStdString(user.email)}};
  whenAnswered(network_.post(request, QJsonDocument(record).toJson(QJsonDocument::Compact)),
               "Writing the \"" + collection + "\" record", [done](auto answer) {
                 if (auto* failure = std::get_if<Failure>(&answer)) return done(*failure);
                 done(std::nullopt);
               });
}

}  // namespace tempello::account
