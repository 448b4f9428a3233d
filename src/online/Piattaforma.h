#pragma once

#include <string_view>

namespace online {

// The name of the platform the game runs on, as the registration tells the server: "Android" and
// "IPhonePlayer" on the phones, "Linux", "Windows" and "Mac OS X" on the desktop.
std::string_view nomePiattaforma();

}  // namespace online
