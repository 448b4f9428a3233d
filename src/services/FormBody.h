#pragma once

// The body of a form post as the game's HTTP clients send it (application/x-www-form-urlencoded,
// as libcurl's curl_easy_escape writes it): name=value pairs in the order given, joined by "&",
// every byte but ASCII letters, digits and "-._~" written as %XX with capital hexadecimal digits.
// The browser's client builds its bodies with it, so both clients sign and send the same bytes.

#include <string>
#include <vector>

#include "engine/FormField.h"

namespace services {

std::string formBody(const std::vector<engine::FormField>& form);

}  // namespace services
