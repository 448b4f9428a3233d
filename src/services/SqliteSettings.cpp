#include "services/SqliteSettings.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/Log.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace services {
namespace detail {

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
struct DatabaseDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

// An open settings file with the statements every write uses, prepared once.
struct SqliteConnection {
  Database db;  // declared first so that it is closed after the statements are finalised
  Statement begin;
  Statement commit;
  Statement rollback;
  Statement put;
  Statement remove;
  Statement clear;
};

}  // namespace detail

namespace {

using detail::Database;
using detail::SqliteConnection;
using detail::Statement;
using Values = std::map<std::string, std::variant<int, std::string>, std::less<>>;

// Marks a database as a passo settings file, so that another program's database is recognised
// as such and not mistaken for an empty one.
constexpr int kApplicationId = 0x7061736f;

// A key holds exactly one kind: an integer or a text.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  int_value INTEGER,"
    "  text_value TEXT,"
    "  CHECK ((int_value IS NULL) <> (text_value IS NULL))"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1885434735;"  // kApplicationId
    "COMMIT;";
static_assert(kApplicationId == 1885434735);

enum class Problem {
  None,
  Damaged,      // the file is not a usable settings file: move it aside and start a fresh one
  Unavailable,  // the file cannot be used right now (no room, no permission on the folder...)
  ReadOnly,     // its settings can be read, but changes cannot be stored
};

struct Opened {
  std::unique_ptr<SqliteConnection> connection;
  Values values;
  Problem problem = Problem::None;
  std::string reason;
  // Damaged: the file is cut short of a whole page, so the pages before the cut still hold settings.
  std::size_t wholePageSize = 0;
};

Opened failure(Problem problem, std::string reason) {
  Opened out;
  out.problem = problem;
  out.reason = std::move(reason);
  return out;
}

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

fs::path folderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Why the file cannot be used right now, said of the folder it lives in when the cause is there:
// the player can free space or fix the folder's permissions, but not SQLite's error code.
std::string causeOf(sqlite3* db, int rc, const fs::path& file) {
  const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
  const std::string folder = quoted(folderOf(file));
  if ((rc & 0xff) == SQLITE_FULL || error == ENOSPC) return "no space left on the disk of the folder " + folder;
  if (error == EROFS) return "the disk of the folder " + folder + " is read-only";
  if (error == EACCES || error == EPERM) return "the folder " + folder + " or the file may not be written";
#if !defined(_WIN32)
  // SQLite often says no more than "read-only"; the folder says whose fault it is.
  if (const int primary = rc & 0xff; primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) {
    if (::access(folderOf(file).c_str(), W_OK) != 0) {
      if (errno == EROFS) return "the disk of the folder " + folder + " is read-only";
      if (errno == EACCES || errno == EPERM) return "the folder " + folder + " is read-only for this user";
    }
  }
#endif
  std::string text = sqlite3_errstr(rc);
  if (db != nullptr) {
    const char* detail = sqlite3_errmsg(db);
    if (detail != nullptr && text != detail) text += std::string(": ") + detail;
  }
  if (error != 0) text += " (" + std::string(std::strerror(error)) + ")";
  return text + ", in the folder " + folder;
}

std::string sqliteError(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db != nullptr) {
    const char* detail = sqlite3_errmsg(db);
    if (detail != nullptr && text != detail) text += std::string(": ") + detail;
  }
  return text;
}

// Only a file whose content SQLite rejects is damaged; every other error (busy, out of room,
// input/output) says nothing about the content and must not get the file moved aside.
Problem classify(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Problem::Damaged : Problem::Unavailable;
}

// Steps a statement to its end, then makes it ready for the next use.
int run(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may have no data pointer, and a null pointer would bind NULL, not "".
  const char* data = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

Statement prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  return Statement(statement);
}

// Runs a statement that gives one value, such as a pragma or a count.
std::optional<std::string> queryOne(sqlite3* db, const char* sql, int& rc) {
  Statement statement = prepare(db, sql, rc);
  if (rc != SQLITE_OK) return std::nullopt;
  rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) {
    std::string value = columnText(statement.get(), 0);
    rc = SQLITE_OK;
    return value;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  return std::nullopt;
}

