#include "tests/support/TestServers.h"

#include "tests/support/EventLoop.h"
#include "tests/support/HttpExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

#include <chrono>

namespace tempello::testing {

namespace {

const QString kServersDir = QStringLiteral(TEMPELLO_SOURCE_DIR "/tests/servers");

// A port nobody listens on now; the server takes it a moment later.
quint16 freeLoopbackPort() {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

std::string randomPassword() {
  return QByteArray::number(QRandomGenerator::system()->generate64(), 36).toStdString();
}

QUrl loopback(quint16 port) { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)); }

}  // namespace

TestServers::TestServers(ProfileClaims profileClaims) : databasePassword_(randomPassword()) {
  providerPort_ = freeLoopbackPort();
  databasePort_ = freeLoopbackPort();
  if (providerPort_ == 0 || databasePort_ == 0) {
    error_ = "no free loopback port";
    return;
  }
  QStringList providerArguments{QString::number(providerPort_)};
  if (profileClaims == ProfileClaims::atUserInfoOnly) providerArguments << QStringLiteral("--claims-at-userinfo");
  provider_ = start("provider.mjs", providerArguments);
  if (!ok()) return;
  database_ = start("database.mjs", {QString::number(databasePort_), QString::fromStdString(databaseUser()),
                                     QString::fromStdString(databasePassword_)});
}

TestServers::~TestServers() {
  for (QProcess* process : {provider_.get(), database_.get()}) {
    if (!process || process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
}

std::unique_ptr<QProcess> TestServers::start(const QString& script, const QStringList& arguments) {
  const QString node = QStandardPaths::findExecutable("node");
  if (node.isEmpty()) {
    error_ = "node is not on PATH (scripts/setup-test-servers.sh installs it)";
    return nullptr;
  }
  auto process = std::make_unique<QProcess>();
  process->setWorkingDirectory(kServersDir);
  process->start(node, QStringList{kServersDir + "/" + script} + arguments);
  QByteArray output;
  const bool ready = runEventsUntil(
      [&] {
        output += process->readAllStandardOutput();
        return output.split('\n').contains("ready") || process->state() == QProcess::NotRunning;
      },
      std::chrono::seconds(20));
  output += process->readAllStandardOutput();
  if (ready && output.split('\n').contains("ready")) return process;
  error_ = script.toStdString() + " did not start: " +
           (ready ? "it ended" : "no \"ready\" within 20 s") + "; " +
           (process->readAllStandardError() + output).trimmed().right(2000).toStdString();
  return process;
}

QUrl TestServers::issuer() const { return loopback(providerPort_); }

QUrl TestServers::database() const { return loopback(databasePort_); }

std::vector<QJsonObject> TestServers::documents(const std::string& database) const {
  QUrl url = this->database();
  url.setPath("/" + QString::fromStdString(database) + "/_all_docs");
  url.setQuery("include_docs=true");
  QNetworkRequest request(url);
  request.setRawHeader("Authorization",
                       "Basic " + QByteArray::fromStdString(databaseUser() + ":" + databasePassword_).toBase64());
  QNetworkAccessManager network;
  const HttpReply reply = exchange(network, request, "GET");
  std::vector<QJsonObject> documents;
  if (reply.status != 200) return documents;
  for (const QJsonValue row : QJsonDocument::fromJson(reply.body).object().value("rows").toArray()) {
    const QJsonObject document = row.toObject().value("doc").toObject();
    if (!document.value("_id").toString().startsWith("_design/")) documents.push_back(document);
  }
  return documents;
}

}  // namespace tempello::testing
