#pragma once

#include <filesystem>
#include <string>

#include "online/ImpostazioniOnline.h"

// The files of a server's data folder that its clients share with it: online.json (the base URL,
// the six salts and the certificate the clients trust) and the certificate with its key. The first
// start in an empty folder makes them; later starts use them as they are, so the clients built on
// them keep working.
namespace server {

// The folder under the host of every endpoint: "https://host:port/passo/setuser.php".
inline constexpr const char* kBasePath = "/passo/";
// The folder of the development social network (SocialService.h), published as "socialUrl".
inline constexpr const char* kSocialFolder = "/social/";

// The salt names in order and their lengths; the characters a salt is made of.
inline constexpr std::size_t kSaltLengths[6] = {49, 49, 48, 49, 49, 50};
inline constexpr const char* kSaltAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!*#";

struct ServerFiles {
  std::filesystem::path settingsFile;     // DIR/online.json
  std::filesystem::path certificateFile;  // DIR/server-cert.pem: the "caFile" of online.json
  std::filesystem::path keyFile;          // DIR/server-key.pem
  online::ImpostazioniOnline settings;    // the salts, and the base URL once published
};

// The files of `dataDir`, made where missing: the folder itself, the salts (drawn with RAND_bytes,
// the lengths of kSaltLengths over kSaltAlphabet) and a self-signed certificate for 127.0.0.1,
// localhost and `host` with its key, every file of mode 0600. `host` also names the server in a new
// base URL. An online.json that cannot be read, or whose salts are not of that form, stops the
// start (std::runtime_error) rather than being replaced, since its clients would no longer match.
ServerFiles prepareServerFiles(const std::filesystem::path& dataDir, const std::string& host);

// Writes the base URL for `port` into online.json with the salts and the certificate's path: a new
// URL on `host` (127.0.0.1 for an address of every interface) when there is none yet, or the one
// there with its port replaced. The file is written only when it changes, by replacing it whole.
void publishBaseUrl(ServerFiles& files, const std::string& host, int port);

// Writes `contents` to `path` with mode 0600, through a new file renamed over the old one, so a
// reader sees the old or the new file whole.
void writePrivateFile(const std::filesystem::path& path, const std::string& contents);

}  // namespace server
