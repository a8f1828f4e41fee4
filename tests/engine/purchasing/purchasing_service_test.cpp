// The local store end to end: initialisation, products, every purchase outcome, and
// what the ledger keeps across runs (including a process killed mid-purchase).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/object.h"
#include "store_fixture.h"

namespace engine::purchasingtest {
namespace {

// ---- Reasons -----------------------------------------------------------------------

TEST(PurchaseReasons, KeepTheirNumbersAndNames) {
  // The game shows a text per number; a renumbered reason would show the wrong one.
  struct Case {
    PurchaseFailureReason reason;
    int value;
    const char* name;
  };
  // Each row is checked three ways: enumerator to number, enumerator to name, and name back to
  // enumerator.
  const Case cases[] = {
      {PurchaseFailureReason::PurchasingUnavailable, 0, "PurchasingUnavailable"},
      {PurchaseFailureReason::ExistingPurchasePending, 1, "ExistingPurchasePending"},
      {PurchaseFailureReason::ProductUnavailable, 2, "ProductUnavailable"},
      {PurchaseFailureReason::SignatureInvalid, 3, "SignatureInvalid"},
      {PurchaseFailureReason::UserCancelled, 4, "UserCancelled"},
      {PurchaseFailureReason::PaymentDeclined, 5, "PaymentDeclined"},
      {PurchaseFailureReason::DuplicateTransaction, 6, "DuplicateTransaction"},
      {PurchaseFailureReason::Unknown, 7, "Unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.reason), c.value) << c.name;
    EXPECT_STREQ(ToString(c.reason), c.name);
    EXPECT_EQ(ParsePurchaseFailureReason(c.name), c.reason);
  }
  // A number outside the list gets the name "Unknown" rather than a failure, so a bad value can
  // still be printed.
  EXPECT_STREQ(ToString(static_cast<PurchaseFailureReason>(12)), "Unknown");
  // Parsing is case-sensitive: a lower-case first letter gives no value, and "buy" below is
  // refused for the same reason.
  EXPECT_FALSE(ParsePurchaseFailureReason("userCancelled"));
  EXPECT_EQ(ParseInitializationFailureReason("AppNotKnown"), InitializationFailureReason::AppNotKnown);
  EXPECT_EQ(PurchaseDecision::Parse("Buy"), PurchaseDecision::Buy());
  EXPECT_EQ(PurchaseDecision::Parse("Cancel"), PurchaseDecision::Cancel());
  // Besides Buy and Cancel, a decision may be the name of a failure reason, which becomes a Fail
  // with that reason.
  EXPECT_EQ(PurchaseDecision::Parse("PaymentDeclined"), PurchaseDecision::Fail(PurchaseFailureReason::PaymentDeclined));
  EXPECT_FALSE(PurchaseDecision::Parse("buy"));
}

TEST(StoreOptions, ComeFromTheEnvironment) {
  struct Case {
    // A null in one of these three fields means the variable is not set at all, which is a
    // different case from the empty string in the last row.
    const char* failInit;
    const char* delayMs;
    const char* answer;
    std::optional<InitializationFailureReason> wantFail;
    // In microseconds, while the variable holds milliseconds: "250" becomes 250000.
    Micros wantDelay;
    std::optional<PurchaseDecision> wantAnswer;
  };
  // A delay counts only if the whole text is a number that is not negative: "12abc" gives 0 and
  // not 12, and "-5" gives 0 too.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, std::nullopt, 0, std::nullopt},
      {"NoProductsAvailable", "250", "Buy", InitializationFailureReason::NoProductsAvailable, 250000,
       PurchaseDecision::Buy()},
      {"AppNotKnown", "0", "DuplicateTransaction", InitializationFailureReason::AppNotKnown, 0,
       PurchaseDecision::Fail(PurchaseFailureReason::DuplicateTransaction)},
      {"Broken", "-5", "Maybe", std::nullopt, 0, std::nullopt},  // each ignored with a warning
      {"", "12abc", "", std::nullopt, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // The environment belongs to the whole process, so each row sets or clears all three
    // variables; otherwise a value from the row before would leak in. The last argument of setenv
    // makes it overwrite.
    auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
    set("TESSEL_STORE_FAIL_INIT", c.failInit);
    set("TESSEL_STORE_INIT_DELAY_MS", c.delayMs);
    set("TESSEL_STORE_ANSWER", c.answer);
    LogCapture log;
    LocalStoreOptions o = LocalStoreOptions::FromEnvironment();
    EXPECT_EQ(o.failInitialization, c.wantFail) << (c.failInit ? c.failInit : "-");
    EXPECT_EQ(o.initializeDelay, c.wantDelay) << (c.delayMs ? c.delayMs : "-");
    EXPECT_EQ(o.scriptedAnswer, c.wantAnswer) << (c.answer ? c.answer : "-");
  }
  ::unsetenv("TESSEL_STORE_FAIL_INIT");
  ::unsetenv("TESSEL_STORE_INIT_DELAY_MS");
  ::unsetenv("TESSEL_STORE_ANSWER");
}

// ---- Initialisation -------------------------------------------------------------------

TEST_F(StoreTest, InitialisesOnALaterFrame) {
  Start();
  EXPECT_EQ(listener->initialized, 0) << "never from inside the initialise call";
  // Until the first frame the service is only initialising, and it hands out no controller.
  EXPECT_EQ(service->GetState(), PurchasingService::State::Initializing);
  EXPECT_EQ(service->Controller(), nullptr);
  Frame();
  EXPECT_EQ(listener->initialized, 1);
  ASSERT_NE(listener->controller, nullptr);
  EXPECT_NE(listener->extensions, nullptr);
  EXPECT_EQ(listener->controller, service->Controller());
  EXPECT_TRUE(listener->initFailures.empty());
  // Further frames must not report the initialisation again.
  Frame(3);
  EXPECT_EQ(listener->initialized, 1);

  LogCapture log;
  // Initialises a service that is already up. The listener keeps its count of one and the log
  // names the reason.
  InitializePurchasing(*listener, StoreConfiguration(service.get()).AddProduct(kCoins1, ProductType::Consumable));
  Frame();
  EXPECT_EQ(listener->initialized, 1) << "a second initialise is refused";
  EXPECT_TRUE(log.Has("already"));
}

TEST_F(StoreTest, ADelayHoldsInitialisationBack) {
  LocalStoreOptions o;
  o.initializeDelay = SecondsToMicros(0.5);
  Start({kCoins1}, o);
  // The delay is half a second: at 0.4 seconds nothing has happened, and at 0.6 the listener has
  // heard.
  hw.RunFor(0.4);
  EXPECT_EQ(listener->initialized, 0);
  hw.RunFor(0.2);
  EXPECT_EQ(listener->initialized, 1);
}

TEST_F(StoreTest, InitialisationFailsWithItsReason) {
  struct Case {
    const char* what;
    std::vector<std::string> ids;
    // Prepares one failure, either through the options or by putting something in the way on disk.
    // It runs before Start, which takes the options.
    std::function<void(LocalStoreOptions&, const std::filesystem::path& dataDir)> setUp;
    InitializationFailureReason want;
  };
  const Case cases[] = {
      {"forced unavailable",
       {kCoins1},
       [](auto& o, auto&) { o.failInitialization = InitializationFailureReason::PurchasingUnavailable; },
       InitializationFailureReason::PurchasingUnavailable},
      {"forced no products",
       {kCoins1},
       [](auto& o, auto&) { o.failInitialization = InitializationFailureReason::NoProductsAvailable; },
       InitializationFailureReason::NoProductsAvailable},
      {"forced app not known",
       {kCoins1},
       [](auto& o, auto&) { o.failInitialization = InitializationFailureReason::AppNotKnown; },
       InitializationFailureReason::AppNotKnown},
      {"nothing registered", {}, [](auto&, auto&) {}, InitializationFailureReason::NoProductsAvailable},
      {"nothing registered is sold",
       {"com.example.nothing"},
       [](auto&, auto&) {},
       InitializationFailureReason::NoProductsAvailable},
      {"catalogue missing",
       {kCoins1},
       [](auto& o, auto&) { o.catalogue = "store/no_such_catalogue"; },
       InitializationFailureReason::PurchasingUnavailable},
      {"ledger folder is a file",
       {kCoins1},
       [](auto& o, const std::filesystem::path& dir) {
         // The name meant for the ledger's folder is taken by a plain file, so no ledger can be
         // kept beneath it. The temporary stream closes at the end of the statement.
         o.folder = dir / "blocked";
         std::ofstream(o.folder) << "x";
       },
       InitializationFailureReason::PurchasingUnavailable},
      {"ledger file is a folder",
       {kCoins1},
       [](auto&, const std::filesystem::path& dir) {
         // A folder sits where the ledger file belongs, so the path cannot be opened as a file.
         std::filesystem::create_directories(dir / PurchaseLedger::kFileName);
       },
       InitializationFailureReason::PurchasingUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    LocalStoreOptions o;
    c.setUp(o, hw.dataDir());
    Start(c.ids, o);
    // Failures, like successes, wait for a frame: nothing may arrive from inside Start.
    EXPECT_TRUE(listener->initFailures.empty());
    Frame();
    EXPECT_EQ(listener->initFailures, std::vector<InitializationFailureReason>{c.want});
    EXPECT_EQ(listener->initialized, 0);
    EXPECT_EQ(service->GetState(), PurchasingService::State::Failed);
    EXPECT_FALSE(log.warnings.empty()) << "a failure says why in the log";
    Stop();
    std::error_code ec;
    // Clears the ledger for the next row. One row makes a folder of that name, hence remove_all,
    // and the error code keeps a missing path from throwing.
    std::filesystem::remove_all(hw.dataDir() / PurchaseLedger::kFileName, ec);
  }
}

TEST_F(StoreTest, WithoutAServiceInitialisationFailsAtOnce) {
  RecordingListener l;
  // A precondition: an instance left installed by another test would be picked up by Standard
  // below.
  ASSERT_EQ(PurchasingService::Instance(), nullptr);
  InitializePurchasing(l, StoreConfiguration::Standard().AddProduct(kCoins1, ProductType::Consumable));
  // No frame is run before this check. Without a service the failure has to come from inside the
  // call.
  EXPECT_EQ(l.initFailures,
            std::vector<InitializationFailureReason>{InitializationFailureReason::PurchasingUnavailable});
}

TEST_F(StoreTest, TheStandardConfigurationUsesTheInstalledService) {
  Start({});
  PurchasingService::SetInstance(service.get());
  StoreConfiguration c = StoreConfiguration::Standard().AddProduct(kCoins1, ProductType::Consumable);
  // Adds the same identifier a second time; the product list must stay at one entry.
  c.AddProduct(kCoins1, ProductType::Consumable);
  EXPECT_EQ(c.Service(), service.get());
  EXPECT_EQ(c.Products().size(), 1u) << "a repeated identifier is registered once";
  Stop();
  // Without this the global pointer would be left pointing at a destroyed service, and the next
  // Standard configuration would use it.
  EXPECT_EQ(PurchasingService::Instance(), nullptr) << "a dying service uninstalls itself";
}

TEST_F(StoreTest, ASecondGameOnTheSameLedgerIsRefusedUntilTheFirstStops) {
  StartReady();
  PurchasingService second;
  // The second service needs its own place in the world, as it reports its outcomes from the frame
  // loop.
  hw.world().AddSystem(&second);
  RecordingListener other;
  LogCapture log;
  InitializePurchasing(other, StoreConfiguration(&second).AddProduct(kCoins1, ProductType::Consumable));
  Frame();
  EXPECT_EQ(other.initFailures,
            std::vector<InitializationFailureReason>{InitializationFailureReason::PurchasingUnavailable});
  EXPECT_TRUE(log.Has("another running game"));

  // Stopping the first service releases the ledger. The refused service is then initialised again
  // as it is, so a failure does not use it up.
  Stop();  // the first one goes; a retry now works
  InitializePurchasing(other, StoreConfiguration(&second).AddProduct(kCoins1, ProductType::Consumable));
  Frame();
  EXPECT_EQ(other.initialized, 1);
  // The service is a local and the world outlives it, so it has to be taken out first.
  hw.world().RemoveSystem(&second);
}

// ---- Products -------------------------------------------------------------------------

TEST_F(StoreTest, ProductsCarryTheirLocalisedTexts) {
  LogCapture log;
  StoreController& store = StartReady({kCoins1, kWelcome, "com.tessel.quillmoor.retired"});
  struct Case {
    std::string id;
    const char* title;
    const char* price;
    // The price as a whole number of cents, beside the text shown to the player: "2,79 €" goes
    // with 279.
    std::int64_t cents;
  };
  const Case cases[] = {
      {kCoins1, "500 Coins", "0,99 €", 99},
      {kWelcome, "Welcome Pack", "2,79 €", 279},
  };
  for (const Case& c : cases) {
    const Product* p = store.Products().WithId(c.id);
    ASSERT_NE(p, nullptr) << c.id;
    EXPECT_EQ(p->definition.id, c.id);
    EXPECT_EQ(p->definition.type, ProductType::Consumable);
    EXPECT_EQ(p->metadata.localizedTitle, c.title);
    EXPECT_EQ(p->metadata.localizedPriceText, c.price);
    EXPECT_EQ(p->metadata.priceCents, c.cents);
    EXPECT_EQ(p->metadata.currencyCode, "EUR");
  }
  // Three identifiers were registered and two are sold, so the store offers only what is in both
  // lists.
  EXPECT_EQ(store.Products().All().size(), 2u);
  EXPECT_EQ(store.Products().WithId(kSpins1), nullptr) << "sold, but not registered";
  EXPECT_EQ(store.Products().WithId("com.tessel.quillmoor.retired"), nullptr) << "registered, but not sold";
  EXPECT_TRUE(log.Has("com.tessel.quillmoor.retired is not in the catalogue"));
}

// ---- Purchases -------------------------------------------------------------------------

TEST_F(StoreTest, EveryAnswerOfThePlayerHasItsOutcome) {
  // Cancel and Fail with UserCancelled both appear here, and both have to end in the same way.
  std::vector<PurchaseDecision> decisions = {PurchaseDecision::Buy(), PurchaseDecision::Cancel()};
  for (int i = 0; i < kPurchaseFailureReasonCount; ++i)
    decisions.push_back(PurchaseDecision::Fail(static_cast<PurchaseFailureReason>(i)));

  StoreController& store = StartReady();
  for (const PurchaseDecision& d : decisions) {
    SCOPED_TRACE(d.buy ? "Buy" : ToString(d.reason));
    listener->processed.clear();
    listener->failures.clear();
    // Queued before the purchase, because a queued answer is given while InitiatePurchase is still
    // running.
    confirmation.Queue(d);
    store.InitiatePurchase(kSpins1);
    ASSERT_FALSE(confirmation.Asked().empty());
    // The transaction identifier from the question ties the listener's outcome and the ledger's
    // record together below.
    const PurchaseRequest asked = confirmation.Asked().back();
    EXPECT_EQ(asked.product.definition.id, kSpins1);
    EXPECT_EQ(asked.product.metadata.localizedPriceText, "0,99 €");
    EXPECT_TRUE(listener->processed.empty() && listener->failures.empty()) << "outcomes come from the frame loop";
    // One frame delivers the outcome and settles the transaction. The next round buys the same
    // pack, which would be refused if this one were still pending.
    Frame();
    if (d.buy) {
      ASSERT_EQ(listener->ProcessedIds(), std::vector<std::string>{kSpins1});
      EXPECT_EQ(listener->processed[0].transactionId, asked.transactionId);
      EXPECT_EQ(listener->processed[0].metadata.localizedTitle, "10 Spins");
      EXPECT_TRUE(listener->failures.empty());
      EXPECT_EQ(StoredState(asked.transactionId), "completed");
    } else {
      EXPECT_TRUE(listener->processed.empty());
      ASSERT_EQ(listener->failures.size(), 1u);
      EXPECT_EQ(listener->failures[0].first.definition.id, kSpins1);
      EXPECT_EQ(listener->failures[0].first.metadata.localizedTitle, "10 Spins") << "the game shows the title";
      EXPECT_EQ(listener->failures[0].second, d.reason);
      EXPECT_EQ(StoredState(asked.transactionId), "failed");
      // The ledger keeps the reason by name as well as the state.
      EXPECT_NE(LedgerText().find(std::string("\"reason\":\"") + ToString(d.reason) + "\""), std::string::npos);
    }
  }
  // Nothing of it comes back in the next run.
  Restart();
  Frame(2);
  EXPECT_TRUE(listener->processed.empty());
}

TEST_F(StoreTest, ProductsThatAreNotSoldFailAsUnavailable) {
  StoreController& store = StartReady({kCoins1, "com.tessel.quillmoor.retired"});
  // Three ways of not being sold: registered but missing from the catalogue, never heard of, and
  // empty.
  for (const std::string id : {"com.tessel.quillmoor.retired", "no.such.product", ""}) {
    SCOPED_TRACE(id);
    listener->failures.clear();
    store.InitiatePurchase(id);
    Frame();
    ASSERT_EQ(listener->failures.size(), 1u);
    // There is no product for these, yet the failure still carries one with the requested
    // identifier, so the game can tell which request failed.
    EXPECT_EQ(listener->failures[0].first.definition.id, id);
    EXPECT_EQ(listener->failures[0].second, PurchaseFailureReason::ProductUnavailable);
  }
  EXPECT_TRUE(confirmation.Asked().empty()) << "the player is never asked about those";
  // Holds if there is no ledger file at all, and otherwise asks that the unknown identifier was
  // not written to it.
  EXPECT_FALSE(std::filesystem::exists(LedgerPath()) && LedgerText().find("no.such") != std::string::npos);
}

TEST_F(StoreTest, OnePurchaseAtATime) {
  StoreController& store = StartReady();
  store.InitiatePurchase(kCoins1);  // waits for the player
  // The first question is still open, so this request fails at the next frame without reaching the
  // player, and the first purchase goes on undisturbed.
  store.InitiatePurchase(kSpins1);
  Frame();
  ASSERT_EQ(listener->failures.size(), 1u);
  EXPECT_EQ(listener->failures[0].first.definition.id, kSpins1);
  EXPECT_EQ(listener->failures[0].second, PurchaseFailureReason::ExistingPurchasePending);
  EXPECT_EQ(confirmation.Asked().size(), 1u);

  ASSERT_TRUE(confirmation.AnswerOldest(PurchaseDecision::Buy()));
  EXPECT_FALSE(confirmation.AnswerOldest(PurchaseDecision::Buy())) << "only one question was open";
  Frame();
  EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{kCoins1});
  // The finished purchase no longer blocks the store, so another pack can be bought in the same
  // run.
  confirmation.Queue(PurchaseDecision::Buy());
  store.InitiatePurchase(kSpins1);  // free again
  Frame();
  EXPECT_EQ(listener->ProcessedIds(), (std::vector<std::string>{kCoins1, kSpins1}));
}

TEST_F(StoreTest, WithoutAConfirmationPurchasesAreUnavailable) {
  StoreController& store = StartReady();
  // Takes away the only way to ask the player; the purchase then has to fail instead of waiting
  // for an answer that cannot come.
  service->SetConfirmation(nullptr);
  LogCapture log;
  store.InitiatePurchase(kCoins1);
  Frame();
  ASSERT_EQ(listener->failures.size(), 1u);
  EXPECT_EQ(listener->failures[0].second, PurchaseFailureReason::PurchasingUnavailable);
}

TEST_F(StoreTest, AScriptedAnswerReplacesTheConfirmation) {
  LocalStoreOptions o;
  o.scriptedAnswer = PurchaseDecision::Fail(PurchaseFailureReason::SignatureInvalid);
  Start({kCoins1}, o);
  Frame();
  listener->controller->InitiatePurchase(kCoins1);
  Frame();
  // The fixture's confirmation is installed but never asked, because the scripted answer takes its
  // place.
  EXPECT_TRUE(confirmation.Asked().empty());
  ASSERT_EQ(listener->failures.size(), 1u);
  EXPECT_EQ(listener->failures[0].second, PurchaseFailureReason::SignatureInvalid);
}

// ---- Across runs ---------------------------------------------------------------------

TEST_F(StoreTest, APaidPurchaseNotYetCompletedIsDeliveredAgainOnce) {
  StoreController& store = StartReady();
  confirmation.Queue(PurchaseDecision::Buy());
  store.InitiatePurchase(kWelcome);
  // No frame has run yet, but the queued answer was already taken, so the transaction has its
  // identifier and its record.
  const std::string tx = confirmation.Asked().back().transactionId;
  EXPECT_EQ(StoredState(tx), "delivered") << "paid and on disk before the game hears of it";
  Stop();  // the game ends before the frame that would have delivered it
  EXPECT_TRUE(listener->processed.empty());

  // The new run finds the record as "delivered" and hands it to the listener under the same
  // transaction identifier, which lets a game recognise it.
  Restart();
  ASSERT_EQ(listener->ProcessedIds(), std::vector<std::string>{kWelcome}) << "after initialisation";
  EXPECT_EQ(listener->processed[0].transactionId, tx);
  EXPECT_EQ(listener->processed[0].metadata.localizedTitle, "Welcome Pack");
  EXPECT_EQ(StoredState(tx), "completed");
  Frame(3);
  EXPECT_EQ(listener->processed.size(), 1u);

  Restart();
  Frame(3);
  EXPECT_TRUE(listener->processed.empty()) << "a completed purchase is never delivered twice";
}

TEST_F(StoreTest, AProcessKilledBeforeAnsweringGetsThePurchaseAtTheNextStart) {
  // Empties the output buffers first; the child would otherwise inherit a copy of unwritten text
  // and could print it a second time.
  std::fflush(nullptr);
  // This test starts no service before the fork, so parent and child do not share an open ledger.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child plays until the store has charged, then dies while crediting.
    Start();
    Frame();
    // Exit codes 3 and 4 mean the child got no controller or outlived the kill. _exit leaves
    // without running the test framework's shutdown in the child.
    if (!listener->controller) ::_exit(3);
    // SIGKILL cannot be caught, so no destructor runs and nothing is tidied up; the next run has
    // only what was already on disk.
    listener->onProcess = [](const PurchaseArgs&) { ::raise(SIGKILL); };
    confirmation.Queue(PurchaseDecision::Buy());
    listener->controller->InitiatePurchase(kCoins1);
    Frame();
    ::_exit(4);  // not reached
  }
  int status = 0;
  // Waits for the child to end, so that it no longer holds the ledger when the parent starts on
  // the same folder.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  StartReady();
  EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{kCoins1});
  Frame(2);
  EXPECT_EQ(listener->processed.size(), 1u);
  Restart();
  Frame(2);
  EXPECT_TRUE(listener->processed.empty());
}

TEST_F(StoreTest, APendingAnswerKeepsThePurchaseUntilConfirmed) {
  StoreController& store = StartReady();
  // With this answer the game says it has not finished crediting, so the store must not complete
  // the purchase by itself.
  listener->answer = PurchaseAnswer::Pending;
  confirmation.Queue(PurchaseDecision::Buy());
  store.InitiatePurchase(kCoins1);
  // Three frames but one delivery: a pending purchase is not handed over again on each frame of
  // the same run.
  Frame(3);
  ASSERT_EQ(listener->ProcessedIds(), std::vector<std::string>{kCoins1});
  const std::string tx = listener->processed[0].transactionId;
  EXPECT_EQ(StoredState(tx), "delivered");

  // No answer is queued because none is needed: the request is refused before the player is asked.
  store.InitiatePurchase(kCoins1);
  Frame();
  ASSERT_EQ(listener->failures.size(), 1u);
  EXPECT_EQ(listener->failures[0].second, PurchaseFailureReason::ExistingPurchasePending)
      << "the same pack again waits for the first";

  // Not confirmed in this run: the next run gets it again.
  Stop();
  // Start and Frame are separate here so that the Pending answer is in place before the frame that
  // delivers. Restart would deliver before the test could set it.
  Start();
  listener->answer = PurchaseAnswer::Pending;
  Frame();
  ASSERT_NE(listener->controller, nullptr);
  StoreController& next = *listener->controller;
  ASSERT_EQ(listener->ProcessedIds(), std::vector<std::string>{kCoins1});
  EXPECT_EQ(listener->processed[0].transactionId, tx);

  LogCapture log;
  // A product with nothing but an identifier, for which no purchase is pending. Confirming it must
  // log a message and leave the real transaction alone.
  Product other;
  other.definition.id = kSpins1;
  next.ConfirmPendingPurchase(other);
  EXPECT_TRUE(log.Has("no purchase of " + kSpins1));
  EXPECT_EQ(StoredState(tx), "delivered");

  // Confirms with the product as it was delivered; the frame after it stores the completion.
  next.ConfirmPendingPurchase(listener->processed[0]);
  Frame();
  EXPECT_EQ(StoredState(tx), "completed");
  Restart();
  Frame(2);
  EXPECT_TRUE(listener->processed.empty());
}

TEST_F(StoreTest, ACompletionIsStoredAtTheEndOfTheFrameThatCredited) {
  // The game's credit reaches the preference store when the frame ends; a ledger that
  // said "completed" before then could lose the credit to a crash.
  struct Probe final : Component {
    // Run from LateUpdate, after the listener was called but before the frame ends, which is the
    // moment this test has to look at the ledger.
    std::function<void()> late;

   protected:
    void LateUpdate() override { late(); }
  };
  StoreController& store = StartReady();
  std::string tx, seenInFrame;
  Probe* probe = hw.world().CreateObject("Probe")->AddComponent<Probe>();
  // Set before the first frame, since LateUpdate calls the function unconditionally and calling an
  // empty std::function throws.
  probe->late = [this, &tx, &seenInFrame] {
    // Takes a single reading, in the frame where the transaction first becomes known; a later one
    // would find "completed" and hide the order.
    if (!tx.empty() && seenInFrame.empty()) seenInFrame = StoredState(tx);
  };
  listener->onProcess = [&tx](const PurchaseArgs& a) { tx = a.purchasedProduct.transactionId; };
  confirmation.Queue(PurchaseDecision::Buy());
  store.InitiatePurchase(kCoins1);
  Frame();
  ASSERT_FALSE(tx.empty());
  // Both states belong to the same frame: still "delivered" during LateUpdate, and "completed"
  // once Frame has returned.
  EXPECT_EQ(seenInFrame, "delivered");
  EXPECT_EQ(StoredState(tx), "completed");
}

TEST_F(StoreTest, AQuestionLeftOpenWasNeverPaid) {
  StoreController& store = StartReady();
  store.InitiatePurchase(kCoins1);
  const std::string tx = confirmation.Asked().back().transactionId;
  // The record is written when the question is asked, before any answer, so the next run can see
  // that the purchase was begun.
  EXPECT_EQ(StoredState(tx), "pending");
  Stop();
  EXPECT_EQ(confirmation.WaitingCount(), 0u) << "the dying service withdrew its question";

  Restart();
  Frame(2);
  EXPECT_TRUE(listener->processed.empty());
  EXPECT_TRUE(listener->failures.empty()) << "the new run never started it";
  // The new run closes a pending record as failed because no payment was recorded, and it does so
  // without telling the listener.
  EXPECT_EQ(StoredState(tx), "failed");
}

TEST_F(StoreTest, AnAnswerAfterTheServiceIsGoneIsIgnored) {
  // A confirmation that keeps answers and ignores Withdraw, like a sheet that lingers.
  struct Lingering final : PurchaseConfirmation {
    // Keeps the callback instead of answering, so the test can call it after the service is gone.
    void Ask(const PurchaseRequest&, Answer a) override { answer = std::move(a); }
    Answer answer;
  } lingering;
  StoreController& store = StartReady();
  service->SetConfirmation(&lingering);
  store.InitiatePurchase(kCoins1);
  // Makes sure the question was really asked; otherwise the late call would throw on an empty
  // function and prove nothing.
  ASSERT_TRUE(lingering.answer);
  Stop();
  lingering.answer(PurchaseDecision::Buy());  // must not touch the dead service

  Restart();
  Frame(2);
  // The late Buy must not have changed the ledger either, or this run would deliver the pack.
  EXPECT_TRUE(listener->processed.empty());
}

TEST_F(StoreTest, ADetachedListenerHearsNothingAndLosesNothing) {
  StoreController& store = StartReady();
  confirmation.Queue(PurchaseDecision::Buy());
  // The queued answer pays for the pack inside this call, but the outcome is still waiting for a
  // frame when the listener is detached.
  store.InitiatePurchase(kSpins1);
  service->Detach(*listener);
  Frame(2);
  EXPECT_TRUE(listener->processed.empty());

  // Nobody took the purchase, so its record was not completed, and the listener of the next run
  // receives it.
  Restart();
  EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{kSpins1});
}

}  // namespace
}  // namespace engine::purchasingtest