int loadValues(sqlite3* db, Values& values, const char* sql = "SELECT key, int_value, text_value FROM settings") {
  int rc = SQLITE_OK;
  Statement select = prepare(db, sql, rc);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    std::string key = columnText(select.get(), 0);
    if (sqlite3_column_type(select.get(), 1) == SQLITE_INTEGER) {
      const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
      // The game never writes an integer out of range; such a row is not one of ours.
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) continue;
      values.insert_or_assign(std::move(key), static_cast<int>(value));
    } else if (sqlite3_column_type(select.get(), 2) != SQLITE_NULL) {
      values.insert_or_assign(std::move(key), columnText(select.get(), 2));
    }
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The page size a database header gives (bytes 16 and 17, big-endian; 1 stands for 65536), or 0
// when it is none SQLite writes.
std::size_t pageSizeOf(std::string_view header) {
  const std::size_t size = static_cast<std::size_t>(static_cast<unsigned char>(header[16])) << 8 |
                           static_cast<unsigned char>(header[17]);
  if (size == 1) return 65536;
  if (size < 512 || size > 32768 || (size & (size - 1)) != 0) return 0;
  return size;
}

// Looks at the first bytes before SQLite does: opened for writing, SQLite would fold a log left
// beside a file it cannot read into that file and delete the log, changing what is moved aside.
// SQLite writes its file in whole pages; one cut short reads the missing bytes as zeros, which can
// change a setting without any check noticing, so a file of another size is damaged.
std::optional<std::string> headerProblem(const fs::path& file, std::size_t& wholePageSize) {
  static constexpr std::string_view kMagic{"SQLite format 3\0", 16};
  constexpr std::uintmax_t kHeaderSize = 100;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) return std::nullopt;  // unreadable: SQLite says why
  if (size == 0) return std::nullopt;  // a new file, never written
  std::string start(kMagic.size(), '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  if (!in || start != kMagic) return "it is not a SQLite database";
  if (size < kHeaderSize) return "it is cut short inside its header";
  std::string header(kHeaderSize, '\0');
  in.seekg(0);
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  if (!in) return std::nullopt;  // SQLite says why
  const std::size_t pageSize = pageSizeOf(header);
  if (pageSize == 0) return "its header gives no page size SQLite writes";
  // A log beside it may hold every page a cut-off copy into the file was writing (a power cut in a
  // checkpoint): SQLite writes them again from the log, so the size says nothing then.
  const std::uintmax_t logSize = fs::file_size(file.string() + "-wal", ec);
  const bool logged = !ec && logSize > 0;
  if (size % pageSize != 0 && !logged) {
    wholePageSize = pageSize;
    return "it is cut short: " + std::to_string(size) + " bytes are not a whole number of its " +
           std::to_string(pageSize) + "-byte pages";
  }
  return std::nullopt;
}

// The logs SQLite keeps beside the file must be files; anything else in their place (a folder)
// keeps SQLite from writing, and would be mistaken for damage of the settings file itself.
std::optional<std::string> sideFileProblem(const fs::path& file) {
  static constexpr std::pair<const char*, const char*> kSides[] = {
      {"-wal", "write-ahead log"}, {"-shm", "shared-memory index"}, {"-journal", "rollback journal"}};
  std::error_code ec;
  for (const auto& [suffix, what] : kSides) {
    const fs::path side = file.string() + suffix;
    const fs::file_status status = fs::symlink_status(side, ec);
    if (!fs::exists(status) || fs::is_regular_file(status)) continue;
    return quoted(side) + (fs::is_directory(status) ? " is a folder" : " is not a regular file") +
           ", where the settings' " + what + " should be";
  }
  return std::nullopt;
}

