// What the local store sells: a JSON text resource ("store/catalogue"),
//   {"products": [{"id": "com.example.coins1", "title": "500 Coins",
//                  "priceText": "0,99 €", "priceCents": 99, "currency": "EUR"}, ...]}
// Every field is required; identifiers are unique. A catalogue with any bad entry is
// refused as a whole (it is shipped data, so a half-read one would hide the mistake).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/purchasing/purchasing.h"

namespace engine {

struct CatalogueEntry {
  std::string id;
  ProductMetadata metadata;
};

class ProductCatalogue {
 public:
  // `source` names the text in error messages. On failure `error` tells the JSON
  // path and the problem.
  [[nodiscard]] static std::optional<ProductCatalogue> Parse(std::string_view text, std::string_view source,
                                                             std::string& error);
  // A text resource by path ("store/catalogue").
  [[nodiscard]] static std::optional<ProductCatalogue> Load(std::string_view resourcePath, std::string& error);

  [[nodiscard]] const CatalogueEntry* Find(std::string_view id) const;
  [[nodiscard]] const std::vector<CatalogueEntry>& Entries() const { return entries_; }

 private:
  std::vector<CatalogueEntry> entries_;
};

}  // namespace engine
