/*
 * Runs a simulated app store behind the purchasing interfaces. Start loads the account from its
 * file and from the installed NativeSimulator's answers, builds the products and posts the result
 * to the listener. A purchase becomes a transaction that is saved as unconfirmed, then delivered,
 * and is finished once the listener answers Complete or confirms it later. Everything lives in one
 * PurchasingSimState, which has no lock, so it belongs on the thread that pumps MainThread.
 * Listener calls are posted, not made directly, and carry a session number so that a new start or
 * a reset drops the ones still waiting.
 */
#include "engine/sdk/Purchasing.h"

#include "engine/content/Json.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/log/Debug.h"
#include "engine/sdk/NativeSimulator.h"
#include "engine/threading/MainThread.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <stdexcept>

namespace Engine::Sdk {

const char* ToString(ProductType type)
{
    switch (type) {
    case ProductType::Consumable: return "Consumable";
    case ProductType::NonConsumable: return "NonConsumable";
    case ProductType::Subscription: return "Subscription";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator has no case.
    return "Unknown";
}

const char* ToString(AppStore store)
{
    switch (store) {
    case AppStore::NotSpecified: return "NotSpecified";
    case AppStore::GooglePlay: return "GooglePlay";
    case AppStore::AmazonAppStore: return "AmazonAppStore";
    case AppStore::Samsung: return "Samsung";
    case AppStore::MacAppStore: return "MacAppStore";
    case AppStore::AppleAppStore: return "AppleAppStore";
    // Lower case, unlike its neighbours, and the same text as PurchasingModule::StoreName gives
    // for this store.
    case AppStore::Fake: return "fake";
    }
    return "Unknown";
}

const char* ToString(InitializationFailureReason reason)
{
    switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    return "Unknown";
}

const char* ToString(PurchaseFailureReason reason)
{
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

const char* ToString(PurchaseProcessingResult result)
{
    return result == PurchaseProcessingResult::Complete ? "Complete" : "Pending";
}

// ---------------------------------------------------------------- products and configuration

std::optional<SubscriptionInfo> Product::GetSubscriptionInfo() const
{
    // A subscription without a receipt gives no info, the same as a product of another type.
    if (type_ != ProductType::Subscription || !HasReceipt()) return std::nullopt;
    return SubscriptionInfo{purchaseDate_, true};
}

ProductPtr ProductCollection::WithId(const std::string& definitionId) const
{
    // Compares the id from the configuration, not the store's own id; ByStoreId below does that.
    // An unknown id gives null.
    for (const ProductPtr& product : all_)
        if (product->DefinitionId() == definitionId) return product;
    return nullptr;
}

std::shared_ptr<PurchasingModule> PurchasingModule::Standard(AppStore store) { return std::make_shared<PurchasingModule>(store); }

const char* PurchasingModule::StoreName() const
{
    // These names are what storeSpecificIds are matched against, and they differ from ToString:
    // AmazonAppStore is "AmazonApps" here. A store without a case has an empty name.
    switch (store_) {
    case AppStore::GooglePlay: return "GooglePlay";
    case AppStore::AmazonAppStore: return "AmazonApps";
    case AppStore::AppleAppStore: return "AppleAppStore";
    case AppStore::Fake: return "fake";
    default: return "";
    }
}

const std::string& ProductDefinition::StoreSpecificId(const std::string& storeName) const
{
    // Each pair is the store's id first, then the store's name: with {"gold_gp", "GooglePlay"} a
    // product "gold" is "gold_gp" on GooglePlay and "gold" elsewhere. The first match wins. The
    // result refers into this definition and must not outlive it.
    for (const auto& [storeId, name] : storeSpecificIds)
        if (name == storeName) return storeId;
    return id;
}

ConfigurationBuilder ConfigurationBuilder::Instance(std::shared_ptr<PurchasingModule> module)
{
    ConfigurationBuilder builder;
    // A null module is replaced, so a builder made here always has one, if only for an unspecified
    // store.
    builder.module_ = module ? std::move(module) : PurchasingModule::Standard(AppStore::NotSpecified);
    return builder;
}

ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type,
                                                       std::vector<std::pair<std::string, std::string>> storeSpecificIds)
{
    // A second definition of an id replaces the first, as in the platform's table.
    auto same = std::find_if(products_.begin(), products_.end(), [&](const ProductDefinition& d) { return d.id == id; });
    ProductDefinition definition{id, type, std::move(storeSpecificIds)};
    // The replacement takes the old entry's place, so the order of the products does not change.
    if (same != products_.end()) *same = std::move(definition);
    else products_.push_back(std::move(definition));
    return *this;
}

// ---------------------------------------------------------------- the simulated store

namespace {

// One purchase of the account.
struct Transaction {
    // The store-specific id, not the configuration's id; the two differ when the product has an id
    // of its own for this store.
    std::string productId;
    ProductType type = ProductType::Consumable;
    std::string transactionId;
    std::string purchaseToken;
    std::string signature;
    Engine::DateTime purchaseDate;
};

// One row of the store's product table, read from the answers at each start. Its id is compared
// with a product's store-specific id.
struct StoreEntry {
    std::string id;
    ProductMetadata metadata;
    bool available = true;
};

std::string Hex(std::uint64_t value)
{
    // Sixteen digits and the closing zero. Short values are padded: 10 becomes 000000000000000a.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The 64-bit FNV-1a hash: each byte is mixed in by xor, then multiplied, with overflow wrapping
// around. The same text gives the same number in every run, which keeps made-up tokens and
// signatures repeatable.
std::uint64_t Fnv1a(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ULL;
    // Read as unsigned, because a char above 127 could otherwise be sign-extended and change the
    // upper bits of the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// The text of a String answer of the installed simulator; "" without one.
std::string AnswerText(const char* key)
{
    // Another kind of bridge, or none, gives null here, and the store then works without answers.
    auto sim = std::dynamic_pointer_cast<NativeSimulator>(JavaBridge::Current());
    if (!sim) return {};
    try {
        const JavaValue answer = sim->Answer(key);
        const auto* text = std::get_if<std::string>(&answer);
        return text ? *text : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// The JSON array of an answer, or none (with a warning) when it is something else.
std::optional<Json::Value> AnswerArray(const char* key)
{
    const std::string text = AnswerText(key);
    // No text is a valid empty list, without a warning. Only text that fails to parse or is not an
    // array gives nullopt, and both callers then go on without entries.
    if (text.empty()) return Json::Value::array();
    Json::Value value;
    std::string error;
    if (!Json::Parse(text, value, error) || !value.is_array()) {
        Debug::LogWarning(std::string("[Purchasing] The answer '") + key + "' is not a JSON array" +
                          (error.empty() ? std::string() : ": " + error) + "; it is ignored");
        return std::nullopt;
    }
    return value;
}

std::string StringMember(const Json::Value& object, const char* name)
{
    auto it = object.find(name);
    // A missing member and one that is not a text both read as empty, so callers need a single
    // check.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Writes the fields that ReadTransaction reads back; a change to one needs the same change in the
// other.
Json::Value TransactionJson(const Transaction& t)
{
    Json::Value json = Json::Value::object();
    json["productId"] = t.productId;
    // Stored as the enumerator's number, so reordering ProductType would change the meaning of
    // files already saved.
    json["type"] = static_cast<int>(t.type);
    json["transactionId"] = t.transactionId;
    json["purchaseToken"] = t.purchaseToken;
    json["signature"] = t.signature;
    json["purchaseTime"] = t.purchaseDate.ToUnixTimeMilliseconds();
    return json;
}

bool ReadTransaction(const Json::Value& json, Transaction& out)
{
    if (!json.is_object()) return false;
    // The out value is filled step by step and may be half set when the result is false, so
    // callers must drop it then.
    out.productId = StringMember(json, "productId");
    out.transactionId = StringMember(json, "transactionId");
    out.purchaseToken = StringMember(json, "purchaseToken");
    out.signature = StringMember(json, "signature");
    auto type = json.find("type");
    auto time = json.find("purchaseTime");
    // Both ids, the type and the time are required. The token and the signature may be missing and
    // are then empty.
    if (out.productId.empty() || out.transactionId.empty() || type == json.end() || !type->is_number_integer() ||
        time == json.end() || !time->is_number_integer())
        return false;
    const auto typeNumber = type->get<long long>();
    // Checked before the cast, so a number from the file cannot become a ProductType without an
    // enumerator. The range has to grow with the enum.
    if (typeNumber < 0 || typeNumber > 2) return false;
    out.type = static_cast<ProductType>(typeNumber);
    try {
        out.purchaseDate = Engine::DateTime::FromUnixTimeMilliseconds(time->get<long long>());
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

} // namespace

class SimController;
class SimExtensions;

struct PurchasingSimState {
    // The three scripted replies are read when a start, purchase or restore happens, and hold
    // until they are set again or reset.
    PurchasingSim::StartScript startScript;
    PurchasingSim::PurchaseScript purchaseScript;
    PurchasingSim::Reply restoreReply = PurchasingSim::Reply::Answer;
    std::vector<std::string> record;
    int startCount = 0;

    // The running session; answers posted for an earlier one are dropped.
    int session = 0;
    // Weak, so the store does not keep the game's listener alive; Post skips the call once it is
    // gone.
    std::weak_ptr<IStoreListener> listener;
    std::shared_ptr<PurchasingModule> module;
    // Null until a start succeeds, and again as soon as the next one begins. Purchase refuses
    // every product while it is null.
    std::shared_ptr<SimController> controller;
    std::shared_ptr<SimExtensions> extensions;
    // Purchases made under the Silent script, with their payloads, oldest first, waiting for
    // DeliverHeld.
    std::deque<std::pair<ProductPtr, std::string>> held;

    // The account: what the file keeps, and what the answers say was bought elsewhere.
    std::int64_t nextTransaction = 1;
    // Finished purchases other than consumables.
    std::vector<Transaction> owned;
    // Purchases made but not finished. They are written to the file, so the next successful start
    // delivers them again.
    std::vector<Transaction> unconfirmed;
    // Rebuilt from the answers by each LoadAccount and never written to the file.
    std::vector<Transaction> ownedElsewhere;

    static PurchasingSimState& Get();

    void Start(const std::shared_ptr<IStoreListener>& newListener, const ConfigurationBuilder& configuration);
    void Purchase(const ProductPtr& product, const std::string& payload);
    void Confirm(const ProductPtr& product);
    void Restore(std::function<void(bool)> callback);
    bool DeliverHeld();

    // Runs `call` with the listener on the main thread's next pump, unless the session
    // has changed or the listener is gone by then.
    void Post(std::function<void(IStoreListener&)> call);
    ProductPtr ByStoreId(const std::string& storeId) const;
    void Transact(const ProductPtr& product);
    void Deliver(const ProductPtr& product, const std::string& transactionId);
    void Finish(const std::string& transactionId);
    void ApplyReceipt(Product& product, const Transaction& transaction) const;
    void LoadAccount();
    void SaveAccount() const;
    std::string StoreName() const { return module ? module->StoreName() : std::string(); }
};

// Holds its own product list but forwards every action to the shared state, so a controller the
// game kept from an earlier start acts on the session that runs now.
class SimController final : public IStoreController {
public:
    ProductCollection products;
    const ProductCollection& Products() const override { return products; }
    void InitiatePurchase(const ProductPtr& product, const std::string& developerPayload) override
    {
        PurchasingSimState::Get().Purchase(product, developerPayload);
    }
    void ConfirmPendingPurchase(const ProductPtr& product) override { PurchasingSimState::Get().Confirm(product); }
};

class SimRestorer final : public ITransactionRestorer {
public:
    void RestoreTransactions(std::function<void(bool)> callback) override
    {
        PurchasingSimState::Get().Restore(std::move(callback));
    }
};

class SimExtensions final : public IExtensionProvider {
public:
    std::shared_ptr<ITransactionRestorer> GooglePlay() override { return restorer_; }
    std::shared_ptr<ITransactionRestorer> Apple() override { return restorer_; }

private:
    // Both stores hand out this one restorer, so it makes no difference which one the game asks
    // for.
    std::shared_ptr<ITransactionRestorer> restorer_ = std::make_shared<SimRestorer>();
};

PurchasingSimState& PurchasingSimState::Get()
{
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed.
    static auto* state = new PurchasingSimState();
    // A static initialiser runs once, so the shutdown hook is connected a single time however
    // often Get is called.
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { PurchasingSim::Reset(); }), true);
    (void)hooked;
    return *state;
}

void PurchasingSimState::Post(std::function<void(IStoreListener&)> call)
{
    // The session and the listener are fixed at the time of posting and checked when the call
    // runs, so an answer meant for an earlier start does not reach the listener of a later one.
    MainThread::Post([at = session, weak = listener, call = std::move(call)] {
        if (Get().session != at) return;
        if (auto target = weak.lock()) call(*target);
    });
}

ProductPtr PurchasingSimState::ByStoreId(const std::string& storeId) const
{
    // Without a running controller there is nothing to search. If two definitions share a store
    // id, the first one is returned.
    if (!controller) return nullptr;
    for (const ProductPtr& product : controller->products.All())
        if (product->StoreSpecificId() == storeId) return product;
    return nullptr;
}

// Builds the receipt from the inside out, as JSON texts within JSON: the order is dumped into
// "json", that object is dumped into "Payload", and the whole is dumped again. A reader must
// therefore parse three times to reach the order's productId. An earlier receipt on the product is
// overwritten.
void PurchasingSimState::ApplyReceipt(Product& product, const Transaction& t) const
{
    Json::Value data = Json::Value::object();
    data["orderId"] = t.transactionId;
    data["packageName"] = Application::Identifier();
    data["productId"] = t.productId;
    data["purchaseTime"] = t.purchaseDate.ToUnixTimeMilliseconds();
    data["purchaseState"] = 0;
    data["purchaseToken"] = t.purchaseToken;
    Json::Value payload = Json::Value::object();
    payload["json"] = Json::Dump(data);
    payload["signature"] = t.signature;
    Json::Value receipt = Json::Value::object();
    receipt["Store"] = StoreName();
    receipt["TransactionID"] = t.transactionId;
    receipt["Payload"] = Json::Dump(payload);
    product.receipt_ = Json::Dump(receipt);
    product.transactionId_ = t.transactionId;
    product.purchaseDate_ = t.purchaseDate;
}

void PurchasingSimState::LoadAccount()
{
    // Memory is emptied first, so without a file the account starts empty, and entries from the
    // last load cannot appear twice.
    nextTransaction = 1;
    owned.clear();
    unconfirmed.clear();
    ownedElsewhere.clear();

    const std::string path = PurchasingSim::FilePath();
    if (auto text = File::TryReadAllText(path)) {
        Json::Value root;
        std::string error;
        bool readable = Json::Parse(*text, root, error) && root.is_object();
        // Read into locals and handed over only when the whole file is good, so one bad record
        // does not leave half an account.
        std::vector<Transaction> readOwned, readUnconfirmed;
        std::int64_t readNext = 1;
        if (readable) {
            auto next = root.find("nextTransaction");
            // A missing, zero or negative counter leaves the default of 1 and does not make the
            // file unreadable.
            if (next != root.end() && next->is_number_integer() && next->get<long long>() > 0)
                readNext = next->get<long long>();
            for (const char* list : {"owned", "unconfirmed"}) {
                auto items = root.find(list);
                // A list that is absent counts as empty; one of the wrong type makes the file
                // unreadable.
                if (items == root.end()) continue;
                if (!items->is_array()) {
                    readable = false;
                    break;
                }
                for (const auto& item : *items) {
                    Transaction t;
                    if (!ReadTransaction(item, t)) {
                        readable = false;
                        // Leaves only the inner loop. The other list may still be read, but
                        // readable stays false and both are discarded.
                        break;
                    }
                    (std::string(list) == "owned" ? readOwned : readUnconfirmed).push_back(std::move(t));
                }
            }
            if (error.empty() && !readable) error = "a purchase record is malformed";
        }
        if (!readable) {
            if (error.empty()) error = "not a JSON object";
            Debug::LogWarning("[Purchasing] " + path + " cannot be read (" + error + "); it is kept as " + path +
                              ".corrupt and the store starts without it");
            // The unreadable file is moved out of the way because the next SaveAccount writes to
            // the same path. If the move fails, that is logged and the start goes on.
            try {
                File::Move(path, path + ".corrupt", true);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("[Purchasing] The unreadable purchases file could not be moved aside: ") +
                                e.what());
            }
        } else {
            nextTransaction = readNext;
            owned = std::move(readOwned);
            unconfirmed = std::move(readUnconfirmed);
        }
    }

    if (auto answer = AnswerArray(PurchasingSim::OwnedAnswer)) {
        for (const auto& entry : *answer) {
            // An entry that is not an object counts as one without an id, so the object reads
            // below it are reached only for real objects.
            const std::string id = entry.is_object() ? StringMember(entry, "id") : std::string();
            if (id.empty()) {
                Debug::LogWarning("[Purchasing] An owned purchase without an \"id\" is ignored");
                continue;
            }
            Transaction t;
            t.productId = id;
            // Bought elsewhere: a subscription or a non-consumable, as the configuration says.
            t.type = ProductType::NonConsumable;
            t.transactionId = StringMember(entry, "transactionId");
            // Derived from the id, so it is the same at every start: "gold" gives
            // "sim.owned.gold". The token and signature below are hashed from it and are just as
            // stable.
            if (t.transactionId.empty()) t.transactionId = "sim.owned." + id;
            t.purchaseToken = "simtoken." + Hex(Fnv1a("token/" + t.transactionId));
            t.signature = "simsig." + Hex(Fnv1a("signature/" + t.transactionId));
            const std::string date = StringMember(entry, "purchaseDate");
            // An entry without a date counts as bought now, so its date moves with each start.
            t.purchaseDate = Engine::DateTime::UtcNow();
            if (!date.empty() && !Engine::DateTime::TryParseIso8601(date, t.purchaseDate))
                Debug::LogWarning("[Purchasing] The purchase date '" + date + "' of " + id + " is not an ISO 8601 date");
            ownedElsewhere.push_back(std::move(t));
        }
    }
}

// Rewrites the whole file from memory. Purchases made elsewhere are left out, because the answers
// supply them again at each start.
void PurchasingSimState::SaveAccount() const
{
    Json::Value root = Json::Value::object();
    root["nextTransaction"] = nextTransaction;
    root["owned"] = Json::Value::array();
    for (const auto& t : owned) root["owned"].push_back(TransactionJson(t));
    root["unconfirmed"] = Json::Value::array();
    for (const auto& t : unconfirmed) root["unconfirmed"].push_back(TransactionJson(t));
    try {
        AppPaths::EnsurePersistentDataPath();
        File::WriteAllTextAtomic(PurchasingSim::FilePath(), Json::Dump(root, 2));
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[Purchasing] The purchases file could not be written: ") + e.what());
    }
}

// Begins a new session and drops what the old one still had posted or held. Only the Answer script
// goes on to load the account and build the products; the other two return earlier and leave the
// account in memory as it was.
void PurchasingSimState::Start(const std::shared_ptr<IStoreListener>& newListener, const ConfigurationBuilder& configuration)
{
    record.emplace_back("start");
    ++startCount;
    // Raised before anything is posted, so the posts below carry the new number and older ones no
    // longer match.
    ++session;
    listener = newListener;
    module = configuration.Module();
    controller.reset();
    extensions.reset();
    held.clear();

    switch (startScript.reply) {
    // The listener hears nothing, yet the session has changed and the controller is gone, so
    // purchases are refused until another start.
    case PurchasingSim::Reply::Silent: return;
    case PurchasingSim::Reply::Fail: {
        const auto reason = startScript.reason;
        Post([reason](IStoreListener& l) { l.OnInitializeFailed(reason); });
        return;
    }
    case PurchasingSim::Reply::Answer: break;
    }

    LoadAccount();
    std::vector<StoreEntry> table;
    if (auto answer = AnswerArray(PurchasingSim::ProductsAnswer)) {
        for (const auto& entry : *answer) {
            StoreEntry e;
            e.id = entry.is_object() ? StringMember(entry, "id") : std::string();
            if (e.id.empty()) {
                Debug::LogWarning("[Purchasing] A store product without an \"id\" is ignored");
                // Also protects the reads below, which need an object: an entry that is none has
                // an empty id and ends here.
                continue;
            }
            if (auto price = entry.find("price"); price != entry.end() && price->is_number())
                e.metadata.localizedPrice = price->get<double>();
            e.metadata.localizedPriceString = StringMember(entry, "priceText");
            e.metadata.localizedTitle = StringMember(entry, "title");
            e.metadata.localizedDescription = StringMember(entry, "description");
            e.metadata.isoCurrencyCode = StringMember(entry, "currency");
            if (auto available = entry.find("available"); available != entry.end() && available->is_boolean())
                e.available = available->get<bool>();
            table.push_back(std::move(e));
        }
    }

    auto newController = std::make_shared<SimController>();
    bool anyKnown = false;
    const std::string storeName = StoreName();
    for (const ProductDefinition& definition : configuration.Products()) {
        auto product = std::make_shared<Product>();
        product->definitionId_ = definition.id;
        // From here on the table, the account and the receipts are matched by this id, not by the
        // definition's own.
        product->storeSpecificId_ = definition.StoreSpecificId(storeName);
        product->type_ = definition.type;
        auto entry = std::find_if(table.begin(), table.end(), [&](const StoreEntry& e) { return e.id == product->storeSpecificId_; });
        if (entry != table.end()) {
            // Being listed is enough: a product marked as not available still counts as known to
            // the store.
            anyKnown = true;
            product->metadata_ = entry->metadata;
            product->availableToPurchase_ = entry->available;
        }
        // The latest purchase of the product gives it its receipt.
        for (const auto* list : {&ownedElsewhere, &owned, &unconfirmed})
            for (const Transaction& t : *list)
                if (t.productId == product->storeSpecificId_) ApplyReceipt(*product, t);
        // At this point a later list has overwritten the receipt of an earlier one: an unconfirmed
        // purchase wins over an owned one, and that over one made elsewhere.
        newController->products.all_.push_back(std::move(product));
    }
    // Fails only when products were asked for and none is listed. A configuration without products
    // starts normally. On failure the controller stays null.
    if (!configuration.Products().empty() && !anyKnown) {
        Post([](IStoreListener& l) { l.OnInitializeFailed(InitializationFailureReason::NoProductsAvailable); });
        return;
    }
    // Set before the loop at the end, because ByStoreId searches the current controller.
    controller = newController;
    extensions = std::make_shared<SimExtensions>();
    auto startedController = controller;
    auto startedExtensions = extensions;
    // Posted ahead of the deliveries below, so the listener has its controller before an old
    // purchase arrives.
    Post([startedController, startedExtensions](IStoreListener& l) { l.OnInitialized(startedController, startedExtensions); });
    // What an earlier run bought and never finished comes again, after the start.
    for (const Transaction& t : unconfirmed)
        if (ProductPtr product = ByStoreId(t.productId)) Deliver(product, t.transactionId);
}

void PurchasingSimState::Deliver(const ProductPtr& product, const std::string& transactionId)
{
    // If the session ends before this runs, nothing is lost: the transaction is still among the
    // unconfirmed ones. A Pending result leaves it there too, until Confirm or the next start.
    Post([product, transactionId](IStoreListener& l) {
        if (l.ProcessPurchase(PurchaseEventArgs{product}) == PurchaseProcessingResult::Complete) Get().Finish(transactionId);
    });
}

void PurchasingSimState::Finish(const std::string& transactionId)
{
    auto it = std::find_if(unconfirmed.begin(), unconfirmed.end(),
                           [&](const Transaction& t) { return t.transactionId == transactionId; });
    // An id that is not found is ignored, so a listener may confirm a purchase while processing it
    // and still return Complete: the second Finish does nothing.
    if (it == unconfirmed.end()) return;
    // Moved out before the erase, which ends the life of the element.
    Transaction done = std::move(*it);
    unconfirmed.erase(it);
    // A consumable is used up once finished; the others stay with the account.
    if (done.type != ProductType::Consumable) owned.push_back(std::move(done));
    SaveAccount();
}

// Turns an accepted purchase into a transaction. The order matters: receipt, unconfirmed list,
// file, then delivery, so the listener sees a product with its receipt and a purchase that is
// already stored.
void PurchasingSimState::Transact(const ProductPtr& product)
{
    Transaction t;
    t.productId = product->StoreSpecificId();
    t.type = product->Type();
    // With the counter at 1 the id is "sim.order.1" and the counter becomes 2. The counter is
    // saved with the account, so the next run goes on from there instead of reusing ids.
    t.transactionId = "sim.order." + std::to_string(nextTransaction++);
    t.purchaseDate = Engine::DateTime::UtcNow();
    t.purchaseToken = "simtoken." + Hex(Fnv1a("token/" + t.transactionId + "/" + t.productId));
    t.signature = "simsig." + Hex(Fnv1a("signature/" + t.transactionId + "/" + t.productId));
    ApplyReceipt(*product, t);
    unconfirmed.push_back(t);
    // Kept before it is delivered: a run that ends now gets it again at its next start.
    SaveAccount();
    Deliver(product, t.transactionId);
}

void PurchasingSimState::Purchase(const ProductPtr& product, const std::string& payload)
{
    // Recorded before the checks, so refused purchases appear too; a null product is written as
    // "(none)".
    record.push_back("purchase " + (product ? product->StoreSpecificId() : std::string("(none)")) + " payload " + payload);
    // Compares pointers, not ids: a product object kept from an earlier start is unknown even when
    // the current configuration has the same id.
    const bool known = product && controller &&
                       std::find(controller->products.All().begin(), controller->products.All().end(), product) !=
                           controller->products.All().end();
    if (!known || !product->AvailableToPurchase()) {
        // The product may be null here, and the listener then receives null.
        Post([product](IStoreListener& l) { l.OnPurchaseFailed(product, PurchaseFailureReason::ProductUnavailable); });
        return;
    }
    switch (purchaseScript.reply) {
    case PurchasingSim::Reply::Fail: {
        const auto reason = purchaseScript.reason;
        Post([product, reason](IStoreListener& l) { l.OnPurchaseFailed(product, reason); });
        return;
    }
    // No answer is given and no transaction made until DeliverHeld is called; a new start throws
    // the held purchases away.
    case PurchasingSim::Reply::Silent: held.emplace_back(product, payload); return;
    case PurchasingSim::Reply::Answer: Transact(product); return;
    }
}

bool PurchasingSimState::DeliverHeld()
{
    // False means that nothing was held. Otherwise the oldest one goes through as a normal
    // purchase, whatever the script says by now.
    if (held.empty()) return false;
    ProductPtr product = held.front().first;
    held.pop_front();
    Transact(product);
    return true;
}

void PurchasingSimState::Confirm(const ProductPtr& product)
{
    record.push_back("confirm " + (product ? product->StoreSpecificId() : std::string("(none)")));
    if (!product) return;
    // Finishes the first match only, the oldest: a consumable bought twice before confirming needs
    // two calls.
    for (const Transaction& t : unconfirmed)
        if (t.productId == product->StoreSpecificId()) {
            // The argument refers into the list that Finish changes, so neither it nor the loop
            // may be used afterwards. The return leaves at once.
            Finish(t.transactionId);
            return;
        }
}

// Delivers every owned purchase to the listener again and then reports success. Unconfirmed
// purchases are left out; those come again with a start.
void PurchasingSimState::Restore(std::function<void(bool)> callback)
{
    record.emplace_back("restore");
    auto answer = [this, callback = std::move(callback)](bool succeeded) {
        // Tied to the session like Post, but not to the listener: the callback is still called
        // when the listener is gone. An empty callback is skipped.
        MainThread::Post([at = session, callback, succeeded] {
            if (Get().session == at && callback) callback(succeeded);
        });
    };
    switch (restoreReply) {
    // The callback is not called at all in this case.
    case PurchasingSim::Reply::Silent: return;
    case PurchasingSim::Reply::Fail: answer(false); return;
    case PurchasingSim::Reply::Answer: break;
    }
    for (const auto* list : {&ownedElsewhere, &owned}) {
        for (const Transaction& t : *list) {
            ProductPtr product = ByStoreId(t.productId);
            if (!product) {
                // The account's purchases include products this configuration lacks.
                product = std::make_shared<Product>();
                // Made for this delivery only and given the store id for both ids. It is not in
                // the controller's list, so an attempt to buy it is refused as unavailable.
                product->definitionId_ = t.productId;
                product->storeSpecificId_ = t.productId;
                product->type_ = t.type;
                ApplyReceipt(*product, t);
            }
            // The listener's result is ignored, because these purchases are already finished. One
            // that is in both lists is delivered twice.
            Post([product](IStoreListener& l) { l.ProcessPurchase(PurchaseEventArgs{product}); });
        }
    }
    // Posted last, so the callback follows the purchases that were posted above.
    answer(true);
}

// ---------------------------------------------------------------- entry points

void Purchasing::Initialize(const std::shared_ptr<IStoreListener>& listener, const ConfigurationBuilder& configuration)
{
    PurchasingSimState::Get().Start(listener, configuration);
}

void PurchasingSim::ScriptStart(StartScript script) { PurchasingSimState::Get().startScript = script; }
void PurchasingSim::ScriptPurchase(PurchaseScript script) { PurchasingSimState::Get().purchaseScript = script; }
void PurchasingSim::ScriptRestore(Reply reply) { PurchasingSimState::Get().restoreReply = reply; }
bool PurchasingSim::DeliverHeldPurchase() { return PurchasingSimState::Get().DeliverHeld(); }
// Returns a copy, with one line for each start, purchase, confirm and restore, in order.
std::vector<std::string> PurchasingSim::Record() { return PurchasingSimState::Get().record; }
int PurchasingSim::StartCount() { return PurchasingSimState::Get().startCount; }
std::string PurchasingSim::FilePath() { return AppPaths::PersistentDataPath() + "/" + FileName; }

std::vector<std::string> PurchasingSim::UnconfirmedPurchases()
{
    std::vector<std::string> ids;
    // Store-specific ids, one for each transaction, so a product bought twice and not yet finished
    // is listed twice.
    for (const auto& t : PurchasingSimState::Get().unconfirmed) ids.push_back(t.productId);
    return ids;
}

std::vector<std::string> PurchasingSim::OwnedPurchases()
{
    std::vector<std::string> ids;
    // Covers only the finished purchases kept in the file, not those the answers report as bought
    // elsewhere.
    for (const auto& t : PurchasingSimState::Get().owned) ids.push_back(t.productId);
    return ids;
}

// Puts scripts, record, held purchases and the account in memory back to their defaults. The
// purchases file is left alone, and the next successful start reads it again.
void PurchasingSim::Reset()
{
    auto& s = PurchasingSimState::Get();
    const int session = s.session;
    s = PurchasingSimState();
    // The number must keep rising. If it went back to 0, the next start would be session 1 again,
    // and a call still posted from the old session 1 would pass the check in Post.
    s.session = session + 1;
}

} // namespace Engine::Sdk
