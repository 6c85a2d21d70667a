/*
 * Checks the life cycle of an IRayContext and the services that hang on it: managers, scopes,
 * transactions, unique names and version text. The fixture loads the library and builds a context
 * over the shared InitInfo; a test then moves it through init, the library's start,
 * onLibraryStarted, onLibraryStopping and deinit, in that order. Database work goes through a
 * TransactionGuard, which opens a transaction in the current scope and ends it when it goes out of
 * scope. The later tests need no loaded library: they use a small main object that only reports a
 * version, or a Context of another kind.
 */
#include "StandInFixture.h"
#include "iray/src/BSDFMeasurementMgr.h"
#include "iray/src/BridgeMgr.h"
#include "iray/src/ClusterMgr.h"
#include "iray/src/DataFactory.h"
#include "iray/src/Database.h"
#include "iray/src/IRayContext.h"
#include "iray/src/ImageMgr.h"
#include "iray/src/InitInfo.h"
#include "iray/src/LightProfileMgr.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLTypeEnumMgr.h"
#include "iray/src/MDLTypeFactory.h"
#include "iray/src/MaterialDefinitionMgr.h"
#include "iray/src/MaterialInstanceMgr.h"
#include "iray/src/PluginMgr.h"
#include "iray/src/ResourceMgr.h"
#include "iray/src/TransactionGuard.h"
#include "iray/src/TypeMgr.h"
#include "ptsdk/ILoggingConfiguration.h"
#include "ptsdk/InterfaceImpl.h"

#include <chrono>
#include <functional>
#include <stdexcept>

namespace Qvx::IRay::testing {
namespace {

// The context driven step by step over the real library, without the library manager.
class ContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log manager and InitInfo are made before the assertion because TearDown runs even
        // when SetUp fails, and it uses both.
        logMgr_ = std::make_shared<LogMgr>();
        info_ = std::make_shared<IRayTools::InitInfo>();
        ASSERT_TRUE(info_->load(standInFolder, logMgr_, nullptr));
        context_ = std::make_unique<IRayContext>(info_);
    }

    void TearDown() override
    {
        // The order matters: the context goes first because it works through the library's main
        // object, then the handle to that object is dropped, and only then is the library that
        // holds their code unloaded.
        context_.reset();
        info_->neuray.reset();
        info_->unload(logMgr_);
    }

    // Brings the context to the running state. The hook onLibraryStarted comes after start has
    // returned 0, since the managers made there need a started library. A failed assertion leaves
    // only this helper, not the test that called it.
    void run()
    {
        ASSERT_TRUE(context_->init(logMgr_));
        ASSERT_EQ(context_->neuray()->start(true), 0);
        ASSERT_TRUE(context_->onLibraryStarted());
    }

    // The "value" element of the current scope, -1 when there is none.
    int stored(const char* name)
    {
        // The result is 1 when access finds an element of that name and -1 when it doesn't; the
        // element's content is not read. The look-up has its own transaction, so a store has to be
        // committed before it shows up here.
        TransactionGuard guard = TransactionGuard::read(context_.get());
        return ptsdk::Handle<const ptsdk::IInterface>(guard->access(name)) ? 1 : -1;
    }

    void store(ptsdk::ITransaction* transaction, const char* name)
    {
        // The type of element is irrelevant to the tests, which only ask whether the name can be
        // found. The change lasts only if the caller's transaction is committed.
        ptsdk::Handle<ptsdk::IInterface> element(transaction->create("Options"));
        ASSERT_EQ(transaction->store(element.get(), name), 0);
    }

    std::shared_ptr<LogMgr> logMgr_;
    std::shared_ptr<IRayTools::InitInfo> info_;
    std::unique_ptr<IRayContext> context_;
};

