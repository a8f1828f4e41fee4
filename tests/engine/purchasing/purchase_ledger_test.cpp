// A damaged ledger: moved aside, never a crash, and no paid purchase recorded before
// the damage is lost.
#include <gtest/gtest.h>

#include <fstream>

#include "store_fixture.h"

namespace engine::purchasingtest {
namespace {

// Writes ledger files by hand, restarts the store on them and compares what the listener receives
// with the state stored afterwards. Line builds one well-formed record, and the tests mix such
// records with damage or with contradicting later lines. A file has to be written before the
// restart, because its content is taken in when the store starts. From there a delivered record
// should reach the listener and end as completed, while completed and failed ones stay silent.
std::string Line(const std::string& tx, const std::string& product, const char* state) {
  return "{\"tx\":\"" + tx + "\",\"product\":\"" + product + "\",\"state\":\"" + state +
         "\",\"created_ms\":1,\"updated_ms\":2,\"priceCents\":99,\"currency\":\"EUR\"}";
}

class LedgerTest : public StoreTest {
 protected:
  // Replaces the whole file. Binary mode keeps the noise bytes as given, and the stream closes on
  // return, so the content is on disk before a restart reads it.
  void Write(const std::string& content) {
    std::ofstream out(LedgerPath(), std::ios::binary | std::ios::trunc);
    out << content;
  }
  [[nodiscard]] std::vector<std::filesystem::path> DamagedCopies() const {
    std::vector<std::filesystem::path> out;
    // The copies are found by prefix, since the rest of the name is not fixed here; rfind with
    // position 0 matches only at the start.
    for (const auto& e : std::filesystem::directory_iterator(hw.dataDir()))
      if (e.path().filename().string().rfind("purchase_ledger.damaged-", 0) == 0) out.push_back(e.path());
    return out;
  }
};

TEST_F(LedgerTest, DamageIsMovedAsideAndPaidPurchasesSurvive) {
  const std::string paid = Line("paid1", kCoins1, "delivered");
  const std::string done = Line("done1", kSpins1, "completed");
  struct Case {
    const char* what;
    std::string content;
    // Counts bad lines, not bad files: the row with a numeric tx and the state "refunded" expects
    // 2, one for each line.
    std::size_t damaged;
    bool paidSurvives = true;
  };
  const Case cases[] = {
      {"garbage between records", paid + "\n#!garbage\n" + done + "\n", 1},
      {"a record cut short by a crash", paid + "\n" + done + "\n{\"tx\":\"late\",\"prod", 1},
      {"binary noise", paid + "\n" + std::string("\x00\xff\xfe\x01", 4) + "\n" + done + "\n", 1},
      {"wrong types and unknown state",
       paid + "\n{\"tx\":5,\"product\":\"x\"}\n" + Line("odd", kCoins1, "refunded") + "\n" + done + "\n", 2},
      {"a line far too long", paid + "\n{\"tx\":\"" + std::string(10000, 'a') + "\"}\n" + done + "\n", 1},
      {"the paid record itself", paid.substr(0, 40) + "\n" + done + "\n", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the copies of the previous row, so that the count of one below belongs to this row
    // alone.
    for (const auto& p : DamagedCopies()) std::filesystem::remove(p);
    Write(c.content);
    // Has to exist before the restart, as the damage is reported while the ledger loads.
    LogCapture log;
    Restart();
    EXPECT_TRUE(log.Has("damaged"));
    ASSERT_NE(service->Ledger(), nullptr);
    EXPECT_EQ(service->Ledger()->DamagedLines(), c.damaged);

    const auto copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u) << "the file as it was is kept aside";
    std::ifstream in(copies[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);

    // Only the last row takes this branch: it cuts the paid record after 40 characters, which
    // leaves an unclosed object with nothing to deliver.
    if (!c.paidSurvives) {
      EXPECT_TRUE(listener->processed.empty()) << "what cannot be read cannot be delivered";
    } else {
      EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{kCoins1}) << "recorded before the damage";
      EXPECT_EQ(StoredState("paid1"), "completed");
    }
    EXPECT_EQ(StoredState("done1"), "completed");

    // A second capture, so that the warning of the first restart cannot be taken for one from this
    // restart.
    LogCapture quiet;
    Restart();  // the rewritten file is clean and nothing comes twice
    EXPECT_FALSE(quiet.Has("damaged"));
    EXPECT_TRUE(listener->processed.empty());
  }
}

TEST_F(LedgerTest, FinishedTransactionsNeverComeBack) {
  // Later lines cannot reopen a completed or failed one; an unfinished one takes its last line.
  Write(Line("a", kCoins1, "completed") + "\n" + Line("a", kCoins1, "delivered") + "\n" +  //
        Line("b", kSpins1, "failed") + "\n" + Line("b", kSpins1, "delivered") + "\n" +     //
        Line("c", kWelcome, "pending") + "\n" + Line("c", kWelcome, "delivered") + "\n");
  Restart();
  // Of the three transactions only c is delivered: a and b were already final on their first line,
  // while c moved from pending to delivered.
  EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{kWelcome});
  EXPECT_EQ(StoredState("a"), "completed");
  EXPECT_EQ(StoredState("b"), "failed");
  EXPECT_EQ(StoredState("c"), "completed");
  EXPECT_TRUE(DamagedCopies().empty());
}

TEST_F(LedgerTest, APurchaseOfAProductNotRegisteredWaitsForARunThatRegistersIt) {
  Write(Line("later", "com.tessel.quillmoor.coinsandspins1", "delivered") + "\n");
  Restart();
  // Nothing is delivered and the record stays in the ledger; the next start, which registers the
  // product, finds it there.
  EXPECT_TRUE(listener->processed.empty());
  Stop();
  StartReady({"com.tessel.quillmoor.coinsandspins1"});
  EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{"com.tessel.quillmoor.coinsandspins1"});
}

TEST_F(LedgerTest, RecordsAreOneLineEachAndTidiedAtTheNextStart) {
  StoreController& store = StartReady();
  confirmation.Queue(PurchaseDecision::Buy());
  store.InitiatePurchase(kCoins1);
  Frame();
  const std::string text = LedgerText();
  // Each change of state adds a line instead of rewriting the record, so one purchase bought and
  // credited leaves three.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "pending, delivered, completed";
  Restart();
  const std::string tidy = LedgerText();
  // The restart folds the three lines into one, and the price has to survive that rewrite.
  EXPECT_EQ(std::count(tidy.begin(), tidy.end(), '\n'), 1) << "one line per transaction after tidying";
  EXPECT_NE(tidy.find("\"priceCents\":99"), std::string::npos);
}

}  // namespace
}  // namespace engine::purchasingtest
