// Lists of views: the uniform collection (injected, localized and wired items), the
// collection of mixed templates, and the template pool.
#include "engine/core/Runtime.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/TemplatePool.h"
#include "ui/core/UiCollection.h"

#include <gtest/gtest.h>

using namespace UiCoreTest;

namespace {

// A list item with a marked label and a button.
class RowView : public Pellik::UiView, public Pellik::ILocalizable {
public:
    Handle<Text> Caption;
    Handle<Button> ButtonOpen;
    // Both handles are listed so that field visitors can reach them. The tests rely on each copied
    // row having its own label and button.
    BRIM_FIELDS(Caption, ButtonOpen)
    BRIM_LOCALIZED((Caption, "RowCaption"))
};
class RowCollection : public Pellik::UiCollection<RowView> {};

// Keeps the registrations it was asked for, so removal can be seen.
class RecordingSetter : public Object, public Pellik::ILocalizationSetter {
public:
    // The key itself becomes the label's text, so a test can look for "RowCaption" without any
    // text table. A row has one marked label and so adds one entry to `live`.
    void InitLocalizable(Pellik::ILocalizable& item) override
    {
        Pellik::ForEachLocalizedLabel(item, [this](Text& label, const Pellik::LocalizationAttribute& a) {
            label.text = a.Value;
            live.push_back(&label);
        });
    }
    // Labels are matched by address, so an item that was never registered removes nothing. The
    // item's labels must still be reachable here, which is why the call has to come before the
    // item is destroyed.
    void Remove(Pellik::ILocalizable& item) override
    {
        Pellik::ForEachLocalizedLabel(item, [this](Text& label, const Pellik::LocalizationAttribute&) {
            std::erase(live, &label);
        });
    }
    void Clear() override { live.clear(); }
    // Not owning. A label localized twice would appear twice, so a size equal to the row count
    // also shows that no row was registered two times.
    std::vector<Text*> live;
};

class CollectionTest : public UiCoreTest::UiCoreTest {
protected:
    void SetUp() override
    {
        UiCoreTest::UiCoreTest::SetUp();
        container_ = DiContainer::Create();
        container_->EnsureSignalBus();
        Pellik::DeclareUiSignals(*container_);
        setter_ = std::make_shared<RecordingSetter>();
        // Bound before the screen is instantiated below, so that the container can supply it to
        // the copy. The fixture keeps the same instance to read `live` from it.
        container_->Bind<Pellik::ILocalizationSetter>().FromInstance(setter_);

        // A screen template holding the list: its row template sits inactive under it.
        RectTransform* screen = UiTest::MakeRect("Screen", templates_->GetTransform());
        RectTransform* rows = UiTest::MakeRect("Rows", screen);
        RectTransform* rowTemplate = UiTest::MakeRect("Row", screen);
        rowTemplate->GetGameObject()->SetActive(false);
        // A position other than zero lets a test tell that an item keeps its template's local
        // position after moving under the list's root.
        rowTemplate->SetLocalPosition({5, 6, 0});
        auto* row = rowTemplate->GetGameObject()->AddComponent<RowView>();
        row->Caption = MakeLabel("Caption", rowTemplate);
        row->ButtonOpen = MakeButton("ButtonOpen", rowTemplate);
        auto* list = rows->GetGameObject()->AddComponent<RowCollection>();
        SetFields(*list, rows, row);

        // The tests work on this copy, not on the original, because only the copy is made through
        // the container.
        GameObject* copy = container_->InstantiatePrefab(screen->GetGameObject(), canvas_->GetTransform());
        collection_ = copy->GetComponentInChildren<RowCollection>(true);
    }

    // Reaches the list's fields through its field visitor, picking them by handle type and then by
    // name. A name that matches nothing raises no error: if either field is renamed in the
    // collection, its handle simply stays unset.
    static void SetFields(RowCollection& list, Transform* root, RowView* itemTemplate)
    {
        struct Setter {
            Transform* root;
            RowView* item;
            void operator()(const char* name, Handle<Transform>& f) { if (std::string(name) == "_collectionRoot") f = root; }
            void operator()(const char* name, Handle<RowView>& f) { if (std::string(name) == "_collectionTemplate") f = item; }
        } setter{root, itemTemplate};
        list.VisitFields(setter);
    }

    std::shared_ptr<RecordingSetter> setter_;
    RowCollection* collection_ = nullptr;
};

} // namespace

TEST_F(CollectionTest, AddedItemsAreLocalizedActivatedAndWired)
{
    ASSERT_NE(collection_, nullptr);
    int clicks = 0;
    auto subscription = Bus().GetStream<Pellik::SignalButtonClick>()->Subscribe([&] { ++clicks; });

    RowView* first = collection_->AddItem();
    RowView* second = collection_->AddItem();
    EXPECT_EQ(collection_->Count(), 2);
    EXPECT_EQ(first->GetTransform()->Parent(), collection_->GetCollectionRoot());
    EXPECT_EQ(first->GetTransform()->LocalPosition(), Vector3(5, 6, 0));
    EXPECT_TRUE(first->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(first->Caption->text, "RowCaption");
    EXPECT_EQ(setter_->live.size(), 2u);

    // Two rows are present and one is clicked, so a count of exactly 1 also rules out a button
    // wired twice.
    Click(second->ButtonOpen.Get());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ClickSounds(), 1);
    ASSERT_EQ(collection_->ItemViews().size(), 2u);
    EXPECT_EQ(collection_->ItemViews()[1], second);
    // The callback holds a reference to the local `clicks`, so the subscription must end before
    // the test returns.
    subscription->Dispose();
}

