#pragma once

#include <string>

namespace engine {

// One field of a form sent to a server: a name and its value, sent in the order given.
struct FormField {
  std::string name;
  std::string value;

  friend bool operator==(const FormField&, const FormField&) = default;
};

}  // namespace engine
