/*
 * Carries a match from recording to JSON and back, then plays it headless to see whether it ends
 * the same way. While a match runs, the recorder gathers actions and attaches them to the next
 * frame it is told about; its finished replay is written out as one line of JSON. Reading goes the
 * other way: the text is parsed and checked, its values become simulation options, and the state
 * reached is compared with the recorded one. Bad content is signalled inside by exceptions, which
 * the parser turns into an error text, so callers see an empty result and a message.
 */
#include "scenes/Replay.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/ScriptedStore.h"
#include "engine/Settings.h"
#include "scenes/MatchSimulation.h"

namespace scenes {

using nlohmann::ordered_json;

namespace {

// Written under "replay" and compared for equality when read, so raising it makes the reader
// refuse the files saved before.
constexpr int kVersion = 1;
// The longest match a replay may hold: an hour of play.
constexpr double kMostSeconds = 3600.0;

// These words are the file format: fromJson compares against the same three, so a new kind needs a
// word here and a branch there. The "?" fallback would be refused on reading.
const char* actionName(ReplayAction::Kind k) {
  switch (k) {
    case ReplayAction::Kind::Click: return "click";
    case ReplayAction::Kind::Use: return "use";
    case ReplayAction::Kind::Type: return "type";
  }
  return "?";
}

// The numbers of a replay are read strictly: a whole number where one is written, within its range,
// and a finite number within bounds elsewhere; a conversion out of range has no result to give.
std::int64_t whole(const ordered_json& j, const char* what, std::int64_t min, std::int64_t max) {
  // A number written with a fraction part is refused even when its value is whole: 3 passes, 3.0
  // does not.
  if (!j.is_number_integer()) throw std::out_of_range(std::string(what) + " is not a whole number");
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                             : j.get<std::int64_t>() < min || j.get<std::int64_t>() > max)
    throw std::out_of_range(std::string(what) + " is out of range");
  return j.get<std::int64_t>();
}

// The parser marks a whole number without a minus sign as unsigned, so -1 and 5.0 both fail here.
// The full 64-bit range is kept, which lets a large seed come back exactly.
std::uint64_t wholeUnsigned(const ordered_json& j, const char* what) {
  if (!j.is_number_unsigned()) throw std::out_of_range(std::string(what) + " is not a whole number from 0");
  return j.get<std::uint64_t>();
}

float finite(const ordered_json& j, const char* what, double min, double max) {
  if (!j.is_number()) throw std::out_of_range(std::string(what) + " is not a number");
  const double d = j.get<double>();
  // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
  // refused as well.
  if (!(d >= min && d <= max)) throw std::out_of_range(std::string(what) + " is out of range");
  return static_cast<float>(d);
}

// Pixels of a screen, and a little past its edges.
constexpr double kMostPixels = 1e6;

// Groups with nothing in them are left out, so a frame without input gives an empty object and
// toJson then drops its "input" key. Touches and the pointer are plain arrays whose meaning lies
// in the position of each value; inputFrom reads them by the same indexes, so both must change
// together.
ordered_json inputJson(const engine::InputFrame& in) {
  ordered_json j = ordered_json::object();
  if (!in.touches.empty()) {
    ordered_json touches = ordered_json::array();
    for (const engine::Touch& t : in.touches)
      touches.push_back({t.fingerId, static_cast<int>(t.phase), t.position.x, t.position.y, t.delta.x, t.delta.y});
    j["touches"] = touches;
  }
  if (!in.keysHeld.empty()) {
    ordered_json keys = ordered_json::array();
    for (engine::Key k : in.keysHeld) keys.push_back(static_cast<int>(k));
    j["keys"] = keys;
  }
  // The pointer position is stored only together with a button state; a frame where the pointer
  // merely moves writes nothing.
  if (in.pointerDown || in.pointerPressed || in.pointerReleased) {
    j["pointer"] = {in.pointerDown, in.pointerPressed, in.pointerReleased, in.pointerPosition.x, in.pointerPosition.y};
  }
  return j;
}

// A missing group leaves the frame's defaults. An array that is too short or a value of the wrong
// type makes at() or get() throw, and fromJson catches it.
engine::InputFrame inputFrom(const ordered_json& j) {
  engine::InputFrame in;
  if (j.contains("touches"))
    for (const auto& t : j.at("touches")) {
      // The range is checked before the cast, so a phase above Cancelled never becomes an enum
      // value.
      const auto phase = whole(t.at(1), "touch phase", 0, static_cast<int>(engine::TouchPhase::Cancelled));
      const auto finger = static_cast<int>(whole(t.at(0), "finger", 0, 1000));
      const auto at = [&t](std::size_t i) { return finite(t.at(i), "touch position", -kMostPixels, kMostPixels); };
      in.touches.push_back({finger, static_cast<engine::TouchPhase>(phase), {at(2), at(3)}, {at(4), at(5)}});
    }
  // Keys are stored as the numbers of engine::Key, so reordering that enum would change what saved
  // replays press.
  if (j.contains("keys"))
    for (const auto& k : j.at("keys")) in.keysHeld.insert(static_cast<engine::Key>(whole(k, "key", 0, static_cast<int>(engine::Key::F11))));
  if (j.contains("pointer")) {
    const auto& p = j.at("pointer");
    in.pointerDown = p.at(0).get<bool>();
    in.pointerPressed = p.at(1).get<bool>();
    in.pointerReleased = p.at(2).get<bool>();
    in.pointerPosition = {finite(p.at(3), "pointer position", -kMostPixels, kMostPixels),
                          finite(p.at(4), "pointer position", -kMostPixels, kMostPixels)};
  }
  return in;
}

}  // namespace

