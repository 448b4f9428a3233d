/*
 * Asks the page for navigator.onLine and counts anything but an explicit false as reachable.
 */
#include "services/web/BrowserReachability.h"

#include <emscripten/emscripten.h>

EM_JS(int, passo_browser_online, (), { return navigator.onLine === false ? 0 : 1; });

namespace services {

bool BrowserReachability::reachable() const { return passo_browser_online() != 0; }

}  // namespace services