// Opens the settings file at `file`, creating it and its folder when missing, checks that it is
// a healthy settings file and reads everything it holds.
Opened openAt(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status))
    return failure(Problem::Damaged, fs::is_directory(status) ? "a folder is in its place" : "it is not a regular file");
  if (auto problem = sideFileProblem(file)) return failure(Problem::Unavailable, *problem);
  if (existed) {
    std::size_t wholePageSize = 0;
    if (auto problem = headerProblem(file, wholePageSize)) {
      Opened out = failure(Problem::Damaged, *problem);
      out.wholePageSize = wholePageSize;
      return out;
    }
  } else if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) return failure(Problem::Unavailable, "its folder " + quoted(file.parent_path()) + " cannot be created: " + ec.message());
  }

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    // An existing file SQLite cannot open at all (no read permission) is as lost to us as a
    // damaged one; a missing file that cannot be created is a problem of the folder.
    const bool damaged = existed && (rc & 0xff) == SQLITE_CANTOPEN;
    return failure(damaged ? Problem::Damaged : classify(rc), damaged ? sqliteError(raw, rc) : causeOf(raw, rc, file));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  // Another process may hold the file briefly (a backup tool, the previous run closing).
  sqlite3_busy_timeout(db.get(), 2000);
  const bool readOnly = sqlite3_db_readonly(db.get(), "main") == 1;

  // Whose file this is comes first, before anything is changed in it: another program's
  // database must be left exactly as it was found.
  const auto failed = [&](int code) {
    const Problem problem = classify(code);
    return failure(problem, problem == Problem::Damaged ? sqliteError(db.get(), code) : causeOf(db.get(), code, file));
  };
  const auto applicationId = queryOne(db.get(), "PRAGMA application_id", rc);
  if (rc != SQLITE_OK) return failed(rc);
  const auto objectCount = queryOne(db.get(), "SELECT count(*) FROM sqlite_master", rc);
  if (rc != SQLITE_OK) return failed(rc);
  const bool ours = applicationId == std::to_string(kApplicationId);
  if (!ours && (applicationId != "0" || objectCount != "0"))
    return failure(Problem::Damaged, "it is a database of another program");

  if (!readOnly) {
    // WAL with synchronous=FULL: a commit appends to the log and flushes it to the disk before
    // it returns, so a committed value survives a killed process and a power cut, and a
    // half-written transaction is simply ignored when the file is next opened. fullfsync makes
    // the flush reach the disk on Apple systems, where a plain fsync does not.
    const auto mode = queryOne(db.get(), "PRAGMA journal_mode = WAL", rc);
    if (rc != SQLITE_OK) return failed(rc);
    // SQLite answers with the mode it is in when it cannot switch (no room for the log).
    if (mode != "wal") return failure(Problem::Unavailable, "the write-ahead log cannot be made, in the folder " +
                                                                quoted(folderOf(file)));
    queryOne(db.get(), "PRAGMA synchronous = FULL", rc);
    if (rc == SQLITE_OK) queryOne(db.get(), "PRAGMA fullfsync = ON", rc);
    if (rc != SQLITE_OK) return failed(rc);
  }

  if (!ours) {
    if (readOnly) return failure(Problem::Unavailable, "it is read-only");
    if ((rc = sqlite3_exec(db.get(), kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
      const Problem problem = classify(rc);
      std::string reason = problem == Problem::Damaged ? sqliteError(db.get(), rc) : causeOf(db.get(), rc, file);
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return failure(problem, "the settings table cannot be created: " + reason);
    }
  }

  // The file is small, so checking every page at start costs little and finds damage that a
  // read of the settings alone would miss (a broken list of free pages, which the next writes
  // would trip over).
  const auto check = queryOne(db.get(), "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK) return failed(rc);
  if (check != "ok") return failure(Problem::Damaged, "it is damaged: " + check.value_or("no check result"));

  Opened out;
  if ((rc = loadValues(db.get(), out.values)) != SQLITE_OK) {
    const bool damaged = classify(rc) == Problem::Damaged || (rc & 0xff) == SQLITE_ERROR;
    return failure(damaged ? Problem::Damaged : Problem::Unavailable,
                   "its settings cannot be read: " + sqliteError(db.get(), rc));
  }
  if (readOnly) {
    out.problem = Problem::ReadOnly;
    out.reason = "it is read-only";
    return out;
  }

  auto connection = std::make_unique<SqliteConnection>();
  struct {
    Statement& statement;
    const char* sql;
  } statements[] = {
      {connection->begin, "BEGIN IMMEDIATE"},
      {connection->commit, "COMMIT"},
      {connection->rollback, "ROLLBACK"},
      {connection->put, "INSERT OR REPLACE INTO settings (key, int_value, text_value) VALUES (?1, ?2, ?3)"},
      {connection->remove, "DELETE FROM settings WHERE key = ?1"},
      {connection->clear, "DELETE FROM settings"},
  };
  for (auto& [statement, sql] : statements) {
    statement = prepare(db.get(), sql, rc);
    if (rc != SQLITE_OK) return failure(Problem::Damaged, "its settings table has another shape");
  }
  connection->db = std::move(db);
  out.connection = std::move(connection);
  return out;
}

// A path as an SQLite file URI: the characters that mean something in a URI are escaped.
std::string fileUri(const fs::path& file) {
  const std::string path = fs::absolute(file).string();
  std::string out = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Reads the settings of a file that cannot be opened for writing (its folder is read-only, its
// disk full, a folder stands where its log should be), changing nothing. A file SQLite can open
// read-only is read with its log; one it cannot (no log may be made beside it) is read as it
// stands in its main file, which holds everything once the last run has closed it.
std::optional<Values> readWithoutWriting(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0) return std::nullopt;
  for (const std::string& name : {file.string(), fileUri(file) + "?immutable=1"}) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READONLY | (name.starts_with("file:") ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) continue;
    sqlite3_busy_timeout(db.get(), 2000);
    const auto applicationId = queryOne(db.get(), "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) continue;
    if (applicationId != std::to_string(kApplicationId)) return std::nullopt;
    Values values;
    if (loadValues(db.get(), values) == SQLITE_OK) return values;
  }
  return std::nullopt;
}

// What can still be read of a file cut short: its whole pages, read apart from the file in
// memory. A page the cut took away reads as zeros, which SQLite rejects as damage instead of
// reading a changed setting from it, so only settings on pages that are whole come back.
Values recoverWholePages(const fs::path& file, std::size_t pageSize) {
  Values values;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  bytes.resize(bytes.size() / pageSize * pageSize);
  if (bytes.size() < pageSize) return values;
  // A database in memory cannot be in WAL mode: its header says the classic journal instead. The
  // page count it gives becomes the pages there are, else SQLite refuses the whole file; a page
  // past them is then damage met only by the reads that lead to it.
  bytes[18] = 1;
  bytes[19] = 1;
  const auto pages = static_cast<std::uint32_t>(bytes.size() / pageSize);
  for (int i = 0; i < 4; ++i) bytes[28 + static_cast<std::size_t>(i)] = static_cast<char>(pages >> (24 - 8 * i));
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(raw);
    return values;
  }
  Database db(raw);
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (image == nullptr) return values;
  std::memcpy(image, bytes.data(), bytes.size());
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db.get(), "main", image, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    return values;
  int rc = SQLITE_OK;
  if (queryOne(db.get(), "PRAGMA application_id", rc) != std::to_string(kApplicationId)) return values;
  // Rows are kept as they are read, and a damaged page ends a reading: read in key order from
  // both ends, only the settings of the pages that lead to damage stay behind.
  loadValues(db.get(), values, "SELECT key, int_value, text_value FROM settings ORDER BY key");
  loadValues(db.get(), values, "SELECT key, int_value, text_value FROM settings ORDER BY key DESC");
  return values;
}

std::string utcStamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

// Renames a file that cannot be used next to itself, with the files SQLite keeps beside it,
// so that whatever it held can still be looked at; gives where it went.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
  const std::string base = file.string() + ".corrupt-" + utcStamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  // A log left beside the new file would be replayed into it, bringing the old pages back.
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    const fs::path side = file.string() + suffix;
    if (!fs::exists(fs::symlink_status(side, ec))) continue;
    fs::rename(side, target.string() + suffix, ec);
    if (ec) engine::log::warning("Cannot move " + quoted(side) + " aside: " + ec.message());
  }
  return target;
}

