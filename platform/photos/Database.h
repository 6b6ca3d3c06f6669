#pragma once

#include "platform/photos/Outcome.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tempello::photos {

// One prepared SQL statement. Values go in through bind(), never into the SQL text.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQL's "?1".
  Statement& bind(int parameter, const QString& value);
  Statement& bind(int parameter, std::int64_t value);
  Statement& bind(int parameter, double value);
  // Bytes as they are (a BLOB), for file names that need not be UTF-8.
  Statement& bindBytes(int parameter, std::string_view bytes);

  // One step: true when a row is ready to read, false when the statement is done.
  Outcome<bool> step();
  // Steps to the end, for statements that answer no rows.
  Outcome<> run();

  QString text(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  // The column's bytes, whether it holds a BLOB or text.
  std::string bytes(int column) const;

 private:
  void noteBindResult(int result);

  sqlite3* db_;
  sqlite3_stmt* statement_;
  int bindFailure_ = 0;  // SQLite's code for the first value that could not be bound
};

// A connection to one SQLite file. Not safe to share between threads without a lock.
class Database {
 public:
  // Opens the file, creating it when missing, with write-ahead logging so other
  // processes can read while one writes, and waits up to `busyTimeout` for their locks.
  // A symbolic link at `file` is refused. A file that is not an SQLite
  // database fails with Failure::indexDamaged.
  static Outcome<std::unique_ptr<Database>> open(const std::filesystem::path& file,
                                                 std::chrono::milliseconds busyTimeout);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Outcome<Statement> prepare(const char* sql);
  // Runs SQL without parameters (schema, transaction control).
  Outcome<> execute(const char* sql);

 private:
  explicit Database(sqlite3* db) : db_(db) {}

  sqlite3* db_;
};

}  // namespace tempello::photos
