#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/Rules.h"
#include "server/ServerFiles.h"

// A development stand-in for the social network, under kSocialPath: login by user name, friendships,
// and application requests sent, read and deleted, in the shapes of the public Graph API ("data",
// "from" with "id" and "name", "id", "request"). Every call but the login carries a bearer token the
// login handed out: random, kept only as its SHA-256, expiring. A user reads and deletes only the
// requests sent to them. docs/server.md tells every call with an example.
namespace server {

inline constexpr const char* kSocialPath = kSocialFolder;

struct SocialOptions {
  std::chrono::seconds tokenLifetime = std::chrono::hours(12);
  // Microseconds since 1970 (UTC); the system clock unless a test sets another.
  std::function<std::int64_t()> now;
};

class SocialService {
 public:
  // Opens (or makes) the SQLite file of the service's users, friendships, tokens and requests.
  SocialService(const std::filesystem::path& file, SocialOptions options = {});
  ~SocialService();
  SocialService(const SocialService&) = delete;
  SocialService& operator=(const SocialService&) = delete;

  // One call: the method ("GET", "POST", "DELETE"), the path under kSocialPath ("login",
  // "me/apprequests", a request's id), the bearer token of the Authorization header (empty when
  // none), the query or form fields as sent (a form body for POST, the query for GET and DELETE).
  Answer call(std::string_view method, std::string_view path, std::string_view bearer, std::string_view fields);

 private:
  struct Db;
  std::int64_t now() const;
  std::unique_ptr<Db> db_;
  SocialOptions options_;
  std::mutex mutex_;
};

}  // namespace server