// Items are held by handle because a raw pointer could not be asked whether its object still
// exists. Count and labels are checked right after each removal, but destruction only after a
// further frame step.
TEST_F(CollectionTest, RemoveAndClearForgetTheLabelsAndDestroyTheItems)
{
    Handle<RowView> first = collection_->AddItem();
    Handle<RowView> second = collection_->AddItem();
    Handle<RowView> third = collection_->AddItem();
    collection_->RemoveItem(second.Get());
    EXPECT_EQ(collection_->Count(), 2);
    EXPECT_EQ(setter_->live.size(), 2u);
    Runtime::Step();
    EXPECT_FALSE(second.IsAlive());

    collection_->Clear();
    EXPECT_EQ(collection_->Count(), 0);
    EXPECT_TRUE(setter_->live.empty());
    Runtime::Step();
    EXPECT_FALSE(first.IsAlive());
    EXPECT_FALSE(third.IsAlive());

    // An item from elsewhere is destroyed all the same.
    Handle<RowView> stray = Instantiate(collection_->GetCollectionTemplate(), canvas_->GetTransform());
    collection_->RemoveItem(stray.Get());
    Runtime::Step();
    EXPECT_FALSE(stray.IsAlive());
}

TEST_F(CollectionTest, MixedCollectionNeitherLocalizesNorWires)
{
    RectTransform* root = UiTest::MakeRect("Mixed", canvas_->GetTransform());
    auto* mixed = root->GetGameObject()->AddComponent<Pellik::UiNotUniformCollection>();
    struct Setter {
        Transform* root;
        void operator()(const char*, Handle<Transform>& f) { f = root; }
    } fields{root};
    // This visitor ignores names and gives every transform handle the same root, the collection's
    // own transform.
    mixed->VisitFields(fields);

    int clicks = 0;
    auto subscription = Bus().GetStream<Pellik::SignalButtonClick>()->Subscribe([&] { ++clicks; });
    RowView* item = mixed->AddItem(collection_->GetCollectionTemplate());
    EXPECT_TRUE(item->GetGameObject()->ActiveInHierarchy());
    // An empty caption also shows that localizing the uniform list's items never wrote to their
    // shared template.
    EXPECT_EQ(item->Caption->text, "");
    Click(item->ButtonOpen.Get());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(mixed->Count(), 1);
    mixed->Clear();
    EXPECT_EQ(mixed->Count(), 0);
    subscription->Dispose();
}

// The component is added directly and its fields are never set, so AddItem has no template to copy
// and must throw instead of returning null.
TEST_F(CollectionTest, ACollectionWithoutTemplateSaysSo)
{
    RectTransform* root = UiTest::MakeRect("Empty", canvas_->GetTransform());
    auto* empty = root->GetGameObject()->AddComponent<RowCollection>();
    EXPECT_THROW(empty->AddItem(), InvalidOperationException);
}

namespace {

class PoolTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        // Parent and item are separate objects, so the parent's child count is the number of
        // copies alone.
        parent_ = GameObject::Create("Parent")->GetTransform();
        item_ = GameObject::Create("Item")->AddComponent<Recordable>();
    }
    struct Recordable : MonoBehaviour {};
    Transform* parent_ = nullptr;
    Recordable* item_ = nullptr;
};

} // namespace

TEST_F(PoolTest, CopiesAreMadeOnDemandAndReusedFirstToLast)
{
    // With capacity 0 the constructor makes no copies, yet it already deactivates the item used as
    // template.
    Pellik::Utils::TemplatePool<Recordable> pool(item_, parent_, 0);
    EXPECT_FALSE(item_->GetGameObject()->ActiveSelf());
    EXPECT_EQ(parent_->ChildCount(), 0);

    Recordable* first = pool.GetFirstAvailable();
    // The first copy is still active, so this call has to make another one.
    Recordable* second = pool.GetFirstAvailable();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->GetGameObject()->ActiveSelf());
    EXPECT_EQ(parent_->ChildCount(), 2);

    pool.ReleaseAll();
    EXPECT_TRUE(pool.GetActiveTemplates().empty());
    // Both copies are free now, and the earliest made is handed out again.
    EXPECT_EQ(pool.GetFirstAvailable(), first);
    pool.Release(item_); // not one of the copies
    EXPECT_FALSE(item_->GetGameObject()->ActiveSelf());
    pool.Release(first);
    EXPECT_FALSE(first->GetGameObject()->ActiveSelf());
}

TEST_F(PoolTest, CapacityMakesInactiveCopiesAndActiveListsAreSnapshots)
{
    Pellik::Utils::TemplatePool<Recordable> pool(item_, parent_, 3);
    EXPECT_EQ(parent_->ChildCount(), 3);
    EXPECT_TRUE(pool.GetActiveTemplates().empty());
    // Three calls use up the three prepared copies, so every request during the walk below must
    // create a new one.
    pool.GetFirstAvailable();
    pool.GetFirstAvailable();
    pool.GetFirstAvailable();

    int walked = 0;
    // The list is taken once, before the walk. Three passes each add a copy, giving 3 + 3 = 6
    // active; a live list would keep growing under the loop.
    for (Recordable* copy : pool.GetActiveTemplates()) {
        ++walked;
        copy->GetTransform()->SetLocalScale({2, 2, 2});
        pool.GetFirstAvailable(); // grows the pool during the walk
    }
    EXPECT_EQ(walked, 3);
    EXPECT_EQ(pool.GetActiveTemplates().size(), 6u);
    // Only the three walked copies were scaled to 2; the check covers the three added later as
    // well.
    pool.SetAllToScaleOne();
    for (const auto& copy : pool.Copies()) EXPECT_EQ(copy->GetTransform()->LocalScale(), Vector3::one);
}
