/*
 * Loads or creates the settings, certificate and key that a server and its clients have in common,
 * and later publishes the address the server is reached at. prepareServerFiles comes first and
 * fills a ServerFiles; salts it has just drawn live only there until publishBaseUrl, given that
 * same object and the port, writes them to the settings file. Settings that do not parse or hold a
 * malformed salt end in an exception, before anything overwrites them. New contents go through
 * writePrivateFile, which swaps a finished temporary file into place.
 */
#include "server/ServerFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "server/Certificate.h"
#include "server/Crypto.h"

namespace server {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The JSON keys of the salts. Index i means the same salt here, in saltField and in kSaltLengths,
// so the three orders have to change together.
constexpr const char* kSaltNames[6] = {"aaa", "bbb", "ccc", "ddd", "eee", "fff"};

// Lets the loops below treat six separate members as an array. The index is not checked; callers
// keep it below 6.
std::string* saltField(online::ImpostazioniOnline& settings, std::size_t i) {
  std::string* fields[6] = {&settings.aaa, &settings.bbb, &settings.ccc, &settings.ddd, &settings.eee, &settings.fff};
  return fields[i];
}

std::runtime_error failure(const fs::path& path, const std::string& what) {
  return std::runtime_error(path.string() + ": " + what);
}

// An empty file reads as an empty string, which readSettings then refuses because it is no JSON
// text.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw failure(path, std::string("cannot be read: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool isSalt(const std::string& salt, std::size_t length) {
  return salt.size() == length && salt.find_first_not_of(kSaltAlphabet) == std::string::npos;
}

// A file that should be readable by its owner only and is not is made so.
void keepPrivate(const fs::path& path) {
  std::error_code error;
  const fs::perms now = fs::status(path, error).permissions();
  // The test looks at the group and others bits alone: 0644 has 044 of them set and becomes 0600,
  // while 0700 is left as it is. Errors land in the error_code, so a mode that cannot be changed
  // does not stop the start.
  if (!error && (now & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
}

Json readSettings(const fs::path& path) {
  Json json;
  try {
    // The exception of readFile is not a Json::exception, so a file that cannot be opened keeps
    // its "cannot be read" message instead of being reported as bad JSON.
    json = Json::parse(readFile(path));
  } catch (const Json::exception&) {
    throw failure(path, "is not a JSON object; fix it or move it away (a new one means new salts for every client)");
  }
  // Text such as [] or 5 is valid JSON but has no keys to look up.
  if (!json.is_object()) throw failure(path, "is not a JSON object");
  return json;
}

// The base URL with its port replaced; the host and the folder stay.
std::string withPort(const std::string& baseUrl, int port, const fs::path& path) {
  // Example with port 8443: when the host is "host" and ":443/passo/" follows it, hostEnd is 12
  // and folder is 16; the ":443" between them is dropped and ":8443" takes its place.
  const std::string scheme = "https://";
  const auto bad = [&] { return failure(path, "baseUrl is not an https URL with a host and a folder"); };
  if (baseUrl.rfind(scheme, 0) != 0) throw bad();
  std::size_t hostEnd = scheme.size();
  // An IPv6 host holds colons itself, so it ends at its closing bracket and not at the first
  // colon.
  if (hostEnd < baseUrl.size() && baseUrl[hostEnd] == '[') {
    hostEnd = baseUrl.find(']', hostEnd);
    if (hostEnd == std::string::npos) throw bad();
    ++hostEnd;
  } else {
    hostEnd = baseUrl.find_first_of(":/", hostEnd);
  }
  if (hostEnd == std::string::npos || hostEnd == scheme.size()) throw bad();
  const std::size_t folder = baseUrl.find('/', hostEnd);
  if (folder == std::string::npos) throw bad();
  const std::string between = baseUrl.substr(hostEnd, folder - hostEnd);  // "" or ":443"
  // The colon test matters after a bracketed host, where other text can follow directly, as in
  // "[::1]x/"; an unbracketed host ends at a colon or slash anyway.
  if (!between.empty() && (between[0] != ':' || between.find_first_not_of("0123456789", 1) != std::string::npos))
    throw bad();
  return baseUrl.substr(0, hostEnd) + ":" + std::to_string(port) + baseUrl.substr(folder);
}

}  // namespace

void writePrivateFile(const fs::path& path, const std::string& contents) {
  // In the folder of the target, since a rename replaces a file in one step only within a file
  // system. A leftover of an interrupted write is removed first, as O_EXCL refuses an existing
  // name.
  const fs::path temporary = path.string() + ".new";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw failure(temporary, std::string("cannot be written: ") + std::strerror(errno));
  // The umask can take bits away from the mode given to open; fchmod sets exactly 0600 whatever
  // the umask is.
  bool ok = ::fchmod(fd, 0600) == 0;
  // write may take fewer bytes than asked, so the loop goes on from `done`. An interrupted call is
  // repeated; a result of 0 counts as a failure, which keeps the loop from spinning.
  for (std::size_t done = 0; ok && done < contents.size();) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that a crash does not leave the final name on contents that
  // never reached the disk.
  ok = ok && ::fsync(fd) == 0;
  // close stands first in the expression so that the descriptor is closed even when an earlier
  // step failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    throw failure(path, "cannot be written: " + reason);
  }
}