// The ordered JSON type keeps keys as inserted, which puts the version first and the long level
// text last.
ordered_json Replay::toJson() const {
  ordered_json j;
  j["replay"] = kVersion;
  j["levelsName"] = levelsName;
  j["level"] = level;
  j["fromStart"] = fromStart;
  j["seed"] = seed;
  j["fps"] = fps;
  // Whole seconds only: a fraction of a second in clockStart is lost in the file.
  j["clockStart"] = std::chrono::duration_cast<std::chrono::seconds>(clockStart.time_since_epoch()).count();
  ordered_json stored = ordered_json::object();
  for (const auto& [key, value] : settings) {
    // The JSON type itself records which alternative was held; fromJson tells a number from a text
    // by it.
    if (const int* n = std::get_if<int>(&value)) stored[key] = *n;
    else stored[key] = std::get<std::string>(value);
  }
  j["settings"] = stored;
  if (!prices.empty()) j["prices"] = prices;
  j["frameCount"] = frameCount;
  ordered_json fs = ordered_json::array();
  for (const ReplayFrame& f : frames) {
    ordered_json frame = {{"frame", f.frame}};
    const ordered_json input = inputJson(f.input);
    if (!input.empty()) frame["input"] = input;
    if (f.screen) frame["screen"] = {(*f.screen)[0], (*f.screen)[1]};
    for (const ReplayAction& a : f.actions) {
      ordered_json action = {{"do", actionName(a.kind)}, {"name", a.name}};
      if (a.kind == ReplayAction::Kind::Type) action["text"] = a.text;
      // The "actions" key comes into being with the first push: operator[] adds a null and
      // push_back turns it into an array. A frame without actions therefore has no such key.
      frame["actions"].push_back(std::move(action));
    }
    fs.push_back(std::move(frame));
  }
  j["frames"] = fs;
  j["final"] = final;
  j["levelsText"] = levelsText;
  return j;
}

