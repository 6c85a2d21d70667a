#include "NeurayFixture.h"
#include "ptsdk/IDatabase.h"

#include <atomic>
#include <functional>

namespace ptsdk::testing {
namespace {

class DatabaseTest : public NeurayTest
{
protected:
    void SetUp() override
    {
        NeurayTest::SetUp();
        database_ = startedDatabase();
        ASSERT_TRUE(database_);
        global_ = database_->get_global_scope();
        ASSERT_TRUE(global_);
    }

    void TearDown() override
    {
        global_.reset();
        database_.reset();
        NeurayTest::TearDown();
    }

    // Stores a new "Options" element with one Sint32 attribute "value" in a transaction of `scope`.
    static void storeValue(IScope* scope, const char* name, Sint32 value, Uint8 privacy = LOCAL_SCOPE)
    {
        Handle<ITransaction> transaction(scope->create_transaction());
        Handle<IElement> element(transaction->create<IElement>("Options"));
        ASSERT_TRUE(element);
        Handle<ISint32>(Handle<IData>(element->create_attribute("value", "Sint32")).get_interface<ISint32>())
            ->set_value(value);
        ASSERT_EQ(transaction->store(element.get(), name, privacy), 0);
        ASSERT_EQ(transaction->commit(), 0);
    }

    // The "value" attribute of the element as the transaction sees it; -1 when there is no element.
    static Sint32 valueOf(ITransaction* transaction, const char* name)
    {
        Handle<const IElement> element(transaction->access<IElement>(name));
        if (!element)
            return -1;
        Handle<const IData> data(element->access_attribute("value"));
        return Handle<const ISint32>(data.get_interface<const ISint32>())->get_value();
    }

    static Sint32 valueIn(IScope* scope, const char* name)
    {
        Handle<ITransaction> transaction(scope->create_transaction());
        const Sint32 value = valueOf(transaction.get(), name);
        transaction->commit();
        return value;
    }

    Handle<IDatabase> database_;
    Handle<IScope> global_;
};

TEST_F(DatabaseTest, ChildScopesHangUnderTheGlobalScopeAboveItsPrivacyLevel)
{
    EXPECT_STREQ(global_->get_id(), "0");
    EXPECT_EQ(global_->get_privacy_level(), 0);
    EXPECT_FALSE(Handle<IScope>(global_->get_parent()));

    EXPECT_FALSE(Handle<IScope>(database_->create_scope(global_.get(), 0, true)));
    Handle<IScope> child(database_->create_scope(global_.get(), 1, true));
    Handle<IScope> other(database_->create_scope(nullptr, 1, true));
    ASSERT_TRUE(child && other);
    EXPECT_STRNE(child->get_id(), other->get_id());
    EXPECT_EQ(Handle<IScope>(child->get_parent()).get(), global_.get());
    EXPECT_EQ(Handle<IScope>(other->get_parent()).get(), global_.get());
    EXPECT_EQ(Handle<IScope>(database_->get_scope(child->get_id())).get(), child.get());

    // Removing a scope takes its children and elements; transactions left in it can no longer commit.
    Handle<IScope> grandChild(database_->create_scope(child.get(), 2, true));
    storeValue(grandChild.get(), "x", 1);
    Handle<ITransaction> late(grandChild->create_transaction());
    EXPECT_EQ(database_->remove_scope(child->get_id()), 0);
    EXPECT_FALSE(Handle<IScope>(database_->get_scope(child->get_id())));
    EXPECT_FALSE(Handle<IScope>(database_->get_scope(grandChild->get_id())));
    EXPECT_FALSE(Handle<ITransaction>(grandChild->create_transaction()));
    EXPECT_EQ(late->commit(), -2);
    EXPECT_EQ(database_->remove_scope(child->get_id()), -1);
    EXPECT_EQ(database_->remove_scope("0"), -1);
    EXPECT_TRUE(Handle<IScope>(database_->get_scope(other->get_id())));
}

TEST_F(DatabaseTest, WritesReachTheDatabaseAtCommitAndAreDroppedOnAbort)
{
    Handle<ITransaction> writer(global_->create_transaction());
    Handle<IElement> element(writer->create<IElement>("Options"));
    EXPECT_FALSE(Handle<IInterface>(writer->create("NoSuchType")));
    EXPECT_EQ(writer->name_of(element.get()), nullptr);
    ASSERT_EQ(writer->store(element.get(), "options_1"), 0);
    EXPECT_STREQ(writer->name_of(element.get()), "options_1");
    EXPECT_EQ(writer->store(element.get(), "again"), -6);
    EXPECT_EQ(writer->store(element.get(), ""), -1);
    EXPECT_TRUE(Handle<const IInterface>(writer->access("options_1")));
    EXPECT_EQ(valueIn(global_.get(), "options_1"), -1) << "seen before the commit";
    ASSERT_EQ(writer->commit(), 0);
    EXPECT_FALSE(writer->is_open());
    EXPECT_EQ(writer->commit(), -1);
    EXPECT_EQ(writer->store(element.get(), "late"), -3);

    Handle<ITransaction> reader(global_->create_transaction());
    Handle<const IElement> stored(reader->access<IElement>("options_1"));
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored->get_element_type_name(), "Options");
    EXPECT_STREQ(reader->name_of(stored.get()), "options_1");
    reader->commit();