ServerFiles prepareServerFiles(const fs::path& dataDir, const std::string& host) {
  std::error_code error;
  fs::create_directories(dataDir, error);
  if (error) throw failure(dataDir, "cannot be made: " + error.message());
  // The certificate's path is published as "caFile" and has to hold for clients started in another
  // working directory.
  const fs::path folder = fs::absolute(dataDir);

  ServerFiles files;
  files.settingsFile = folder / "online.json";
  files.certificateFile = folder / "server-cert.pem";
  files.keyFile = folder / "server-key.pem";

  if (fs::exists(files.settingsFile)) {
    const Json json = readSettings(files.settingsFile);
    for (std::size_t i = 0; i < 6; ++i) {
      const auto field = json.find(kSaltNames[i]);
      if (field == json.end() || !field->is_string() || !isSalt(field->get<std::string>(), kSaltLengths[i]))
        throw failure(files.settingsFile, std::string("salt ") + kSaltNames[i] + " is not " +
                                              std::to_string(kSaltLengths[i]) + " letters, digits, '!', '*' or '#'");
      *saltField(files.settings, i) = field->get<std::string>();
    }
    if (const auto url = json.find("baseUrl"); url != json.end() && url->is_string())
      files.settings.baseUrl = url->get<std::string>();
    keepPrivate(files.settingsFile);
  } else {
    for (std::size_t i = 0; i < 6; ++i) *saltField(files.settings, i) = randomText(kSaltLengths[i], kSaltAlphabet);
  }

  // One missing file remakes both, because a certificate works only with the key it was made for.
  if (!fs::exists(files.certificateFile) || !fs::exists(files.keyFile)) {
    std::vector<std::string> names = {"127.0.0.1", "localhost"};
    // The wildcard addresses name no host a client could connect to, and the loopback names are in
    // the list already.
    if (host != "127.0.0.1" && host != "localhost" && host != "0.0.0.0" && host != "::" && !host.empty())
      names.push_back(host);
    const SelfSignedCertificate made = makeSelfSignedCertificate(names);
    // The key first: a certificate without its key would be taken for a complete pair.
    writePrivateFile(files.keyFile, made.privateKeyPem);
    writePrivateFile(files.certificateFile, made.certificatePem);
  }
  keepPrivate(files.keyFile);
  keepPrivate(files.certificateFile);
  return files;
}

void publishBaseUrl(ServerFiles& files, const std::string& host, int port) {
  Json json = fs::exists(files.settingsFile) ? readSettings(files.settingsFile) : Json::object();
  // Both sides of the later comparison are dumped from parsed JSON, so a file that differs only in
  // whitespace is not rewritten. The order of keys does count, since Json is ordered_json.
  const std::string before = json.dump(2);
  std::string baseUrl;
  if (files.settings.baseUrl.empty()) {
    const bool anyAddress = host.empty() || host == "0.0.0.0" || host == "::";
    // An IPv6 host needs brackets to keep its colons apart from the port: ::1 with port 8443 is
    // shown as [::1]:8443.
    const std::string shown = anyAddress ? "127.0.0.1" : host.find(':') != std::string::npos ? "[" + host + "]" : host;
    baseUrl = "https://" + shown + ":" + std::to_string(port) + kBasePath;
  } else {
    baseUrl = withPort(files.settings.baseUrl, port, files.settingsFile);
  }
  json["baseUrl"] = baseUrl;
  for (std::size_t i = 0; i < 6; ++i) json[kSaltNames[i]] = *saltField(files.settings, i);
  json["caFile"] = files.certificateFile.string();
  // The development social network beside the game's folder, on the same port; its two objects of
  // the life requests are names of this server's own, kept once written.
  const auto social = json.find("socialUrl");
  if (social != json.end() && social->is_string()) {
    json["socialUrl"] = withPort(social->get<std::string>(), port, files.settingsFile);
  } else {
    const std::string portText = ":" + std::to_string(port);
    json["socialUrl"] = baseUrl.substr(0, baseUrl.find(portText) + portText.size()) + kSocialFolder;
  }
  if (!json.contains("askLifeObject")) json["askLifeObject"] = "passo-life-asked";
  if (!json.contains("sendLifeObject")) json["sendLifeObject"] = "passo-life-sent";
  // The keys in their usual order, whatever else an operator added after them.
  Json ordered = Json::object();
  for (const char* name : {"baseUrl", "aaa", "bbb", "ccc", "ddd", "eee", "fff", "caFile", "socialUrl", "askLifeObject",
                           "sendLifeObject"})
    ordered[name] = json[name];
  // Keys this code does not use are carried over in the order they had, so a restart does not drop
  // them.
  for (const auto& [name, value] : json.items())
    if (!ordered.contains(name)) ordered[name] = value;
  files.settings.baseUrl = baseUrl;
  const std::string after = ordered.dump(2);
  // With no file yet, `before` is "{}" and the file is written. The final newline stays outside
  // the comparison.
  if (after != before) writePrivateFile(files.settingsFile, after + "\n");
}

}  // namespace server
