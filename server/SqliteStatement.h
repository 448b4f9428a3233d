#pragma once

// The server's use of SQLite's C interface: its failures as exceptions, and statements with their
// parameters bound in order. The game's storage and the development social network share it.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "server/Storage.h"

namespace server::sqlite {

// SQLite's answer as an exception: a busy or locked database is a conflict to run again; anything
// else is a failure. SQLite's messages name tables and constraints, never values.
[[noreturn]] inline void fail(sqlite3* db, int code, std::string_view what) {
  const std::string message = std::string(what) + ": " + sqlite3_errmsg(db);
  const int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw Conflict(message);
  throw std::runtime_error(message);
}

inline void execute(sqlite3* db, const char* sql) {
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  sqlite3_free(error);
  if (code != SQLITE_OK) fail(db, code, "SQLite");
}

// One use of a statement: parameters bound in order, rows stepped. A statement prepared once and
// kept by its connection is lent and reset at the end; one made from its text here is finalized.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* kept) : db_(db), statement_(kept) {}
  Statement(sqlite3* db, const char* sql) : db_(db), owned_(true) {
    const int code = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (code != SQLITE_OK) {
      sqlite3_finalize(statement_);
      fail(db, code, "SQLite");
    }
  }
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(statement_);
      return;
    }
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(std::int64_t value) {
    check(sqlite3_bind_int64(statement_, ++next_, value));
    return *this;
  }
  Statement& bind(const std::string& value) {
    check(sqlite3_bind_text(statement_, ++next_, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(const std::optional<std::string>& value) {
    if (value) return bind(*value);
    check(sqlite3_bind_null(statement_, ++next_));
    return *this;
  }
  // Whether a row came; false once the statement is done.
  bool step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    fail(db_, code, "SQLite");
  }
  void run() {
    while (step()) {
    }
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }

 private:
  void check(int code) {
    if (code != SQLITE_OK) fail(db_, code, "SQLite");
  }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  bool owned_ = false;
  int next_ = 0;
};

}  // namespace server::sqlite