    storeValue(global_.get(), "kept", 5);
    Handle<ITransaction> dropped(global_->create_transaction());
    ASSERT_EQ(dropped->remove("kept"), 0);
    EXPECT_EQ(valueOf(dropped.get(), "kept"), -1);
    EXPECT_EQ(dropped->remove("kept"), -1);
    EXPECT_EQ(dropped->copy("options_1", "copy"), 0);
    dropped->abort();
    EXPECT_EQ(valueIn(global_.get(), "kept"), 5);
    EXPECT_EQ(valueIn(global_.get(), "copy"), -1);
}

TEST_F(DatabaseTest, AnElementARefNamesGoesWithItsLastReferrer)
{
    storeValue(global_.get(), "target", 7);
    // An element whose "Ref" attribute names it.
    {
        Handle<ITransaction> transaction(global_->create_transaction());
        Handle<IElement> plain(transaction->create<IElement>("Options"));
        Handle<IRef>(Handle<IData>(plain->create_attribute("link", "Ref")).get_interface<IRef>())
            ->set_reference("target");
        ASSERT_EQ(transaction->store(plain.get(), "plain"), 0);
        ASSERT_EQ(transaction->commit(), 0);
    }
    const auto step = [this](const std::function<void(ITransaction*)>& change) {
        Handle<ITransaction> transaction(global_->create_transaction());
        change(transaction.get());
        ASSERT_EQ(transaction->commit(), 0);
    };
    step([](ITransaction* t) { EXPECT_EQ(t->remove("target"), 0); });
    EXPECT_EQ(valueIn(global_.get(), "target"), 7) << "\"plain\" still names it";
    // Dropping the reference lets it go at that commit.
    step([](ITransaction* t) {
        Handle<IElement> plain(t->edit<IElement>("plain"));
        Handle<IRef>(Handle<IData>(plain->edit_attribute("link")).get_interface<IRef>())->set_reference(nullptr);
    });
    EXPECT_EQ(valueIn(global_.get(), "target"), -1);
}

TEST_F(DatabaseTest, EditGivesTheTransactionItsOwnCopyUntilItCommits)
{
    storeValue(global_.get(), "e", 1);
    Handle<ITransaction> editor(global_->create_transaction());
    Handle<IElement> copy(editor->edit<IElement>("e"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Handle<IElement>(editor->edit<IElement>("e")).get(), copy.get());
    EXPECT_STREQ(editor->name_of(copy.get()), "e");
    Handle<ISint32>(Handle<IData>(copy->edit_attribute("value")).get_interface<ISint32>())->set_value(2);
    EXPECT_EQ(valueOf(editor.get(), "e"), 2);
    EXPECT_EQ(valueIn(global_.get(), "e"), 1);
    ASSERT_EQ(editor->commit(), 0);
    EXPECT_EQ(valueIn(global_.get(), "e"), 2);

    // The committed element is the database's own: changing the old copy afterwards changes nothing.
    Handle<ISint32>(Handle<IData>(copy->edit_attribute("value")).get_interface<ISint32>())->set_value(3);
    EXPECT_EQ(valueIn(global_.get(), "e"), 2);

    Handle<ITransaction> copier(global_->create_transaction());
    ASSERT_EQ(copier->copy("e", "f"), 0);
    EXPECT_EQ(copier->copy("missing", "g"), -1);
    ASSERT_EQ(copier->remove("e"), 0);
    ASSERT_EQ(copier->commit(), 0);
    EXPECT_EQ(valueIn(global_.get(), "e"), -1);
    EXPECT_EQ(valueIn(global_.get(), "f"), 2);
}

TEST_F(DatabaseTest, AChildScopeSeesItsParentAndStoresAtTheAskedPrivacyLevel)
{
    Handle<IScope> child(database_->create_scope(global_.get(), 1, true));
    storeValue(global_.get(), "shared", 1);
    storeValue(child.get(), "shared", 2);
    storeValue(child.get(), "up", 3, 0);
    storeValue(child.get(), "own", 4, 1);
    EXPECT_EQ(valueIn(child.get(), "shared"), 2);
    EXPECT_EQ(valueIn(global_.get(), "shared"), 1);
    EXPECT_EQ(valueIn(global_.get(), "up"), 3);
    EXPECT_EQ(valueIn(global_.get(), "own"), -1);

    // Removing the child's element lets the parent's show through.
    Handle<ITransaction> transaction(child->create_transaction());
    ASSERT_EQ(transaction->remove("shared"), 0);
    EXPECT_EQ(valueOf(transaction.get(), "shared"), 1);
    ASSERT_EQ(transaction->commit(), 0);
    EXPECT_EQ(valueIn(child.get(), "shared"), 1);
}

TEST_F(DatabaseTest, ATransactionReleasedOpenIsAbortedWithAWarning)
{
    Handle<RecordingLogger> logger(new RecordingLogger());
    component<ILogging_configuration>()->set_receiving_logger(logger.get());
    {
        Handle<ITransaction> forgotten(global_->create_transaction());
        Handle<IElement> element(forgotten->create<IElement>("Light"));
        forgotten->store(element.get(), "light");
    }
    EXPECT_EQ(valueIn(global_.get(), "light"), -1);
    ASSERT_EQ(logger->entries().size(), 1u);
    EXPECT_EQ(logger->entries()[0].level, MESSAGE_SEVERITY_WARNING);
    EXPECT_EQ(logger->entries()[0].text, "A transaction of scope 0 was released while open: its changes are dropped.");
}

TEST_F(DatabaseTest, ReadersOnOtherThreadsSeeEveryElementWhole)
{
    storeValue(global_.get(), "pair", 0);
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };
    std::atomic<int> reads { 0 };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done || reads < 100) {
                Handle<ITransaction> transaction(global_->create_transaction());
                Handle<const IElement> element(transaction->access<IElement>("pair"));
                Handle<const IData> a(element->access_attribute("value"));
                Handle<const IData> b(element->access_attribute("twin"));
                if (b) {
                    const Sint32 va = Handle<const ISint32>(a.get_interface<const ISint32>())->get_value();
                    const Sint32 vb = Handle<const ISint32>(b.get_interface<const ISint32>())->get_value();
                    if (va != vb)
                        ++torn;
                }
                transaction->commit();
                ++reads;
            }
        });
    }
    for (Sint32 round = 1; round <= 200; ++round) {
        Handle<ITransaction> writer(global_->create_transaction());
        Handle<IElement> element(writer->edit<IElement>("pair"));
        Handle<ISint32>(Handle<IData>(element->edit_attribute("value")).get_interface<ISint32>())->set_value(round);
        Handle<IData> twin(element->edit_attribute("twin"));
        if (!twin)
            twin = element->create_attribute("twin", "Sint32");
        Handle<ISint32>(twin.get_interface<ISint32>())->set_value(round);
        ASSERT_EQ(writer->commit(), 0);
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(valueIn(global_.get(), "pair"), 200);
}

} // namespace
} // namespace ptsdk::testing
