/*
 * Turns a JSON product list into a catalogue, all or nothing: the first bad entry ends the parse
 * with an error naming the source and the entry's index. Load() only fetches the text and hands it
 * to Parse(), which checks each entry's texts, id length, price and uniqueness before keeping it.
 */
#include "engine/platform/purchasing/product_catalogue.h"

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"

namespace engine {
namespace {

constexpr std::size_t kMaxIdLength = 200;

// Writes `out` only on success and `error` only on failure. With `where` as "shop.json:
// products[2]", an empty title reports "shop.json: products[2].title: expected a non-empty text".
bool ReadText(const nlohmann::json& entry, const char* key, const std::string& where, std::string& out,
              std::string& error) {
  auto it = entry.find(key);
  if (it == entry.end()) {
    error = where + ": missing \"" + key + "\"";
    return false;
  }
  if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
    error = where + "." + key + ": expected a non-empty text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::optional<ProductCatalogue> ProductCatalogue::Parse(std::string_view text, std::string_view source,
                                                        std::string& error) {
  const std::string src(source);
  // The final false turns parse exceptions off; broken text gives a discarded value instead.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = src + ": not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object() || !root.contains("products") || !root["products"].is_array()) {
    error = src + ": expected an object with a \"products\" list";
    return std::nullopt;
  }
  ProductCatalogue out;
  const nlohmann::json& list = root["products"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = src + ": products[" + std::to_string(i) + "]";
    const nlohmann::json& e = list[i];
    if (!e.is_object()) {
      error = where + ": expected an object";
      return std::nullopt;
    }
    CatalogueEntry entry;
    // Stops at the first failure, so `error` keeps that field's message.
    if (!ReadText(e, "id", where, entry.id, error) ||
        !ReadText(e, "title", where, entry.metadata.localizedTitle, error) ||
        !ReadText(e, "priceText", where, entry.metadata.localizedPriceText, error) ||
        !ReadText(e, "currency", where, entry.metadata.currencyCode, error))
      return std::nullopt;
    // Counts bytes: 200 pass, 201 fail, and a non-ASCII letter uses more than one.
    if (entry.id.size() > kMaxIdLength) {
      error = where + ".id: longer than " + std::to_string(kMaxIdLength) + " characters";
      return std::nullopt;
    }
    auto price = e.find("priceCents");
    // 0 passes, while 4.99 and even 499.0 are floats and fail. An integer too big for int64 turns
    // negative in the conversion, or was already parsed as a float, so it fails too.
    if (price == e.end() || !price->is_number_integer() || price->get<std::int64_t>() < 0) {
      error = where + ".priceCents: expected a whole number of cents, 0 or more";
      return std::nullopt;
    }
    entry.metadata.priceCents = price->get<std::int64_t>();
    // Runs before the entry is added, so it can match only earlier ones.
    if (out.Find(entry.id)) {
      error = where + ".id: \"" + entry.id + "\" is listed twice";
      return std::nullopt;
    }
    out.entries_.push_back(std::move(entry));
  }
  return out;
}

std::optional<ProductCatalogue> ProductCatalogue::Load(std::string_view resourcePath, std::string& error) {
  std::optional<std::string> text = Resources::LoadText(resourcePath);
  if (!text) {
    error = std::string(resourcePath) + ": resource not found under " + Resources::Root().string();
    return std::nullopt;
  }
  return Parse(*text, resourcePath, error);
}

// Linear, exact match; null for an unknown id. The pointer refers into this catalogue, so it must
// not outlive it.
const CatalogueEntry* ProductCatalogue::Find(std::string_view id) const {
  for (const CatalogueEntry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace engine