bool hasMoved(const SqliteConnection& connection) {
  int moved = 0;
  return sqlite3_file_control(connection.db.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
         moved != 0;
}

// Writes the rows of `keys` as `values` has them (a key missing from `values` is deleted) in one
// committed transaction; nothing is written when any of it fails.
bool writeRows(SqliteConnection& c, const Values& values, const std::set<std::string, std::less<>>& keys,
               bool clearFirst, std::string& error) {
  sqlite3* db = c.db.get();
  const auto failed = [&](int rc) {
    error = sqliteError(db, rc);
    if (sqlite3_get_autocommit(db) == 0) run(c.rollback.get());
    return false;
  };
  int rc = run(c.begin.get());
  if (rc != SQLITE_OK) return failed(rc);
  if (clearFirst && (rc = run(c.clear.get())) != SQLITE_OK) return failed(rc);
  for (const std::string& key : keys) {
    const auto it = values.find(key);
    sqlite3_stmt* statement = it == values.end() ? c.remove.get() : c.put.get();
    rc = bindText(statement, 1, key);
    if (rc == SQLITE_OK && it != values.end()) {
      if (const int* number = std::get_if<int>(&it->second)) {
        rc = sqlite3_bind_int64(statement, 2, *number);
      } else {
        rc = bindText(statement, 3, std::get<std::string>(it->second));
      }
    }
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(statement);
      return failed(rc);
    }
    if ((rc = run(statement)) != SQLITE_OK) return failed(rc);
  }
  if ((rc = run(c.commit.get())) != SQLITE_OK) return failed(rc);
  return true;
}

}  // namespace

