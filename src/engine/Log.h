#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Debug, Info, Warning, Error };

// The diagnostic log. Silent unless verbose output is asked for or a sink is installed;
// no behaviour of the game may depend on it.
using Sink = std::function<void(Level, std::string_view)>;

void setVerbose(bool verbose);
bool verbose();

// Replaces where lines go (tests capture them); an empty sink restores the default.
void setSink(Sink sink);

// Installs a sink for as long as it lives and then puts the previous one back (tests capture with it).
class ScopedSink {
 public:
  explicit ScopedSink(Sink sink);
  ~ScopedSink();
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  Sink previous_;
};

void write(Level level, std::string_view text);
inline void debug(std::string_view text) { write(Level::Debug, text); }
inline void info(std::string_view text) { write(Level::Info, text); }
inline void warning(std::string_view text) { write(Level::Warning, text); }
inline void error(std::string_view text) { write(Level::Error, text); }

std::string_view levelName(Level level);

}  // namespace engine::log
