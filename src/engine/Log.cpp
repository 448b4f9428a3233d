/*
 * A sink gets every line, whatever the verbose flag says; without one, lines go to stderr only
 * when the flag is set.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine::log {
namespace {
bool gVerbose = false;
Sink gSink;
}  // namespace

void setVerbose(bool v) { gVerbose = v; }
bool verbose() { return gVerbose; }
void setSink(Sink sink) { gSink = std::move(sink); }

ScopedSink::ScopedSink(Sink sink) : previous_(std::move(gSink)) { gSink = std::move(sink); }
// Nested sinks must end in reverse order of creation, since each puts back the one it found.
ScopedSink::~ScopedSink() { gSink = std::move(previous_); }

std::string_view levelName(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}

void write(Level level, std::string_view text) {
  if (gSink) {
    gSink(level, text);
    return;
  }
  if (!gVerbose) return;
  // The precision bounds the print, as a string_view need not end in a null.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(levelName(level).size()),
               levelName(level).data(), static_cast<int>(text.size()), text.data());
}

}  // namespace engine::log
