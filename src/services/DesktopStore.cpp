/*
 * Sells products out of a JSON catalogue, with prices written by ICU and the player's own answer
 * in place of a payment service. A parsed catalogue is complete and checked, so the later code
 * uses its prices and currency as they are. connect() keeps the products the game configured,
 * products() matches them to the catalogue by id, and purchase() looks up the id it is given. A
 * purchase goes through ask_, whose answer may come at once or much later, and asking_ holds back
 * a second one until then.
 */
#include "services/DesktopStore.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "engine/Log.h"

namespace services {

namespace {

// Accepts "1.99" and "5"; refuses "", ".5", "5.", "1.2.3", "-1" and "1,99". The text stays a
// decimal string, so no price is rounded by a floating-point type.
bool isAmount(std::string_view t) {
  if (t.empty() || t.front() == '.' || t.back() == '.') return false;
  int dots = 0;
  for (const char c : t) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots <= 1;
}

// Checks the form only, three capital ASCII letters; whether such a currency exists is not looked
// up.
bool isCurrency(std::string_view t) {
  if (t.size() != 3) return false;
  for (const char c : t)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

}  // namespace

std::optional<StoreCatalogue> StoreCatalogue::parse(std::string_view text, std::string& error) {
  // With exceptions turned off, text that is not JSON gives a discarded value, which is not an
  // object and so ends in the same error as a JSON list.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    error = "the catalogue is not a JSON object";
    return std::nullopt;
  }
  StoreCatalogue c;
  // contains() must come first: operator[] on a const JSON object requires the key to be there.
  if (!j.contains("currency") || !j["currency"].is_string() || !isCurrency(j["currency"].get<std::string>())) {
    error = "\"currency\" must be a currency code such as \"EUR\"";
    return std::nullopt;
  }
  c.currency = j["currency"].get<std::string>();
  if (!j.contains("products") || !j["products"].is_array()) {
    error = "\"products\" must be a list";
    return std::nullopt;
  }
  for (const nlohmann::json& p : j["products"]) {
    // Counts from 1. The first bad product ends the parse, so the number of products accepted so
    // far plus one is the position of this one in the list.
    const std::string at = "product " + std::to_string(c.products.size() + 1) + ": ";
    if (!p.is_object()) {
      error = at + "not an object";
      return std::nullopt;
    }
    Product product;
    // Copies a text that is present and not empty into out; otherwise returns false and leaves out
    // alone.
    const auto field = [&](const char* key, std::string& out) {
      if (!p.contains(key) || !p[key].is_string() || p[key].get<std::string>().empty()) return false;
      out = p[key].get<std::string>();
      return true;
    };
    if (!field("id", product.id) || !field("storeId", product.storeId)) {
      error = at + "\"id\" and \"storeId\" must be texts";
      return std::nullopt;
    }
    // Compared as long long, so that a number too large for an int is refused here and not cut
    // down by the get<int>() below.
    if (!p.contains("coins") || !p["coins"].is_number_integer() || p["coins"].get<long long>() <= 0 ||
        p["coins"].get<long long>() > 1'000'000) {
      error = at + "\"coins\" must be a whole number from 1 to 1000000";
      return std::nullopt;
    }
    product.coins = p["coins"].get<int>();
    if (!field("price", product.price) || !isAmount(product.price)) {
      error = at + "\"price\" must be a decimal amount such as \"1.99\"";
      return std::nullopt;
    }
    // find() returns the first match, so a second product with the same id could never be reached.
    if (c.find(product.id)) {
      error = at + "\"" + product.id + "\" is listed twice";
      return std::nullopt;
    }
    c.products.push_back(std::move(product));
  }
  return c;
}

// The pointer points into products and lasts only while that vector is unchanged. An unknown id
// gives null.
const StoreCatalogue::Product* StoreCatalogue::find(std::string_view id) const {
  for (const Product& p : products)
    if (p.id == id) return &p;
  return nullptr;
}

std::string formatPrice(std::string_view amount, std::string_view currency, std::string_view locale) {
  // ICU calls do nothing once status holds a failure, so one status can run through all the steps
  // and be tested at the end.
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString code = icu::UnicodeString::fromUTF8(icu::StringPiece(currency.data(), static_cast<int32_t>(currency.size())));
  const icu::CurrencyUnit unit(code.getTerminatedBuffer(), status);
  const icu::Locale where(std::string(locale).c_str());
  if (U_SUCCESS(status) && !where.isBogus()) {
    // The amount is handed over as decimal text, so ICU formats exactly the digits of the
    // catalogue.
    const icu::number::FormattedNumber n = icu::number::NumberFormatter::withLocale(where).unit(unit).formatDecimal(
        icu::StringPiece(amount.data(), static_cast<int32_t>(amount.size())), status);
    icu::UnicodeString out = n.toString(status);
    if (U_SUCCESS(status)) {
      std::string utf8;
      out.toUTF8String(utf8);
      return utf8;
    }
  }
  // Reached on any ICU failure: "1.99" and "EUR" give "1.99 EUR".
  return std::string(amount) + " " + std::string(currency);
}

// The first variable that is set and not empty decides, in the order of the list.
std::string playerLocale() {
  for (const char* name : {"LC_ALL", "LC_MONETARY", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string s(v);
    // "it_IT.UTF-8" -> "it_IT"; "C" and "POSIX" name no language.
    s = s.substr(0, s.find_first_of(".@"));
    // Ends the search instead of trying the next name: with LC_ALL=C and LANG=it_IT the result is
    // "en_US", since the stronger variable has spoken.
    if (s == "C" || s == "POSIX") break;
    return s;
  }
  return "en_US";
}

DesktopStore::DesktopStore(engine::MainThreadQueue& completions, StoreCatalogue catalogue, std::string locale, Ask ask)
    : Store(completions), catalogue_(std::move(catalogue)), locale_(std::move(locale)), ask_(std::move(ask)) {}

void DesktopStore::connect(std::vector<engine::StoreProduct> products) {
  // Kept even when the catalogue is empty, so products() still lists them, as not available.
  configured_ = std::move(products);
  if (catalogue_.products.empty()) {
    notifyInitialiseFailed("no products in the catalogue");
    return;
  }
  // Set before the notification, so that isInitialised() is already true for whoever receives it.
  initialised_ = true;
  notifyInitialised();
}

std::vector<engine::StoreProductInfo> DesktopStore::products() const {
  std::vector<engine::StoreProductInfo> out;
  for (const engine::StoreProduct& p : configured_) {
    // A configured product that the catalogue lacks stays in the list with an empty price and
    // marked unavailable.
    const StoreCatalogue::Product* c = catalogue_.find(p.id);
    out.push_back({p.id, p.storeId, c ? formatPrice(c->price, catalogue_.currency, locale_) : std::string(),
                   initialised_ && c != nullptr});
  }
  return out;
}

std::string DesktopStore::question(std::string_view productId) const {
  const StoreCatalogue::Product* c = catalogue_.find(productId);
  if (!c) return {};
  return "Buy " + std::to_string(c->coins) + " coins for " + formatPrice(c->price, catalogue_.currency, locale_) + "?";
}

void DesktopStore::purchase(std::string_view productId) {
  // A copy, because the answer may come after the caller's text has gone.
  const std::string id(productId);
  if (!catalogue_.find(id) || !ask_) {
    notifyPurchaseFailed(id, "ProductUnavailable");
    return;
  }
  // One question at a time, as a platform store shows one payment sheet.
  if (asking_) {
    notifyPurchaseFailed(id, "ExistingPurchasePending");
    return;
  }
  // Set before ask_ is called: an answer given inside that call clears it again, and setting it
  // afterwards would block every later purchase.
  asking_ = true;
  ask_(question(id), [this, id, alive = std::weak_ptr<bool>(alive_)](bool buy) {
    // Tested before any member is touched, since this dangles once the store is gone.
    if (alive.expired()) return;
    // Cleared for both answers, before the notification, so the player can start another purchase.
    asking_ = false;
    if (!buy) {
      notifyPurchaseFailed(id, "UserCancelled");
      return;
    }
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // The counter keeps two purchases within one millisecond apart: at 5000 ms after the epoch the
    // first two would be "desktop-5000-1" and "desktop-5000-2".
    notifyPurchaseMade({id, "desktop-" + std::to_string(ms) + "-" + std::to_string(++transactions_), now});
  });
}

}  // namespace services
