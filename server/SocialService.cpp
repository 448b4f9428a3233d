/*
 * Answers the calls of a small social network kept in one SQLite database: login by name, profile,
 * permissions, friends and app requests between friends. SocialService::call parses the form,
 * takes the mutex, opens a transaction and then tries the paths in turn. Login comes first and
 * hands out a token; the calls after it need one, and the token's user is the one they act for. A
 * branch that succeeds returns through commit, while a refusal or an exception inside the
 * transaction rolls it back.
 */
#include "server/SocialService.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "server/Crypto.h"
#include "server/Form.h"
#include "server/SqliteStatement.h"

namespace server {
namespace {

using Json = nlohmann::json;
using sqlite::execute;
using sqlite::Statement;

// How long SQLite waits for a lock held by another connection before it gives up, here 10 seconds.
constexpr int kBusyTimeoutMs = 10000;
constexpr std::size_t kTokenLength = 40;
constexpr const char* kTokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// User ids are numbers from here on, as the network's are.
constexpr std::int64_t kFirstUserId = 100000;
// The permissions a login may be granted.
const std::set<std::string> kKnownPermissions = {"public_profile", "email", "user_friends"};

// Times are microseconds, as now() gives them. A friendship is stored as two rows, (a, b) and (b,
// a), so a lookup by `a` alone finds all friends. Tokens are kept as digests and not as the text
// the client holds. AUTOINCREMENT keeps batch ids from being reused, and request ids are built on
// them.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  created_us INTEGER NOT NULL,
  active_us INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS friendships (
  a INTEGER NOT NULL REFERENCES users (id),
  b INTEGER NOT NULL REFERENCES users (id),
  PRIMARY KEY (a, b)
);
CREATE TABLE IF NOT EXISTS tokens (
  digest TEXT PRIMARY KEY,
  user INTEGER NOT NULL REFERENCES users (id),
  permissions TEXT NOT NULL,
  expires_us INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS batches (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sender INTEGER NOT NULL REFERENCES users (id),
  created_us INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS requests (
  id TEXT PRIMARY KEY,
  batch INTEGER NOT NULL REFERENCES batches (id),
  sender INTEGER NOT NULL REFERENCES users (id),
  recipient INTEGER NOT NULL REFERENCES users (id),
  message TEXT NOT NULL,
  data TEXT NOT NULL,
  title TEXT NOT NULL,
  action_type TEXT NOT NULL,
  object_id TEXT NOT NULL,
  created_us INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS requests_by_recipient ON requests (recipient, created_us);
)";

// The Graph API's error object: {"error":{"message":..., "type":..., "code":...}}.
Answer graphError(int status, const std::string& message, const char* type, int code) {
  // The last field of the Answer stays empty because these calls concern users, not installations.
  // The message also goes into the outcome, so the log tells why a call was refused.
  Json body = {{"error", {{"message", message}, {"type", type}, {"code", code}}}};
  return {status, body.dump(), "refused: " + message, std::nullopt};
}
Answer badParameter(const std::string& message) { return graphError(400, message, "GraphMethodException", 100); }
Answer noToken() { return graphError(401, "An active access token must be used", "OAuthException", 2500); }
Answer badToken() { return graphError(401, "Error validating access token", "OAuthException", 190); }

Answer ok(const Json& body, std::string outcome = "ok") { return {200, body.dump(), std::move(outcome), std::nullopt}; }

// A user name: 1 to 40 letters, digits, spaces, "_", "-" or ".", not beginning or ending with a space.
bool isUserName(const std::string& name) {
  // The empty test has to come first: front() and back() are undefined on an empty string.
  if (name.empty() || name.size() > 40 || name.front() == ' ' || name.back() == ' ') return false;
  return name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _-.") ==
         std::string::npos;
}

// A short text of a request (message, data, title, action, object): at most 1024 bytes, no control
// character.
bool isRequestText(const std::string& text) {
  if (text.size() > 1024) return false;
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
  // there and count as control characters. Tabs and line breaks are refused too.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

// Splits at commas and drops empty parts: "a,,b," gives "a" and "b", and an empty text gives an
// empty list. Spaces are kept as part of an entry.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = text.find(',', from);
    const std::string part = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return parts;
}

// A field that is missing and one sent empty look the same to the callers.
std::string field(const std::map<std::string, std::string>& fields, const char* name) {
  const auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

}  // namespace

// Owns the one connection of the service; opening it also creates the tables.
struct SocialService::Db {
  explicit Db(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // SQLite usually leaves a handle even when opening fails, and it holds the error text, so
      // the message is copied before the handle is closed. The handle is null only when there was
      // no memory for it, and closing null does nothing.
      const std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
      sqlite3_close(handle);
      throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    // SQLite keeps foreign_keys per connection and normally leaves it off, so the REFERENCES
    // clauses of the schema would not be enforced without setting it at each opening.
    execute(handle, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
    // The IF NOT EXISTS clauses let this run at every start and leave existing tables alone. For
    // the same reason a changed column here does not reach a database that already has the table.
    execute(handle, kSchema);
  }
  ~Db() { sqlite3_close(handle); }
  sqlite3* handle = nullptr;
};

SocialService::SocialService(const std::filesystem::path& file, SocialOptions options)
    : db_(std::make_unique<Db>(file)), options_(std::move(options)) {}

// Defined here, where Db is a complete type; the unique_ptr could not delete it in a place that
// sees only its declaration.
SocialService::~SocialService() = default;

// Microseconds since 1970, from the clock in the options when one is set. Stored times and expiry
// checks both come from here.
std::int64_t SocialService::now() const {
  if (options_.now) return options_.now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Answer SocialService::call(std::string_view method, std::string_view path, std::string_view bearer,
                           std::string_view fieldsText) {
  // Done before the lock and the transaction, so a malformed form costs neither.
  const auto parsed = parseForm(fieldsText);
  if (!parsed) return badParameter("The parameters are not a form");
  const std::map<std::string, std::string>& fields = *parsed;
  std::string verb(method);
  // The Graph API's method override: a POST that says it is a DELETE is one.
  if (verb == "POST" && field(fields, "method") == "delete") verb = "DELETE";

  // The connection is shared, and a transaction belongs to the connection, not to a thread.
  // SQLite's own mutex covers single library calls; this one keeps the statements of two callers
  // from mixing in one transaction.
  std::lock_guard lock(mutex_);
  sqlite3* db = db_->handle;
  // Read once, so that every time stored or compared within a call is the same instant.
  const std::int64_t at = now();
  // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first write,
  // which can fail when another connection wrote after this one had read.
  execute(db, "BEGIN IMMEDIATE");
  // Ends the transaction on each path that does not commit: the refusals below simply return. It
  // is declared after the lock, so it is destroyed first and the rollback runs while the mutex is
  // still held.
  struct Rollback {
    sqlite3* db;
    bool done = false;
    ~Rollback() {
      if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  } rollback{db};
  // The flag is set after COMMIT has returned, so if that throws, the rollback still runs.
  auto commit = [&](Answer answer) {
    execute(db, "COMMIT");
    rollback.done = true;
    return answer;
  };

  // Gives an empty string for an id that has no user.
  auto userName = [&](std::int64_t id) {
    Statement s(db, "SELECT name FROM users WHERE id = ?");
    s.bind(id);
    return s.step() ? s.text(0) : std::string();
  };

  // Handled before the token check, since this is the call that gives a token out.
  if (path == "login") {
    if (verb != "POST") return graphError(405, "The login is a POST", "GraphMethodException", 100);
    const std::string name = field(fields, "name");
    if (!isUserName(name)) return badParameter("The user name is not 1 to 40 letters, digits, spaces, _ - .");
    // 0 stands for "not found"; ids start at kFirstUserId, so no user has it.
    std::int64_t user = 0;
    {
      // The comparison is SQLite's default one, which tells upper from lower case: "Ann" and "ann"
      // are two users.
      Statement find(db, "SELECT id FROM users WHERE name = ?");
      find.bind(name);
      if (find.step()) user = find.integer(0);
    }
    if (user == 0) {
      // MAX over an empty table is NULL, so COALESCE gives the first user 100000; the next gets
      // 100001. The transaction already holds the write lock, so no other login can take the same
      // number between this read and the insert.
      Statement next(db, "SELECT COALESCE(MAX(id) + 1, ?) FROM users");
      next.bind(kFirstUserId);
      next.step();
      user = next.integer(0);
      Statement add(db, "INSERT INTO users (id, name, created_us) VALUES (?, ?, ?)");
      add.bind(user).bind(name).bind(at).run();
    }
    // What was asked and is known; public_profile always.
    std::set<std::string> granted = {"public_profile"};
    // Unknown permissions are left out without an error; the reply lists what was granted. The set
    // also removes repeats and sorts: a scope of "user_friends,foo,user_friends" is stored as
    // "public_profile,user_friends".
    for (const std::string& p : splitList(field(fields, "scope")))
      if (kKnownPermissions.contains(p)) granted.insert(p);
    std::string permissions;
    Json list = Json::array();
    for (const std::string& p : granted) {
      permissions += (permissions.empty() ? "" : ",") + p;
      list.push_back(p);
    }
    // This reply is the one place the token's text leaves the service. The table keeps its digest,
    // so a lost token cannot be read back and the user logs in again.
    const std::string token = randomText(kTokenLength, kTokenAlphabet);
    const std::int64_t lifetime = std::chrono::duration_cast<std::chrono::microseconds>(options_.tokenLifetime).count();
    {
      // Expired tokens are cleared at each login, which keeps the table from growing without end.
      // Other tokens of the same user stay valid, so several devices can be logged in at once.
      Statement purge(db, "DELETE FROM tokens WHERE expires_us <= ?");
      purge.bind(at).run();
      Statement keep(db, "INSERT INTO tokens (digest, user, permissions, expires_us) VALUES (?, ?, ?, ?)");
      keep.bind(sha256Hex(token)).bind(user).bind(permissions).bind(at + lifetime).run();
    }
    Answer answer = ok({{"access_token", token},
                        {"token_type", "bearer"},
                        {"expires_in", options_.tokenLifetime.count()},
                        {"user_id", std::to_string(user)},
                        {"name", name},
                        {"permissions", list}},
                       "ok: login of " + std::to_string(user));
    return commit(std::move(answer));
  }

  // Every other call is made by the holder of a token that is known and has not expired.
  if (bearer.empty()) return noToken();
  std::int64_t me = 0;
  std::string permissions;
  {
    Statement s(db, "SELECT user, permissions, expires_us FROM tokens WHERE digest = ?");
    // The table is keyed by digest, so the token received is hashed the same way as at login
    // before the lookup.
    s.bind(sha256Hex(bearer));
    if (!s.step()) return badToken();
    // A token is expired from the very microsecond it names, the same bound as in the purge. An
    // expired row gets this message until a later login purges it; from then on the token is
    // simply unknown.
    if (s.integer(2) <= at) return graphError(401, "Error validating access token: Session has expired", "OAuthException", 190);
    me = s.integer(0);
    permissions = s.text(1);
  }
  const std::string myId = std::to_string(me);
  // Reads one direction only, which is enough because friendships are stored both ways. Sorted by
  // name for the reply.
  auto friendsOf = [&](std::int64_t user) {
    std::vector<std::pair<std::int64_t, std::string>> list;
    Statement s(db, "SELECT u.id, u.name FROM friendships f JOIN users u ON u.id = f.b WHERE f.a = ? ORDER BY u.name");
    s.bind(user);
    while (s.step()) list.emplace_back(s.integer(0), s.text(1));
    return list;
  };

  if (path == "me" && verb == "GET") return commit(ok({{"id", myId}, {"name", userName(me)}}));

  if (path == "me/permissions" && verb == "GET") {
    Json data = Json::array();
    for (const std::string& p : splitList(permissions)) data.push_back({{"permission", p}, {"status", "granted"}});
    return commit(ok({{"data", data}}));
  }

  if (path == "me/activities" && verb == "POST") {
    Statement s(db, "UPDATE users SET active_us = ? WHERE id = ?");
    s.bind(at).bind(me).run();
    return commit(ok({{"success", true}}));
  }

  if (path == "me/friends" && verb == "GET") {
    // A search for the text is enough here: the stored list holds names from kKnownPermissions
    // only, and none of the others contains this one.
    if (permissions.find("user_friends") == std::string::npos)
      return graphError(403, "The user_friends permission was not granted", "OAuthException", 200);
    Json data = Json::array();
    for (const auto& [id, name] : friendsOf(me)) data.push_back({{"id", std::to_string(id)}, {"name", name}});
    const std::size_t count = data.size();
    return commit(ok({{"data", data}, {"summary", {{"total_count", count}}}}));
  }

  if (path == "me/friends" && verb == "POST") {
    // Makes the user named `name` a friend, both ways.
    const std::string name = field(fields, "name");
    Statement find(db, "SELECT id FROM users WHERE name = ?");
    find.bind(name);
    if (!find.step()) return graphError(404, "No user named " + name, "GraphMethodException", 100);
    const std::int64_t other = find.integer(0);
    if (other == me) return badParameter("A user is no friend of their own");
    // Both rows are written in one transaction, so a friendship is never left one-sided. OR IGNORE
    // makes a repeated call succeed without a change.
    for (const auto& [a, b] : {std::pair{me, other}, std::pair{other, me}}) {
      Statement add(db, "INSERT OR IGNORE INTO friendships (a, b) VALUES (?, ?)");
      add.bind(a).bind(b).run();
    }
    return commit(ok({{"success", true}}));
  }

  if (path == "me/apprequests" && verb == "GET") {
    Json data = Json::array();
    Statement s(db,
                "SELECT r.id, r.sender, u.name, r.message, r.data, r.action_type, r.object_id, r.created_us "
                "FROM requests r JOIN users u ON u.id = r.sender WHERE r.recipient = ? ORDER BY r.created_us, r.id");
    s.bind(me);
    // The recipient is the caller in each row, so the name is looked up once, outside the loop.
    const std::string myName = userName(me);
    while (s.step()) {
      // The stored microseconds are cut to whole seconds: 5500000 becomes "5". Ids and times are
      // sent as strings.
      Json entry = {{"id", s.text(0)},
                    {"from", {{"id", std::to_string(s.integer(1))}, {"name", s.text(2)}}},
                    {"to", {{"id", myId}, {"name", myName}}},
                    {"message", s.text(3)},
                    {"data", s.text(4)},
                    {"created_time", std::to_string(s.integer(7) / 1000000)}};
      // An empty text in the table means the sender gave none; the key is then left out instead of
      // being sent empty.
      if (!s.text(5).empty()) entry["action_type"] = s.text(5);
      if (!s.text(6).empty()) entry["object"] = {{"id", s.text(6)}};
      data.push_back(std::move(entry));
    }
    return commit(ok({{"data", data}}));
  }

  if (path == "me/apprequests" && verb == "POST") {
    const std::string message = field(fields, "message"), data = field(fields, "data"), title = field(fields, "title"),
                      action = field(fields, "action_type"), object = field(fields, "object_id");
    // All checks, those of the recipients included, come before the first insert, so a request is
    // sent to everyone named or to nobody.
    for (const std::string* text : {&message, &data, &title, &action, &object})
      if (!isRequestText(*text)) return badParameter("A text of the request is over 1024 bytes or holds a control character");
    if (!action.empty() && action != "askfor" && action != "send" && action != "turn")
      return badParameter("action_type is none of askfor, send, turn");
    // The reverse is allowed: an object_id without an action is stored as it came.
    if (!action.empty() && object.empty()) return badParameter("An action needs an object_id");
    const std::vector<std::string> to = splitList(field(fields, "to"));
    if (to.empty()) return badParameter("The request has no recipient (to)");
    // Compared as text in the form to_string gives, so an id with leading zeros does not match. It
    // also means that whatever passes is a plain number, which the stoll below relies on.
    std::set<std::string> friends;
    for (const auto& [id, name] : friendsOf(me)) friends.insert(std::to_string(id));
    std::set<std::string> recipients;
    for (const std::string& id : to) {
      if (!friends.contains(id)) return badParameter("The recipient " + id + " is not a friend of the sender");
      recipients.insert(id);
    }
    Statement batch(db, "INSERT INTO batches (sender, created_us) VALUES (?, ?)");
    batch.bind(me).bind(at).run();
    // Must be read before the requests are inserted, because each insert on this connection
    // changes the value.
    const std::string batchId = std::to_string(sqlite3_last_insert_rowid(db));
    Json sentTo = Json::array();
    // Goes through `to` and not the sorted set, so the reply keeps the sender's order. For
    // "100002,100001,100002" the second 100002 is no longer in the set, and two requests are
    // written.
    for (const std::string& id : to) {
      if (!recipients.erase(id)) continue;  // named twice: one request
      Statement add(db,
                    "INSERT INTO requests (id, batch, sender, recipient, message, data, title, action_type, object_id, "
                    "created_us) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      // The id joins batch and recipient, such as "7_100001", so each recipient's copy can be
      // deleted on its own while the sender gets the batch number alone.
      add.bind(batchId + "_" + id).bind(std::stoll(batchId)).bind(me).bind(std::stoll(id)).bind(message).bind(data);
      add.bind(title).bind(action).bind(object).bind(at).run();
      sentTo.push_back(id);
    }
    return commit(ok({{"request", batchId}, {"to", sentTo}}, "ok: request " + batchId));
  }

  // The id is the whole path, so a path with a slash is no request and falls through to the
  // unknown-path answer. A POST with method=delete arrives here as well.
  if (verb == "DELETE" && !path.empty() && path.find('/') == std::string_view::npos) {
    // Only the recipient deletes a request; one of somebody else's is as unknown as one that never was.
    const std::string id(path);
    Statement find(db, "SELECT recipient FROM requests WHERE id = ?");
    find.bind(id);
    if (!find.step() || find.integer(0) != me)
      return graphError(404, "Object with ID '" + id + "' does not exist or cannot be deleted by this user",
                        "GraphMethodException", 100);
    Statement remove(db, "DELETE FROM requests WHERE id = ?");
    remove.bind(id).run();
    return commit(ok({{"success", true}}, "ok: deleted " + id));
  }

  // Also reached when the path is known but the verb does not fit it, such as a POST to "me".
  return graphError(404, "Unknown path components: /" + std::string(path), "OAuthException", 2500);
}

}  // namespace server
