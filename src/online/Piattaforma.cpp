/*
 * Picks the platform name at compile time from predefined macros; Android is tested before Linux
 * because its toolchain defines __linux__ as well.
 */
#include "online/Piattaforma.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace online {

std::string_view nomePiattaforma() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  return "IPhonePlayer";
#elif defined(__APPLE__)
  return "Mac OS X";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__linux__)
  return "Linux";
#else
  return "Unknown";
#endif
}

}  // namespace online