TEST_F(ContextTest, EachManagerLivesInTheStatesItBelongsTo)
{
    // The values index Row::in, so their order must match the columns of the table below. States
    // comes last and gives the number of columns.
    enum State
    {
        Constructed,
        Initialised,
        Running,
        Stopped,
        Deinitialised,
        States
    };
    using Lock = std::function<bool(Context&)>;
    struct Row
    {
        const char* manager;
        // Looks the manager up anew on each call. The strong reference from lock() ends with the
        // expression, so checking a manager doesn't keep it alive into the next state.
        Lock exists;
        bool in[States];
    };
    // There are two patterns. { 0, 1, 1, 1, 0 } is made by init and lasts until deinit, through a
    // stop of the library; { 0, 0, 1, 0, 0 } exists only between onLibraryStarted and
    // onLibraryStopping. For example, Database is still there in Stopped while ClusterMgr is gone.
    // A new manager needs a row with the pattern of the phase that makes it.
    const Row rows[] = {
        { "Database", [](Context& c) { return bool(c.database().lock()); }, { 0, 1, 1, 1, 0 } },
        { "DataFactory", [](Context& c) { return bool(c.dataFactory().lock()); }, { 0, 1, 1, 1, 0 } },
        { "PluginMgr", [](Context& c) { return bool(c.pluginMgr().lock()); }, { 0, 1, 1, 1, 0 } },
        { "TypeMgr", [](Context& c) { return bool(c.typeMgr().lock()); }, { 0, 1, 1, 1, 0 } },
        { "MDLModuleMgr", [](Context& c) { return bool(c.mdlModuleMgr().lock()); }, { 0, 1, 1, 1, 0 } },
        { "MDLTypeFactory", [](Context& c) { return bool(toIRayContext(&c)->mdlTypeFactory()); }, { 0, 1, 1, 1, 0 } },
        { "LogMgr", [](Context& c) { return bool(c.logMgr()); }, { 0, 1, 1, 1, 0 } },
        { "ClusterMgr", [](Context& c) { return bool(c.clusterMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "BridgeMgr", [](Context& c) { return bool(c.bridgeMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "ResourceMgr", [](Context& c) { return bool(c.resourceMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "MaterialDefinitionMgr", [](Context& c) { return bool(c.materialDefinitionMgr().lock()); },
            { 0, 0, 1, 0, 0 } },
        { "MaterialInstanceMgr", [](Context& c) { return bool(c.materialInstanceMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "MDLTypeEnumMgr", [](Context& c) { return bool(c.mdlTypeEnumMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "ImageMgr", [](Context& c) { return bool(c.imageMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "FunctionDefinitionMgr", [](Context& c) { return bool(c.functionDefinitionMgr().lock()); },
            { 0, 0, 1, 0, 0 } },
        { "SceneOptions", [](Context& c) { return bool(c.sceneOptions().lock()); }, { 0, 0, 1, 0, 0 } },
        { "LightProfileMgr", [](Context& c) { return bool(c.lightProfileMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "BSDFMeasurementMgr", [](Context& c) { return bool(c.bsdfMeasurementMgr().lock()); }, { 0, 0, 1, 0, 0 } },
        { "database component",
            [](Context& c) { return bool(toIRayContext(&c)->databaseApi() && toIRayContext(&c)->globalScope()); },
            { 0, 0, 1, 0, 0 } },
    };
    // Uses EXPECT so that one wrong manager doesn't hide the others; the message names the row and
    // the state's number, such as 3 for Stopped.
    const auto check = [&](State state) {
        for (const Row& row : rows)
            EXPECT_EQ(row.exists(*context_), row.in[state]) << row.manager << " in state " << state;
    };
    check(Constructed);
    ASSERT_TRUE(context_->init(logMgr_));
    check(Initialised);
    ASSERT_EQ(context_->neuray()->start(true), 0);
    ASSERT_TRUE(context_->onLibraryStarted());
    check(Running);
    {
        // While the library runs, its MDL factory makes type, value and expression factories for transactions.
        TransactionGuard guard = TransactionGuard::read(context_.get());
        // The guard's block must close before the library is stopped below, so that no transaction
        // is still open when the database component is let go.
        EXPECT_TRUE(context_->mdlFactory());
        EXPECT_TRUE(context_->createTypeFactory(guard.transaction()));
        EXPECT_TRUE(context_->typeFactory(guard.transaction()));
        EXPECT_TRUE(context_->createValueFactory(guard.transaction()));
        EXPECT_TRUE(context_->valueFactory(guard.transaction()));
        EXPECT_TRUE(context_->createExpressionFactory(guard.transaction()));
        EXPECT_TRUE(context_->expressionFactory(guard.transaction()));
    }
    // Only the context's hook is called; the library itself isn't shut down, which is why the hook
    // for starting can be called again below without another start.
    ASSERT_TRUE(context_->onLibraryStopping());
    check(Stopped);
    // Started again (the managers made at start come back), then stopped and deinitialised.
    ASSERT_TRUE(context_->onLibraryStarted());
    check(Running);
    ASSERT_TRUE(context_->onLibraryStopping());
    ASSERT_TRUE(context_->deinit());
    check(Deinitialised);

    // The library's factories are let go with it.
    EXPECT_FALSE(context_->factory());
    EXPECT_FALSE(context_->mdlFactory());
    // The null transaction is enough here, as these calls must come back empty once the MDL
    // factory is gone.
    EXPECT_FALSE(context_->createTypeFactory(nullptr));
    EXPECT_FALSE(context_->createValueFactory(nullptr));
    EXPECT_FALSE(context_->createExpressionFactory(nullptr));
}

// With a null log manager, init has to make its own, different from the fixture's, and register a
// receiving logger with the library's logging configuration. The library need not be started for
// this.
TEST_F(ContextTest, InitWithoutABridgeMakesOneAndAttachesIt)
{
    ASSERT_TRUE(context_->init(nullptr));
    ASSERT_TRUE(context_->logMgr());
    EXPECT_NE(context_->logMgr(), logMgr_);
    ptsdk::Handle<ptsdk::ILogging_configuration> logging(
        context_->neuray()->get_api_component<ptsdk::ILogging_configuration>());
    EXPECT_TRUE(ptsdk::Handle<ptsdk::ILogger>(logging->get_receiving_logger()));
    context_->deinit();
}

// Scopes behave as a stack on the context but as siblings in the database. Popping removes the
// newest scope, and stopping the library removes those still pushed.
TEST_F(ContextTest, PrivateScopesAreChildrenOfTheGlobalScopeRemovedWhenTheLibraryStops)
{
    run();
    // Held separately because databaseApi() is empty after onLibraryStopping, while the database
    // is still asked about the first scope then.
    ptsdk::Handle<ptsdk::IDatabase> database = context_->databaseApi();
    EXPECT_EQ(context_->currentScope().get(), context_->globalScope().get());
    // With nothing pushed the current scope is the global one, and that can't be popped.
    EXPECT_FALSE(context_->popScope());
    ASSERT_TRUE(context_->pushScope());
    const ptsdk::Handle<ptsdk::IScope> first = context_->currentScope();
    ASSERT_TRUE(context_->pushScope());
    const ptsdk::Handle<ptsdk::IScope> second = context_->currentScope();
    EXPECT_NE(first.get(), second.get());
    // The second scope was pushed while the first was current, yet its parent is the global scope
    // too. Elements stored in one private scope are therefore not visible from the other.
    for (const auto& scope : { first, second }) {
        EXPECT_EQ(ptsdk::Handle<ptsdk::IScope>(scope->get_parent()).get(), context_->globalScope().get());
        EXPECT_EQ(scope->get_privacy_level(), 1);
    }

    // Transactions work in the newest scope.
    {
        // The inner block commits the element before stored() opens its own transaction to look
        // for it.
        TransactionGuard guard = TransactionGuard::change(context_.get());
        store(guard.transaction(), "in_second");
    }
    EXPECT_EQ(stored("in_second"), 1);
    ASSERT_TRUE(context_->popScope());
    EXPECT_EQ(context_->currentScope().get(), first.get());
    // The current scope is now the first one, a sibling of the scope that held the element, so the
    // name is no longer found.
    EXPECT_EQ(stored("in_second"), -1);
    EXPECT_FALSE(ptsdk::Handle<ptsdk::IScope>(database->get_scope(second->get_id())));

    // The first scope is still pushed at this point; the hook has to clear it without a popScope.
    ASSERT_TRUE(context_->onLibraryStopping());
    EXPECT_FALSE(ptsdk::Handle<ptsdk::IScope>(database->get_scope(first->get_id())));
    context_->deinit();
}

// The counterpart of the previous test: here the context is destroyed without onLibraryStopping,
// and the pushed scope stays. Code that wants its scopes removed must call the hook first.
TEST_F(ContextTest, DestroyingTheContextLeavesItsScopesInTheDatabase)
{
    run();
    ptsdk::Handle<ptsdk::IDatabase> database = context_->databaseApi();
    ASSERT_TRUE(context_->pushScope());
    // Copied into a string so that the id doesn't depend on the scope handle, which is a temporary
    // here.
    const std::string id = context_->currentScope()->get_id();
    context_.reset();
    EXPECT_TRUE(ptsdk::Handle<ptsdk::IScope>(database->get_scope(id.c_str())));
}

TEST_F(ContextTest, AChangeGuardCountsOnceAndTheOwnerDecidesBetweenCommitAndAbort)
{
    run();
    int emitted = 0;
    // Connected without a receiver object, so the lambda runs directly during the emit and the
    // count is up to date as soon as the guard has ended.
    QObject::connect(context_.get(), &Context::signalTransactionTimeStampChanged, [&] { ++emitted; });

    struct Case
    {
        const char* what;
        bool change;
        bool abort;
        bool throws;
        // Whether the element can be found after the guard has ended. It depends on abort alone:
        // an exception by itself still commits.
        bool kept;
    };
    const Case cases[] = {
        { "read, committed", false, false, false, true },
        { "change, committed", true, false, false, true },
        { "change, aborted", true, true, false, false },
        { "change, left by an exception", true, false, true, true },
        { "change, aborted and left by an exception", true, true, true, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name per case, element_0 to element_4, keeps an element committed by one case
        // from answering for the next.
        const std::string name = "element_" + std::to_string(n++);
        const quint32 stampBefore = context_->timeStamp();
        const int emittedBefore = emitted;
        try {
            TransactionGuard guard
                = c.change ? TransactionGuard::change(context_.get()) : TransactionGuard::read(context_.get());
            ASSERT_NE(guard.transaction(), nullptr);
            store(guard.transaction(), name.c_str());
            // Read when the guard ends, so it can be set at any time before that. Where the case
            // also throws, it is set before the exception leaves the block.
            guard.abort = c.abort;
            if (c.throws)
                throw std::runtime_error("work failed");
        } catch (const std::runtime_error&) {
        }
        // The guard is gone by now, on the normal path as well as after unwinding. A change counts
        // once even when aborted: the third case moves the stamp by 1 and emits once, though its
        // element isn't kept.
        EXPECT_EQ(context_->timeStamp() - stampBefore, c.change ? 1u : 0u) << c.what;
        EXPECT_EQ(emitted - emittedBefore, c.change ? 1 : 0) << c.what;
        EXPECT_EQ(stored(name.c_str()), c.kept ? 1 : -1) << c.what;
    }

    // Closed early, the transaction is committed then and not again.
    TransactionGuard guard = TransactionGuard::read(context_.get());
    ptsdk::Handle<ptsdk::ITransaction> held(guard.transaction());
    // The handle takes over a reference without adding one, and the guard still owns its own.
    // Without this retain the transaction would be released once too often.
    held->retain();
    store(guard.transaction(), "closed_early");
    guard.close();
    EXPECT_EQ(guard.transaction(), nullptr);
    EXPECT_FALSE(held->is_open());
    EXPECT_EQ(stored("closed_early"), 1);

    // A guard over a given transaction ends that one.
    ptsdk::Handle<ptsdk::ITransaction> given = context_->createTransaction();
    {
        // The guard didn't open this transaction but still commits it at the end of the block, so
        // the caller must not commit it again.
        TransactionGuard over(given);
        store(over.transaction(), "given");
    }
    EXPECT_FALSE(given->is_open());
    EXPECT_EQ(stored("given"), 1);

    context_->onLibraryStopping();
    context_->deinit();
}

// A name is the prefix, the current second and a counter, joined by underscores. The counter is
// shared by all prefixes and starts at 0 in a new Database object.
TEST_F(ContextTest, UniqueNamesSkipTakenCandidatesAndCountEveryCandidate)
{
    run();
    // A source of its own: the context's has already named (and stored) the scene options.
    auto names = std::make_shared<Database>(context_.get());
    const auto now = [] {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    // Retried when the clock moves on to the next second in between.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string second = now();
        const std::string first = names->uniqueName("camera");
        const std::string next = names->uniqueName("");
        // The third request would get counter 2 after "camera" took 0 and the empty prefix took 1.
        // Storing that name beforehand forces the source to skip it and give 3.
        const std::string counterTwo = "texture_" + second + "_2";
        {
            // The block ends the transaction, making the name visible before uniqueName looks for
            // it.
            TransactionGuard guard = TransactionGuard::read(context_.get());
            store(guard.transaction(), counterTwo.c_str());
        }
        const std::string skipped = names->uniqueName("texture");
        // An unchanged second before and after means that all three names were built within it.
        // Otherwise the expected texts don't apply, and a new source puts the counter back to 0
        // for the next attempt.
        if (now() != second) {
            names = std::make_shared<Database>(context_.get());
            continue;
        }
        EXPECT_EQ(first, "camera_" + second + "_0");
        EXPECT_EQ(next, "_" + second + "_1");
        EXPECT_EQ(skipped, "texture_" + second + "_3");
        break;
    }
    context_->onLibraryStopping();
    context_->deinit();
}

// A library main object with a chosen version text and no components.
class VersionedNeuray : public ptsdk::InterfaceImpl<ptsdk::INeuray>
{
public:
    explicit VersionedNeuray(const char* version)
        : version_(version)
    {
    }
    ptsdk::Uint32 get_interface_version() const override { return 28; }
    // Hands out the pointer it was given, which may be null. The text isn't copied, so it must
    // outlive this object; the test passes literals.
    const char* get_version() const override { return version_; }
    ptsdk::Sint32 start(bool) override { return -1; }
    ptsdk::Sint32 shutdown(bool) override { return -1; }
    ptsdk::Uint32 get_status() const override { return PRE_STARTING; }
    ptsdk::IInterface* get_api_component(const ptsdk::Uuid&) const override { return nullptr; }

private:
    const char* version_;
};

// The text is split at commas and the parts are trimmed, so "build 7" keeps its inner blank and
// "fifth" is dropped. Missing parts differ: "solo" gives the second its default "4.0" but leaves
// the caller's third and fourth alone. An empty part counts as present, so "a,,c" sets the second
// to "". With no text the result is false, yet the first two still receive defaults.
TEST(IRayContextVersion, GivesTheFirstFourPartsTrimmedOrTheDefaults)
{
    struct Case
    {
        const char* text; // null: no version text; "no library": no main object at all
        bool result;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        { " 1.2 ,\tbuild 7 , day\t, linux , fifth ", true, { "1.2", "build 7", "day", "linux" } },
        { "solo", true, { "solo", "4.0", "three", "four" } },
        { "a,,c", true, { "a", "", "c", "four" } },
        { nullptr, false, { "2017.1.4", "4.0", "three", "four" } },
        { "no library", false, { "2017.1.4", "4.0", "three", "four" } },
    };
    for (const Case& c : cases) {
        auto info = std::make_shared<IRayTools::InitInfo>();
        // The null test has to come first, because a std::string must not be built from a null
        // pointer.
        if (c.text == nullptr || std::string(c.text) != "no library")
            info->neuray = new VersionedNeuray(c.text);
        IRayContext context(info);
        // Distinct starting values show which parts the call left untouched, such as "three" and
        // "four".
        std::vector<std::string> parts { "one", "two", "three", "four" };
        EXPECT_EQ(context.version(parts[0], parts[1], parts[2], parts[3]), c.result) << (c.text ? c.text : "null");
        EXPECT_EQ(parts, c.parts) << (c.text ? c.text : "null");
    }
}

// The smallest Context that isn't an IRayContext, used to see how the helpers treat a foreign one.
class OtherContext : public Context
{
public:
    bool version(std::string&, std::string&, std::string&, std::string&) override { return false; }
};

TEST(IRayContextCast, OnlyAPathTracerContextIsOne)
{
    OtherContext other;
    EXPECT_EQ(toIRayContext(&other), nullptr);
    EXPECT_EQ(toIRayContext(nullptr), nullptr);
    // For a context of another kind the guard holds no transaction, and asking for a change
    // doesn't move the time stamp. Callers must therefore test transaction() for null.
    TransactionGuard guard = TransactionGuard::change(&other);
    EXPECT_EQ(guard.transaction(), nullptr);
    EXPECT_EQ(other.timeStamp(), 0u);

    // The cast depends on the type alone: this context was never initialised and is still
    // recognised.
    IRayContext context(std::make_shared<IRayTools::InitInfo>());
    EXPECT_EQ(toIRayContext(&context), &context);
}

TEST(ClusterMgr, HasNoConnectionWhenMade)
{
    OtherContext context;
    ClusterMgr cluster(&context);
    EXPECT_FALSE(cluster.isConnected());
    // Starts at -1 so that the 0 expected below proves the call wrote to it.
    int nodes = -1;
    EXPECT_EQ(cluster.reservedNodeCount(nodes), 0);
    EXPECT_EQ(nodes, 0);
}

} // namespace
} // namespace Qvx::IRay::testing