fs::path SqliteSettings::defaultLocation() {
  return defaultLocation([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

fs::path SqliteSettings::defaultLocation(const EnvLookup& env) {
  const auto set = [&](const char* name) {
    auto value = env(name);
    return value && !value->empty() ? value : std::nullopt;
  };
  const fs::path fileName = "settings.db";
  if (auto dir = set("PASSO_DATA_DIR")) return fs::path(*dir) / fileName;
#if defined(_WIN32)
  if (auto appData = set("APPDATA")) return fs::path(*appData) / "passo" / fileName;
#elif defined(__APPLE__)
  if (auto home = set("HOME")) return fs::path(*home) / "Library" / "Application Support" / "passo" / fileName;
#else
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto dataHome = set("XDG_DATA_HOME"); dataHome && fs::path(*dataHome).is_absolute())
    return fs::path(*dataHome) / "passo" / fileName;
  if (auto home = set("HOME")) return fs::path(*home) / ".local" / "share" / "passo" / fileName;
#endif
  // No home folder at all: keep the settings beside the working folder rather than nowhere.
  return fs::path("passo") / fileName;
}

SqliteSettings::SqliteSettings(fs::path file) : file_(std::move(file)) { open(); }

SqliteSettings::~SqliteSettings() {
  // A last try for changes a failed write left in memory only.
  if (unsaved_.empty() && !clearUnsaved_) return;
  if (connection_) flush();
  else if (retry_) reconnect();
}

void SqliteSettings::open() {
  Opened opened = openAt(file_);
  if (opened.problem == Problem::None) {
    connection_ = std::move(opened.connection);
    values_ = std::move(opened.values);
    return;
  }
  const std::string name = "Settings file " + quoted(file_);
  std::string notice;
  switch (opened.problem) {
    case Problem::ReadOnly:
      values_ = std::move(opened.values);
      retry_ = true;
      notice = name + " is read-only: its settings were read, but changes are kept in memory until it can be "
                      "written again.";
      break;
    case Problem::Unavailable:
      // The file may be sound and only the place around it unusable for now: what it holds is read
      // all the same, so the run does not start from nothing, and the file is tried again at each change.
      retry_ = true;
      if (auto read = readWithoutWriting(file_)) {
        values_ = std::move(*read);
        notice = name + " cannot be written (" + opened.reason +
                 "): its settings were read, and changes are kept in memory until it can be written again.";
      } else {
        notice = name + " cannot be opened (" + opened.reason +
                 "); the settings start from their defaults and are kept in memory until it can be written.";
      }
      break;
    case Problem::Damaged:
    case Problem::None: {
      std::string moveError;
      const auto aside = moveAside(file_, moveError);
      if (!aside) {
        notice = name + " cannot be read (" + opened.reason + ") and cannot be moved aside (" + moveError +
                 "); it is left as it is, and the settings start from their defaults and are kept in memory "
                 "for this run only.";
        break;
      }
      Values recovered;
      if (opened.wholePageSize != 0) recovered = recoverWholePages(*aside, opened.wholePageSize);
      const std::string saved =
          opened.wholePageSize == 0 ? std::string()
          : recovered.empty()       ? " No setting could be recovered from it."
                                    : " " + std::to_string(recovered.size()) +
                                    (recovered.size() == 1 ? " setting was" : " settings were") +
                                    " recovered from its whole pages.";
      Opened fresh = openAt(file_);
      if (fresh.problem == Problem::None) {
        connection_ = std::move(fresh.connection);
        values_ = std::move(recovered);
        notice = name + " cannot be read (" + opened.reason + "); it was moved to " + quoted(*aside) +
                 (values_.empty() ? " and the settings start from their defaults in a new file."
                                  : " and the settings start in a new file from what it held.") +
                 saved;
        if (!values_.empty()) {
          for (const auto& [key, value] : values_) unsaved_.insert(key);
          flush();
        }
      } else {
        values_ = std::move(recovered);
        notice = name + " cannot be read (" + opened.reason + "); it was moved to " + quoted(*aside) +
                 ", but a new file cannot be made (" + fresh.reason +
                 "), so the settings are kept in memory for this run only." + saved;
      }
      break;
    }
  }
  recoveryNotice_ = notice;
  engine::log::warning(notice);
}

bool SqliteSettings::reconnect() {
  Opened again = openAt(file_);
  if (again.problem != Problem::None) return false;
  // The file holds what was read from it at start; this run's changes go over it.
  Values merged = clearUnsaved_ ? Values{} : std::move(again.values);
  for (const std::string& key : unsaved_) {
    const auto it = values_.find(key);
    if (it == values_.end()) merged.erase(key);
    else merged.insert_or_assign(key, it->second);
  }
  values_ = std::move(merged);
  connection_ = std::move(again.connection);
  retry_ = false;
  flush();
  if (!connection_ || writeFailure_) return false;
  recoveryNotice_.reset();
  engine::log::info("Settings file " + quoted(file_) + " can be written again; every setting is stored.");
  return true;
}

bool SqliteSettings::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int SqliteSettings::getInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const int* value = std::get_if<int>(&it->second)) return *value;
  return defaultValue;
}