// The replay is built in a local and returned only when complete, so a failure halfway gives
// nothing but the message. Parse errors, missing keys, wrong types and the range checks above all
// arrive at the one catch below.
std::optional<Replay> Replay::fromJson(const std::string& text, std::string& error) {
  try {
    const ordered_json j = ordered_json::parse(text);
    // The integer test is needed besides the comparison, because 1.0 would compare equal to 1.
    if (!j.is_object() || !j.contains("replay") || !j.at("replay").is_number_integer() || j.at("replay") != kVersion) {
      error = "not a replay of this version of the game";
      return std::nullopt;
    }
    Replay r;
    r.levelsText = j.at("levelsText").get<std::string>();
    r.levelsName = j.value("levelsName", std::string("levels"));
    r.level = static_cast<int>(whole(j.at("level"), "level", 1, INT32_MAX));
    r.fromStart = j.at("fromStart").get<bool>();
    r.seed = wholeUnsigned(j.at("seed"), "seed");
    r.fps = finite(j.at("fps"), "fps", 1.0, 1000.0);
    // Seconds since 1970, within the years the stored moments are read for (1900 to 2200).
    const std::int64_t clock = whole(j.at("clockStart"), "clockStart", -2300000000LL, 7300000000LL);
    // Where the system clock counts nanoseconds in 64 bits, the upper bound gives 7.3e18, still
    // below the limit of about 9.2e18, so the conversion cannot overflow.
    r.clockStart = std::chrono::system_clock::time_point(std::chrono::seconds(clock));
    for (const auto& [key, value] : j.at("settings").items()) {
      // A number must be whole and fit an int; anything else must be a text, so true or null makes
      // get() throw.
      if (value.is_number()) {
        r.settings[key] = static_cast<int>(whole(value, ("setting " + key).c_str(), INT32_MIN, INT32_MAX));
      } else {
        r.settings[key] = value.get<std::string>();
      }
    }
    if (j.contains("prices")) {
      for (const auto& price : j.at("prices")) r.prices.push_back(price.get<std::string>());
      if (r.prices.size() > 64) throw std::out_of_range("more than 64 prices");
    }
    // The limit below depends on the frame rate: at 30 fps it is 30 * 3600 = 108000 frames, and
    // 108001 is refused. It needs r.fps, which is read and bounded earlier.
    r.frameCount = wholeUnsigned(j.at("frameCount"), "frameCount");
    // A replay comes from outside (a player's report): it may not ask for an endless run.
    if (static_cast<double>(r.frameCount) > static_cast<double>(r.fps) * kMostSeconds)
      throw std::out_of_range("more frames than " + std::to_string(static_cast<int>(kMostSeconds)) + " s of play");
    for (const auto& f : j.at("frames")) {
      ReplayFrame frame;
      frame.frame = wholeUnsigned(f.at("frame"), "frame");
      if (f.contains("input")) frame.input = inputFrom(f.at("input"));
      if (f.contains("screen")) {
        frame.screen = std::array<int, 2>{static_cast<int>(whole(f.at("screen").at(0), "screen", 1, 16384)),
                                          static_cast<int>(whole(f.at("screen").at(1), "screen", 1, 16384))};
      }
      if (f.contains("actions"))
        for (const auto& a : f.at("actions")) {
          ReplayAction action;
          const std::string kind = a.at("do").get<std::string>();
          if (kind == "click") action.kind = ReplayAction::Kind::Click;
          else if (kind == "use") action.kind = ReplayAction::Kind::Use;
          else if (kind == "type") action.kind = ReplayAction::Kind::Type;
          else throw std::out_of_range("action " + kind);
          action.name = a.at("name").get<std::string>();
          if (action.kind == ReplayAction::Kind::Type) action.text = a.at("text").get<std::string>();
          frame.actions.push_back(std::move(action));
        }
      // Frame numbers must rise strictly and stay below frameCount. With a count of 100, frame 99
      // is the last one accepted, and 5 followed by another 5 is refused.
      if (frame.frame >= r.frameCount || (!r.frames.empty() && frame.frame <= r.frames.back().frame))
        throw std::out_of_range("frame " + std::to_string(frame.frame) + " out of order");
      r.frames.push_back(std::move(frame));
    }
    // Taken as it stands, whatever its shape, since it is only compared later; a missing key still
    // throws.
    r.final = j.at("final");
    return r;
  } catch (const std::exception& e) {
    error = std::string("not a readable replay: ") + e.what();
    return std::nullopt;
  }
}

std::map<std::string, std::variant<int, std::string>> storedSettingsOf(const engine::SettingsStore& store) {
  std::map<std::string, std::variant<int, std::string>> out;
  // A marker used as the fallback: when getString hands it back, the key holds no text and is read
  // as a number instead.
  static const std::string kNotText = "\x01not a text\x01";
  for (const std::string& key : store.keys()) {
    const std::string text = store.getString(key, kNotText);
    if (text == kNotText) out[key] = store.getInt(key, 0);
    else out[key] = text;
  }
  return out;
}

// Takes over the actions gathered since the previous call, so action() has to be called before the
// frameRan() of the frame it precedes.
void ReplayRecorder::frameRan(std::uint64_t frame, const engine::InputFrame& in, std::optional<std::array<int, 2>> screen) {
  // Only frames that had input, actions or a new screen size are kept; the others are counted.
  const bool input =
      !in.touches.empty() || !in.keysHeld.empty() || in.pointerDown || in.pointerPressed || in.pointerReleased;
  // The last size starts empty, so the first size given always counts as new. With 1280x720 for
  // frames 0 to 9 and 1920x1080 from 10 on, only frames 0 and 10 carry a size.
  const bool resized = screen && screen != lastScreen_;
  if (input || resized || !pending_.empty()) {
    ReplayFrame f{frame, input ? in : engine::InputFrame{}, pending_, std::nullopt};
    if (resized) f.screen = screen;
    replay_.frames.push_back(std::move(f));
  }
  // A call without a size keeps the last known one, so the same size given again later is not
  // recorded twice.
  if (screen) lastScreen_ = screen;
  // Cleared only after the frame took its copy; otherwise the same actions would be recorded again
  // on the next frame.
  pending_.clear();
}

