/*
 * Wraps SQLite's C calls so that destructors release the handles and errors come back as Outcome
 * values. Database::open() yields a connection in write-ahead mode, and prepare() makes a
 * Statement from it, whose values are bound before step() or run() and whose columns are read
 * between steps. Bind calls can be chained because their first error is kept and reported by the
 * next step.
 */
#include "platform/photos/Database.h"

#include <sqlite3.h>

#include <utility>

namespace tempello::photos {

namespace {

bool meansDamaged(int code) {
  // The low byte is the primary code: SQLITE_CORRUPT_VTAB, 267, gives 267 & 255 = 11, which is
  // SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Failure failureOf(sqlite3* db) {
  return Failure{QString::fromUtf8(sqlite3_errmsg(db)), meansDamaged(sqlite3_extended_errcode(db))};
}

}  // namespace

Statement::~Statement() { sqlite3_finalize(statement_); }

// The source is left with null, which sqlite3_finalize() ignores, so the statement is finalized
// once.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)), bindFailure_(other.bindFailure_) {}

void Statement::noteBindResult(int result) {
  if (result != SQLITE_OK && bindFailure_ == SQLITE_OK) bindFailure_ = result;
}

Statement& Statement::bind(int parameter, const QString& value) {
  // These bytes end with the call, so SQLITE_TRANSIENT makes SQLite take its own copy.
  const QByteArray utf8 = value.toUtf8();
  noteBindResult(sqlite3_bind_text(statement_, parameter, utf8.constData(), static_cast<int>(utf8.size()),
                                   SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::bind(int parameter, std::int64_t value) {
  noteBindResult(sqlite3_bind_int64(statement_, parameter, value));
  return *this;
}

Statement& Statement::bind(int parameter, double value) {
  noteBindResult(sqlite3_bind_double(statement_, parameter, value));
  return *this;
}

Statement& Statement::bindBytes(int parameter, std::string_view bytes) {
  noteBindResult(sqlite3_bind_blob64(statement_, parameter, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
  return *this;
}

Outcome<bool> Statement::step() {
  // A statement with a value that failed to bind is not run. The saved code gives the text, since
  // later calls may have replaced the connection's message.
  if (bindFailure_ != SQLITE_OK) return Failure{QString::fromUtf8(sqlite3_errstr(bindFailure_))};
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: return failureOf(db_);
  }
}

Outcome<> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row.ok()) return row.failure();
    if (!row.value()) return success();
  }
}

QString Statement::text(int column) const {
  // Fetched before the length: this call may convert the value, and sqlite3_column_bytes() then
  // counts the UTF-8 bytes.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

std::string Statement::bytes(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  // SQLite gives a null pointer for NULL and for a BLOB of no bytes; both become an empty string.
  return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

Outcome<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file,
                                                  std::chrono::milliseconds busyTimeout) {
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  std::unique_ptr<Database> database(new Database(db));  // closes the handle on every path out
  if (opened != SQLITE_OK) return failureOf(db);
  sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
  sqlite3_extended_result_codes(db, 1);
  auto journal = database->prepare("PRAGMA journal_mode=WAL");
  if (!journal.ok()) return journal.failure();
  auto mode = journal.value().step();
  if (!mode.ok()) return mode.failure();
  if (journal.value().text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
    return Failure{QStringLiteral("the index does not support write-ahead logging")};
  return database;
}

Database::~Database() { sqlite3_close_v2(db_); }

Outcome<Statement> Database::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return failureOf(db_);
  return Statement(db_, statement);
}

Outcome<> Database::execute(const char* sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (result == SQLITE_OK) return success();
  // SQLite allocated the message, so it is copied into the failure before being freed.
  Failure failure{QString::fromUtf8(message ? message : sqlite3_errstr(result)), meansDamaged(result)};
  sqlite3_free(message);
  return failure;
}

}  // namespace tempello::photos
