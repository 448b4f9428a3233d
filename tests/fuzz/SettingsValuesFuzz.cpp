// The stored settings: any sequence of writes, deletions and restarts, with any keys and values,
// leaves the SQLite store holding exactly what the in-memory store holds, before and after it is
// opened again, and the file stays sound.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "engine/Settings.h"
#include "services/SqliteSettings.h"

namespace {

namespace fs = std::filesystem;

std::string describe(const engine::SettingsStore& s) {
  std::string out;
  for (const std::string& key : s.keys()) {
    out += "[" + key + "] ";
    if (s.getInt(key, -7) == -7 && s.getInt(key, -8) == -8) out += "\"" + s.getString(key) + "\"\n";
    else out += std::to_string(s.getInt(key)) + "\n";
  }
  return out;
}

void requireSame(const engine::SettingsStore& stored, const engine::SettingsStore& model, const char* when) {
  const std::string a = describe(stored), b = describe(model);
  fuzz::require(a == b, when, "stored:\n" + a + "expected:\n" + b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path folder = fs::temp_directory_path() / ("passo-fuzz-settings-" + std::to_string(getpid()));
  fs::remove_all(folder);
  const fs::path file = folder / "settings.db";
  fuzz::Input in(data, size);
  engine::MemorySettings model;
  auto store = std::make_unique<services::SqliteSettings>(file);
  // A handful of keys, so that writes meet earlier ones; now and then a key of any bytes.
  const auto key = [&in] { return in.range(0, 7) == 0 ? in.text(12) : std::string(1, static_cast<char>('a' + in.range(0, 4))); };
  for (int step = 0; step < 12 && !in.empty(); ++step) {
    switch (in.range(0, 5)) {
      case 0:
      case 1: {
        const std::string k = key();
        const int v = static_cast<int>(static_cast<std::uint32_t>(in.range(0, 65535)) << 16 | static_cast<std::uint32_t>(in.range(0, 65535)));
        store->setInt(k, v);
        model.setInt(k, v);
        break;
      }
      case 2:
      case 3: {
        const std::string k = key();
        const std::string v = in.text(40);
        store->setString(k, v);
        model.setString(k, v);
        break;
      }
      case 4: {
        const std::string k = key();
        store->deleteKey(k);
        model.deleteKey(k);
        break;
      }
      default:
        if (in.range(0, 3) == 0) {
          store->deleteAll();
          model.deleteAll();
        } else {
          store.reset();
          store = std::make_unique<services::SqliteSettings>(file);
          fuzz::require(!store->storageProblem().has_value(), "the file opens as it was left",
                        store->storageProblem().value_or(""));
        }
        break;
    }
    fuzz::require(!store->storageProblem().has_value(), "every write is stored", store->storageProblem().value_or(""));
    requireSame(*store, model, "the store holds what was written");
  }
  store.reset();
  const services::SqliteSettings again(file);
  fuzz::require(!again.storageProblem().has_value(), "the file opens sound", again.storageProblem().value_or(""));
  requireSame(again, model, "the file holds what was written");
  return 0;
}