// Works on a copy, so recording can go on afterwards. frameCount must be greater than the last
// recorded frame number, or fromJson will refuse the file. Actions still pending are not included.
Replay ReplayRecorder::finish(std::uint64_t frameCount, ordered_json final) const {
  Replay r = replay_;
  r.frameCount = frameCount;
  r.final = std::move(final);
  return r;
}

bool writeReplay(const Replay& replay, const std::filesystem::path& file, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // Bytes that are not valid UTF-8 are replaced instead of making dump() throw, so a replay with
  // an odd text can still be written.
  out << replay.toJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace) << "\n";
  out.close();
  // One test covers all failures: a file that did not open, a failed write, and a flush that fails
  // in close(), which is why the stream is closed first.
  if (!out) {
    error = "cannot write the replay " + file.string();
    return false;
  }
  return true;
}

std::optional<Replay> readReplay(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the replay " + file.string();
    return std::nullopt;
  }
  const std::string text(std::istreambuf_iterator<char>(in), {});
  auto r = Replay::fromJson(text, error);
  if (!r) error = file.string() + ": " + error;
  return r;
}

std::string firstDifference(const ordered_json& recorded, const ordered_json& replayed) {
  if (recorded == replayed) return {};
  const ordered_json patch = ordered_json::diff(recorded, replayed);
  // Equality of ordered JSON also compares the order of keys, while the diff does not. Two states
  // with the same keys in another order get here and count as the same.
  if (patch.empty()) return {};
  // Only the first step of the patch is reported. For {"coins":5} against {"coins":7} its path is
  // "/coins" and the result reads "/coins: recorded 5, replayed 7".
  const std::string path = patch[0].value("path", std::string("/"));
  const ordered_json::json_pointer at(path);
  const auto shown = [&](const ordered_json& j) {
    // An object key that one side lacks shows as "nothing" on that side.
    return j.contains(at) ? j.at(at).dump(-1, ' ', false, ordered_json::error_handler_t::replace) : std::string("nothing");
  };
  return path + ": recorded " + shown(recorded) + ", replayed " + shown(replayed);
}

std::optional<ordered_json> playReplay(const Replay& replay, std::string& error) {
  SimOptions o;
  o.levelsText = replay.levelsText;
  o.levelsName = replay.levelsName;
  o.level = replay.level;
  o.fromStart = replay.fromStart;
  o.seed = replay.seed;
  o.fps = replay.fps;
  o.clockStart = replay.clockStart;
  // The copy is captured by the factory below, which therefore does not depend on the caller's
  // replay. Each call fills a new in-memory store with the recorded values.
  const auto stored = replay.settings;
  o.makeSettings = [stored] {
    auto settings = std::make_unique<engine::MemorySettings>();
    for (const auto& [key, value] : stored) {
      if (const int* n = std::get_if<int>(&value)) settings->setInt(key, *n);
      else settings->setString(key, std::get<std::string>(value));
    }
    return settings;
  };
  // The store shows the prices the recorded one did, whatever this machine's locale.
  if (!replay.prices.empty())
    o.makeStore = [prices = replay.prices](engine::MainThreadQueue& q) -> std::unique_ptr<engine::Store> {
      return std::make_unique<engine::ScriptedStore>(q, prices);
    };
  MatchSimulation sim(o);
  if (!sim.playBack(replay, error)) return std::nullopt;
  return sim.finalState();
}

// The status starts at 1, so both early returns report failure just by leaving it; only equal
// final states set it to 0.
ReplayRun replayFile(const std::filesystem::path& file) {
  ReplayRun run;
  std::string error;
  const auto replay = readReplay(file, error);
  if (!replay) {
    run.message = error;
    return run;
  }
  const auto state = playReplay(*replay, error);
  if (!state) {
    run.message = file.string() + ": " + error;
    return run;
  }
  // Kept before the comparison, so the caller gets the reached state even when it differs from the
  // recorded one.
  run.state = *state;
  const std::string difference = firstDifference(replay->final, *state);
  if (difference.empty()) {
    run.message = file.string() + ": the replay reaches the recorded final state after " +
                  std::to_string(replay->frameCount) + " frames";
    run.status = 0;
  } else {
    run.message = file.string() + ": the replay parts from the recorded final state at " + difference;
  }
  return run;
}

}  // namespace scenes
