#pragma once

// The browser's localStorage as the settings' text storage (services/StorageSettings.h): every
// write is in the storage when the call returns and is there after a reload of the page. A
// browser that keeps no storage (switched off, or full) refuses, and the settings stay in memory.

#include "services/StorageSettings.h"

namespace services {

class LocalStorage final : public TextStorage {
 public:
  std::map<std::string, std::string> entries(std::string_view prefix) const override;
  bool write(const std::string& name, const std::string& value) override;
  bool remove(const std::string& name) override;
};

}  // namespace services
