/*
 * Checks who owns a named database element. A SceneElement is given or creates an element, stores
 * it under its name, and removes it when destroyed, but only if it did the storing itself. A
 * SceneElementProxy does the creating and storing when constructed and adds attribute access that
 * skips writes of equal values. Changes run under a guard that ends before the holder does, so
 * that the removal comes after the change is finished.
 */
#include "iray/src/SceneElement.h"

#include "StandInFixture.h"

#include <cmath>

namespace Qvx::IRay::testing {
namespace {

class SceneElementTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        start();
        log_->clear();
    }

    // Looks the name up in a read transaction of its own. The handle takes over the reference that
    // access returns and releases it at once.
    bool exists(const char* name)
    {
        TransactionGuard guard = TransactionGuard::read(context_);
        return bool(ptsdk::Handle<const ptsdk::IInterface>(guard->access(name)));
    }

    // Takes one type through its whole life: create, store, access, edit, and removal by the
    // holder's destructor.
    template <class T> void storesAndRemoves()
    {
        // The type's name is part of the element's name, so the types don't collide in the
        // database.
        const std::string name = std::string("element_") + SceneElement<T>::typeName;
        {
            SceneElement<T> element(context_, name);
            TransactionGuard guard = TransactionGuard::change(context_);
            ASSERT_TRUE(element.create(guard.transaction())) << name;
            ASSERT_TRUE(element.store(guard.transaction())) << name;
            EXPECT_TRUE(element.access(guard.transaction())) << name;
            EXPECT_TRUE(element.edit(guard.transaction())) << name;
            // Closed by hand because exists() opens another transaction, which should see the
            // finished change while the holder is still alive.
            guard.close();
            EXPECT_TRUE(exists(name.c_str())) << name;
        }
        // The inner block has ended and the holder's destructor has run, so the name must be free
        // again.
        EXPECT_FALSE(exists(name.c_str())) << name << " outlived its holder";
    }
};

TEST_F(SceneElementTest, EveryTypeIsCreatedStoredAndRemovedByItsHolder)
{
    storesAndRemoves<ptsdk::IOptions>();
    storesAndRemoves<ptsdk::IImage>();
    storesAndRemoves<ptsdk::ITexture>();
    storesAndRemoves<ptsdk::ILight>();
    storesAndRemoves<ptsdk::ITriangle_mesh>();
    storesAndRemoves<ptsdk::ICamera>();
    storesAndRemoves<ptsdk::IInstance>();
    storesAndRemoves<ptsdk::IGroup>();
    storesAndRemoves<ptsdk::IScene>();
    storesAndRemoves<ptsdk::ILightprofile>();
    storesAndRemoves<ptsdk::IBsdf_measurement>();
    // Covers all the calls above at once: none of the types may log anything on the way.
    EXPECT_EQ(log_->entries().size(), 0u) << ::testing::PrintToString(log_->texts());

    // A definition instance is made elsewhere and handed over.
    SceneElement<ptsdk::IScene_element> instance(context_, "instance");
    TransactionGuard guard = TransactionGuard::change(context_);
    // Without a given element this type can't be created. The log was empty until here, so the
    // failure must add exactly one entry.
    EXPECT_FALSE(instance.create(guard.transaction()));
    EXPECT_EQ(log_->entries(),
        (std::vector<RecordingDelegate::Entry> {
            { "Fail to create scene element of type 'Scene_element'", "(null)", 1 } }));
}

TEST_F(SceneElementTest, ATakenNameIsNeitherOverwrittenNorRemovedByAnotherHolder)
{
    // Declared outside the blocks, so that it outlives the second holder and its own element is
    // still due to exist then.
    SceneElement<ptsdk::ILight> owner(context_, "light");
    {
        TransactionGuard guard = TransactionGuard::change(context_);
        EXPECT_FALSE(owner.store(guard.transaction())) << "nothing to store";
        EXPECT_TRUE(log_->entries().empty()) << "an empty holder stores nothing, silently";
        ASSERT_TRUE(owner.create(guard.transaction()));
        ASSERT_TRUE(owner.store(guard.transaction()));
    }
    {
        SceneElement<ptsdk::ILight> other(context_, "light");
        TransactionGuard guard = TransactionGuard::change(context_);
        EXPECT_FALSE(other.create(guard.transaction()));
        // True here means that an element is stored under the name, not that this holder stored
        // it. isStored() tells the two apart, and it decides who removes the element.
        EXPECT_TRUE(other.store(guard.transaction()));
        EXPECT_FALSE(other.isStored());
    }
    EXPECT_TRUE(exists("light")) << "only the holder that stored removes";
    // The whole log: the owner's create and store added nothing, and both texts come from the
    // second holder.
    EXPECT_EQ(log_->texts(),
        (std::vector<std::string> { "Overwriting the element 'light' that already exist in the database. ",
            "Scene element already stored 'light'" }));

    // A given element is held, not copied.
    SceneElement<ptsdk::ILight> given(context_, "given");
    TransactionGuard guard = TransactionGuard::change(context_);
    ptsdk::Handle<ptsdk::ILight> made(guard->create<ptsdk::ILight>("Light"));
    ASSERT_TRUE(given.create(guard.transaction(), made.get()));
    ASSERT_TRUE(given.store(guard.transaction()));
    // The handle made before create() now has the database name, so the stored element is the same
    // object.
    EXPECT_STREQ(guard->name_of(made.get()), "given");
}

