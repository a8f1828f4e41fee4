// The shipped catalogue sells every pack the game configuration lists; a broken
// catalogue is refused with an error that says where.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "engine/platform/purchasing/product_catalogue.h"

namespace engine {
namespace {

// Checks the shipped catalogue against the pack lists of the game configuration, then checks that
// malformed texts are refused. Loading and parsing report alike: an empty optional on failure,
// with the message in the caller's error string. The first test looks each storeId up with Find,
// so a pack added to the configuration without a catalogue entry fails here. The second is a table
// that pairs each broken text with a fragment its error has to contain.
TEST(ProductCatalogue, SellsEveryPackOfTheGameConfiguration) {
  std::string error;
  std::optional<ProductCatalogue> catalogue = ProductCatalogue::Load("store/catalogue", error);
  ASSERT_TRUE(catalogue) << error;

  std::optional<std::string> text = Resources::LoadText("game_configuration");
  ASSERT_TRUE(text);
  nlohmann::json config = nlohmann::json::parse(*text);
  // The counter and the flag keep this test from passing on nothing: with three empty lists the
  // loop body would never run.
  int packs = 0;
  bool welcome = false;
  for (const char* list : {"iapItemsCoins", "iapItemsSpins", "iapItemsSpinsAndCoins"}) {
    ASSERT_TRUE(config.contains(list)) << list;
    for (const auto& item : config[list]) {
      const std::string id = item.at("storeId").get<std::string>();
      const CatalogueEntry* e = catalogue->Find(id);
      // A fatal check, because the lines after it dereference the entry.
      ASSERT_NE(e, nullptr) << id << " from " << list << " is not in the catalogue";
      EXPECT_FALSE(e->metadata.localizedTitle.empty());
      EXPECT_FALSE(e->metadata.localizedPriceText.empty());
      EXPECT_GT(e->metadata.priceCents, 0) << id;
      welcome = welcome || id.ends_with("welcomepack1");
      ++packs;
    }
  }
  EXPECT_GT(packs, 0);
  EXPECT_TRUE(welcome) << "the welcome pack is sold";
}

TEST(ProductCatalogue, RefusesBrokenTextsSayingWhere) {
  // One valid entry with three uses: alone it must parse, ahead of a bad entry it moves the
  // reported index to products[1], and listed twice it is the duplicate.
  const std::string good = R"({"id":"a","title":"A","priceText":"1 €","priceCents":100,"currency":"EUR"})";
  struct Case {
    std::string text;
    const char* where;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "\"products\" list"},
      {R"({"products":{}})", "\"products\" list"},
      {R"({"products":[7]})", "products[0]: expected an object"},
      {R"({"products":[{"title":"A","priceText":"1 €","priceCents":1,"currency":"EUR"}]})",
       "products[0]: missing \"id\""},
      {R"({"products":[{"id":"","title":"A","priceText":"1 €","priceCents":1,"currency":"EUR"}]})", "products[0].id"},
      {R"({"products":[)" + good + R"(,{"id":"b","title":5,"priceText":"1","priceCents":1,"currency":"EUR"}]})",
       "products[1].title"},
      {R"({"products":[{"id":"a","title":"A","priceText":"1 €","priceCents":-1,"currency":"EUR"}]})",
       "products[0].priceCents"},
      {R"({"products":[{"id":"a","title":"A","priceText":"1 €","priceCents":1.5,"currency":"EUR"}]})",
       "products[0].priceCents"},
      {R"({"products":[)" + good + "," + good + "]}", "products[1].id: \"a\" is listed twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ProductCatalogue::Parse(c.text, "store/test", error)) << c.text;
    EXPECT_NE(error.find("store/test"), std::string::npos) << error;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  std::string error;
  // The counterpart to the table: the same entry in the same wrapper parses, so the refusals above
  // come from the damage and not from the template.
  auto ok = ProductCatalogue::Parse(R"({"products":[)" + good + "]}", "store/test", error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->Find("a")->metadata.priceCents, 100);
}

}  // namespace
}  // namespace engine