std::string SqliteSettings::getString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  return std::string(defaultValue);
}

void SqliteSettings::setInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), value);
  store(key);
}

void SqliteSettings::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
  store(key);
}

void SqliteSettings::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  store(key);
}

void SqliteSettings::deleteAll() {
  values_.clear();
  if (!connection_ && !retry_) return;
  unsaved_.clear();
  clearUnsaved_ = true;
  if (connection_) flush();
  else reconnect();
}

std::vector<std::string> SqliteSettings::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

void SqliteSettings::store(std::string_view key) {
  if (!connection_ && !retry_) return;
  unsaved_.emplace(key);
  if (connection_) flush();
  else reconnect();
}

void SqliteSettings::flush() {
  if (hasMoved(*connection_)) {
    reopenAfterMove();
    if (!connection_) return;
  }
  std::string error;
  if (!writeRows(*connection_, values_, unsaved_, clearUnsaved_, error)) {
    noteWriteFailure(std::move(error));
    return;
  }
  unsaved_.clear();
  clearUnsaved_ = false;
  if (writeFailure_) {
    writeFailure_.reset();
    engine::log::info("Settings file " + quoted(file_) + " can be written again; every setting is stored.");
  }
}

void SqliteSettings::noteWriteFailure(std::string reason) {
  const bool first = !writeFailure_;
  writeFailure_ = "Settings cannot be written to " + quoted(file_) + " (" + reason +
                  "); the changes are kept in memory and stored with the next change that can be written.";
  if (first) engine::log::warning(*writeFailure_);
}

// The file was deleted or replaced behind the store's back (by the user, a cleaner, a restore):
// what the store holds is the truth of this run, so it is written into a new file at the path.
void SqliteSettings::reopenAfterMove() {
  const std::string name = "Settings file " + quoted(file_);
  engine::log::warning(name + " was removed or replaced while in use; it is written again from the settings in memory.");
  connection_.reset();
  Opened again = openAt(file_);
  if (again.problem == Problem::Damaged) {
    std::string moveError;
    if (const auto aside = moveAside(file_, moveError)) {
      engine::log::warning(name + " was replaced by a file that cannot be read (" + again.reason + "); it was moved to " +
                           quoted(*aside) + ".");
      again = openAt(file_);
    }
  }
  if (again.problem != Problem::None) {
    writeFailure_ = name + " was removed and cannot be made again (" + again.reason +
                    "); the settings are kept in memory for this run only.";
    engine::log::warning(*writeFailure_);
    return;
  }
  connection_ = std::move(again.connection);
  clearUnsaved_ = true;
  unsaved_.clear();
  for (const auto& [key, value] : values_) unsaved_.insert(key);
}

}  // namespace services