TEST_F(SceneElementTest, StoreAndRemoveResultsHaveFixedTexts)
{
    struct Row
    {
        ptsdk::Sint32 result;
        const char* store;
        const char* remove;
    };
    const char* const unknown = "Unknown Error";
    // Store has texts of its own for -1 to -9, remove only for -1 to -3. The rows -10 and 1 lie
    // just outside on either side and get the unknown text. The texts are compared to the letter,
    // line breaks included.
    const Row rows[] = {
        { -1, "Unspecified failure.",
            "There is no DB element named 'name' visible in this transaction ('only_localize' is false) or there is "
            "no DB element named 'name' in the scope of this transaction ('only_localized' is 'true')." },
        { -2, "Invalid parameters (NULL pointer)", "Invalid parameters (NULL pointer)" },
        { -3, "The transaction is not open.", "The transaction is not open." },
        { -4, "db_element is not a DB element.", unknown },
        { -5, "Invalid privacy level.", unknown },
        { -6, "db_element has already been stored previously.", unknown },
        { -7, "The element is to be stored in a transaction different from the one that was used to create it",
            unknown },
        { -8,
            "The element is a user-defined class that has not been registered \nifnot IRAY_API (see "
            "#mi::neuraylib::IDice_configuration::register_serializable_class()) \nelse (see "
            "#mi::neuraylib::IExtension_api::register_class()) \nendif.",
            unknown },
        { -9,
            "There is already an element of name 'name' and overwriting elements of that type is not supported. "
            "\nif IRAY_API This applies to elements of type #mi::neuraylib::IMdl_module, "
            "#mi::neuraylib::IMdl_material_definition, and #mi::neuraylib::IMdl_function_definition. \nendif",
            unknown },
        { -10, unknown, unknown },
        { 1, unknown, unknown },
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(detail::storeResultText(row.result), row.store) << row.result;
        EXPECT_STREQ(detail::removeResultText(row.result), row.remove) << row.result;
    }

    // A store the database refuses is reported with its text and leaves the holder not owning anything.
    {
        TransactionGuard first = TransactionGuard::change(context_);
        // Two transactions are open at once, because the refusal needs an element created in one
        // and stored in the other.
        TransactionGuard second = TransactionGuard::change(context_);
        ptsdk::Handle<ptsdk::ILight> foreign(first->create<ptsdk::ILight>("Light"));
        SceneElement<ptsdk::ILight> holder(context_, "foreign");
        // Taking the foreign element succeeds. The transactions are only compared when it is
        // stored, which gives result -7.
        ASSERT_TRUE(holder.create(second.transaction(), foreign.get()));
        EXPECT_FALSE(holder.store(second.transaction()));
        EXPECT_FALSE(holder.isStored());
    }
    // Checked after the block has ended, so it also shows that destroying the holder and both
    // guards logs nothing more.
    EXPECT_EQ(log_->texts().back(), detail::storeResultText(-7));
}

TEST_F(SceneElementTest, ProxiesShareANameAndWriteOnlyChanges)
{
    auto first = std::make_unique<SceneElementProxy<ptsdk::IOptions>>(context_, "options");
    // Uses the element the first proxy stored. It doesn't own it, so resetting this proxy leaves
    // the element in place.
    auto second = std::make_unique<SceneElementProxy<ptsdk::IOptions>>(context_, "options");
    EXPECT_TRUE(log_->entries().empty()) << "the second finds the element before creating";
    second.reset();
    EXPECT_TRUE(exists("options"));

    const quint32 start = context_->timeStamp();
    int samples = 0;
    // Reading an attribute that was never set fails. It must be written once before there is a
    // value to compare with.
    EXPECT_FALSE(first->getAttribute("samples", samples));
    ASSERT_TRUE(first->setAttribute("samples", 4));
    EXPECT_EQ(context_->timeStamp(), start + 1);
    // An equal value counts as success although nothing is written.
    ASSERT_TRUE(first->setAttribute("samples", 4));
    EXPECT_EQ(context_->timeStamp(), start + 1) << "an equal value opens no transaction";
    ASSERT_TRUE(first->getAttribute("samples", samples));
    EXPECT_EQ(samples, 4);

    const float nan = std::nanf("");
    ASSERT_TRUE(first->setAttribute("ratio", nan));
    ASSERT_TRUE(first->setAttribute("ratio", nan));
    // One step for the samples and two for the NaN writes make three.
    EXPECT_EQ(context_->timeStamp(), start + 3) << "a NaN never equals, so it is always written";

    // A failed write is aborted: the attribute keeps its type and value.
    EXPECT_FALSE(first->setAttribute("samples", true));
    EXPECT_EQ(context_->timeStamp(), start + 4);
    ASSERT_TRUE(first->getAttribute("samples", samples));
    EXPECT_EQ(samples, 4);

    first.reset();
    // The first proxy stored the element, so it goes with that proxy.
    EXPECT_FALSE(exists("options"));
}

} // namespace
} // namespace Qvx::IRay::testing
