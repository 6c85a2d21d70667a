/*
 * Exercises the module registry, the type registry, the type factory and the material look-ups
 * through one context, with the data folders as input. The fixture takes the module registry
 * before the library runs; a test body then starts the library, adds search folders, and reads the
 * outcome from the registry, from signal spies and from the recorded log. State builds up inside a
 * test, so the order of its steps matters: a spy or a cleared log covers what comes after it and
 * nothing before. Several checks compare object addresses instead of names, because whether a
 * registered object, a copy or a newly made one comes back is part of the behaviour under test.
 */
#include "StandInFixture.h"
#include "iray/src/DataFactory.h"
#include "iray/src/FunctionDefinition.h"
#include "iray/src/MDLEnum.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLTypeArray.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeEnum.h"
#include "iray/src/MDLTypeFactory.h"
#include "iray/src/MDLTypeMatrix.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MaterialDefinition.h"
#include "iray/src/MaterialDefinitionMgr.h"
#include "iray/src/TransactionGuard.h"
#include "iray/src/TypeMgr.h"
#include "ptsdk/IModule.h"
#include "ptsdk/InterfaceImpl.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>

namespace Qvx::IRay::testing {
namespace {

// Adjacent string literals are joined by the compiler, so the macro has to be a literal. There is
// no slash at the end, because the tests append "/shop/..." and compare the joined text exactly.
const std::string mdlDir = LIMNEX_TEST_DATA_DIR "/mdl";
// The database name of a function includes its whole parameter list. The 16 parameters stand in
// the same order as the rows of the type factory test, which walks both by index.
const std::string paintFunction = "mdl::shop::paint::thickness(float,double,bool,int,string,float2,light_profile,"
                                  "bsdf_measurement,bsdf,edf,vdf,texture_3d,texture_cube,texture_ptex,"
                                  "::shop::paint::layer,float[])";

class MdlModuleTest : public StandInTest
{
protected:
    // The registry is fetched but the library is not started, so that a test can connect signals
    // or check the state before the start. A failed ASSERT_ here makes the test framework skip the
    // test body.
    void SetUp() override
    {
        StandInTest::SetUp();
        modules_ = context_->mdlModuleMgr().lock();
        ASSERT_TRUE(modules_);
    }

    void TearDown() override
    {
        // The fixture's own strong reference goes first, so that it does not keep the registry
        // alive while the base class tears down the rest.
        modules_.reset();
        StandInTest::TearDown();
    }

    // Returns the names sorted, so that comparisons do not depend on the order in which the
    // registry lists its modules. The sort is by character code, which puts "mdl::<builtins>"
    // ahead of "mdl::anno".
    std::vector<std::string> registered() const
    {
        std::vector<MDLModule::SPtr> all;
        modules_->modules(all);
        std::vector<std::string> names;
        for (const MDLModule::SPtr& module : all)
            names.push_back(module->name());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<MDLModuleMgr> modules_;
};

// Both receivers are connected before start(), since the standard modules are announced while it
// runs and a later connection would miss them.
TEST_F(MdlModuleTest, TheStandardModulesEnterAtTheStartWithOneSignalEach)
{
    // A receiver on another thread gets every module through a queued connection.
    QThread thread;
    QObject receiver;
    receiver.moveToThread(&thread);
    thread.start();
    // Atomic because the lambda adds to it on the receiver's thread while the test thread reads
    // it. A null module adds nothing, so an empty argument also shows up as a wrong total.
    std::atomic<int> received { 0 };
    QObject::connect(
        modules_.get(), &MDLModuleMgr::signalMDLModuleAdded, &receiver,
        [&](MDLModule::SPtr module) { received += module ? 1 : 0; }, Qt::QueuedConnection);
    // The spy records on the emitting thread, so its list can be read as soon as start() returns,
    // unlike the queued count.
    QSignalSpy spy(modules_.get(), &MDLModuleMgr::signalMDLModuleAdded);
    EXPECT_FALSE(modules_->module("mdl")) << "the built-in module is not registered before the start";

    start();
    // Duplicates are kept: a module announced twice would make this list longer than the expected
    // one.
    std::vector<std::string> signalled;
    for (const QList<QVariant>& arguments : spy)
        signalled.push_back(arguments.at(0).value<MDLModule::SPtr>()->name());
    std::sort(signalled.begin(), signalled.end());
    const std::vector<std::string> expected { "mdl::<builtins>", "mdl::anno", "mdl::base", "mdl::df", "mdl::limits",
        "mdl::math", "mdl::state", "mdl::std", "mdl::tex" };
    EXPECT_EQ(signalled, expected);
    EXPECT_EQ(registered(), expected);
    // The short name "mdl" is another name for the built-in module, whose registered name is
    // "mdl::<builtins>".
    EXPECT_EQ(modules_->module("mdl"), modules_->builtinsModule());
    // Queued calls may still be on their way after start() returns. The deadline turns a lost
    // signal into a failed check below instead of an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received != int(expected.size()) && std::chrono::steady_clock::now() < deadline)
        QThread::yieldCurrentThread();
    EXPECT_EQ(received, int(expected.size()));
    // The thread must have finished before the receiver and the QThread leave scope, since
    // destroying a running QThread aborts the program. The checks written above are EXPECT_ ones
    // for that reason too: an ASSERT_ would return past these two lines.
    thread.quit();
    thread.wait();

    const MDLModule::SPtr base = modules_->module("mdl::base");
    EXPECT_TRUE(base->isStandardModule());
    // The built-in module counts as an import like the others.
    EXPECT_EQ(base->imports(), (std::vector<std::string> { "mdl::<builtins>", "mdl::anno", "mdl::state", "mdl::tex" }));
    // A function is found by its full database name, signature included. With the prefix of
    // another module the same signature finds nothing.
    EXPECT_TRUE(base->getFunction("mdl::base::texture_return.tint(::base::texture_return)"));
    EXPECT_FALSE(base->getFunction("mdl::std::texture_return.tint(::base::texture_return)"));

    // The library stopping empties the registry.
    manager_.stop(false);
    EXPECT_TRUE(registered().empty());
}

// Adds one folder twice in a single call, then once more, and finally removes it, watching the
// folder list, the signals and the log at each stage.
TEST_F(MdlModuleTest, SearchFoldersAreRegisteredOnceAndTheirModulesImported)
{
    start();
    QSignalSpy spy(modules_.get(), &MDLModuleMgr::signalMDLModuleAdded);
    log_->clear();
    // The folder is listed twice in the argument and must appear once in searchPaths().
    ASSERT_TRUE(modules_->addSearchPaths({ mdlDir, mdlDir }));
    EXPECT_EQ(modules_->searchPaths(), std::vector<std::string> { mdlDir });
    const MDLModule::SPtr paint = modules_->module("mdl::shop::paint");
    ASSERT_TRUE(paint);
    std::string file;
    ASSERT_TRUE(paint->fileName(file));
    // fileName() gives the path on disk, whereas the log shows the same file under its "${shader}"
    // address.
    EXPECT_EQ(file, mdlDir + "/shop/paint.mdl");
    EXPECT_TRUE(modules_->module("mdl::other::uses_paint"));
    // paint.mdl and paint.mdr give one module and one signal.
    int paintSignals = 0;
    // Counts by object and not by name, so a second object announced under the same name would be
    // missed here; the registry holds the one compared with.
    for (const QList<QVariant>& arguments : spy)
        paintSignals += arguments.at(0).value<MDLModule::SPtr>() == paint;
    EXPECT_EQ(paintSignals, 1);
    const std::vector<std::string> texts = log_->texts();
    // Two import messages stand against one signal: the log counts import attempts, and both carry
    // the .mdl address.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Importing MDL Module '${shader}/shop/paint.mdl'..."), 2);

    // Registered again: nothing is scanned.
    log_->clear();
    // Adding a known folder still answers true. The empty log is what shows that no import was
    // tried again.
    EXPECT_TRUE(modules_->addSearchPath(mdlDir));
    EXPECT_TRUE(log_->texts().empty());
    // Removing a folder changes the list of folders; a module that came from it can still be found
    // by name.
    EXPECT_TRUE(modules_->removeSearchPath(mdlDir));
    EXPECT_TRUE(modules_->searchPaths().empty());
    EXPECT_TRUE(modules_->module("mdl::shop::paint"));
}

// locator() is checked on its own: the paths in the table are turned into names without importing
// anything, so most of the files need not exist.
TEST_F(MdlModuleTest, PathsBecomeAddressesAndDatabaseNames)
{
    start();
    // Only this subfolder is registered, so paths below it lose the prefix mdlDir + "/other" while
    // "/elsewhere/lib/a.mdl" matches no folder and stays whole.
    ASSERT_TRUE(modules_->addSearchPath(mdlDir + "/other"));
    struct Case
    {
        std::string path;
        std::string url;
        std::string dbName;
    };
    // For "/other/scans/3d leather.old.axf" the address keeps "/scans/3d leather.old.axf". Its
    // database name drops the folder, cuts the file name at the first dot to "3d leather", and
    // turns the leading digit into X and the space into an underscore: "mdl::axf::Xd_leather". By
    // the same cut ".hidden.axf" leaves an empty last part. Other files keep their folders as name
    // parts. Extensions match in any case. An unmatched absolute path keeps its slash, hence
    // "${shader}//elsewhere", and backslashes become slashes.
    const Case cases[] = {
        { "${shader}/nvidia/core_definitions.mdl", "${shader}/nvidia/core_definitions.mdl",
            "mdl::nvidia::core_definitions" },
        { "${shader}nvidia/a.mdl", "${shader}/nvidia/a.mdl", "mdl::nvidia::a" },
        { mdlDir + "/other/scans/3d leather.old.axf", "${shader}/scans/3d leather.old.axf", "mdl::axf::Xd_leather" },
        { mdlDir + "/other/.hidden.axf", "${shader}/.hidden.axf", "mdl::axf::" },
        { mdlDir + "/other/Scan.AXF", "${shader}/Scan.AXF", "mdl::axf::Scan" },
        { mdlDir + "/other/sub/Foo.MDR", "${shader}/sub/Foo.MDR", "mdl::sub::Foo" },
        { "/elsewhere/lib/a.mdl", "${shader}//elsewhere/lib/a.mdl", "mdl::elsewhere::lib::a" },
        { "C:\\shaders\\b.mdl", "${shader}/C:/shaders/b.mdl", "mdl::C:::shaders::b" },
    };
    for (const Case& c : cases) {
        const MDLModuleMgr::ModuleLocator located = modules_->locator(c.path);
        EXPECT_EQ(located.url, c.url) << c.path;
        EXPECT_EQ(located.dbName, c.dbName) << c.path;
    }
    // A leading digit is replaced by X, not prefixed with it, and characters that do not fit an
    // identifier become underscores: "9_a-b" gives "X_a_b". An empty text stays empty.
    EXPECT_EQ(mdlIdentifier("9_a-b"), "X_a_b");
    EXPECT_EQ(mdlIdentifier(""), "");
}

// Runs failing imports, a repeated import, a failing look-up and a removal in turn, and compares
// the registry with the snapshot taken before them.
TEST_F(MdlModuleTest, FailedImportsAndMissingModulesAreLoggedAndLeaveTheRegistry)
{
    start();
    // With "/shop" itself as the search folder the module's name has no "shop" part: it is
    // "mdl::paint" here and "mdl::shop::paint" in the tests that register mdlDir.
    ASSERT_TRUE(modules_->addSearchPath(mdlDir + "/shop"));
    const std::vector<std::string> before = registered();
    log_->clear();
    EXPECT_FALSE(modules_->importModuleFile(mdlDir + "/shop/Foo.MDR"));
    EXPECT_FALSE(modules_->importModuleFile(mdlDir + "/shop/scans/Scan.AXF"));
    // The whole log is compared, so order and number count too. Each attempt logs its start with 0
    // as the last field, then the general failure and its reason with 1.
    const std::vector<RecordingDelegate::Entry> expected {
        { "Importing MDL Module '${shader}/Foo.MDR'...", "(null)", 0 },
        { "Fail to import MDL Module '${shader}/Foo.MDR'...", "(null)", 1 },
        { "Not an MDL module: '${shader}/Foo.MDR'", "(null)", 1 },
        { "Importing MDL Module '${shader}/scans/Scan.AXF'...", "(null)", 0 },
        { "Fail to import MDL Module '${shader}/scans/Scan.AXF'...", "(null)", 1 },
        { "AxF material scans cannot be read by this library: '${shader}/scans/Scan.AXF'", "(null)", 1 },
    };
    EXPECT_EQ(log_->entries(), expected);

    // An .mdr file is imported as the .mdl beside it.
    const MDLModule::SPtr paint = modules_->importModuleFile(mdlDir + "/shop/paint.mdr");
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->name(), "mdl::paint");

    log_->clear();
    // Created after the repeated import, so the counts below cover only the failed look-up, the
    // removal and the renewed look-up.
    QSignalSpy spy(modules_.get(), &MDLModuleMgr::signalMDLModuleAdded);
    EXPECT_FALSE(modules_->module("mdl::nowhere"));
    EXPECT_EQ(log_->entries(),
        (std::vector<RecordingDelegate::Entry> { { "IRay module 'mdl::nowhere' do not exist", "(null)", 1 } }));
    // Neither the failed imports and look-up nor the repeated import changed the set of names;
    // "mdl::paint" was already there when the folder was added.
    EXPECT_EQ(registered(), before);

    // Taken out without a signal; asked again, a new object is made and announced.
    const MDLModule::SPtr taken = modules_->takeModule("mdl::paint");
    // The registry hands over the very object it held. Since "paint" and "taken" keep that object
    // alive, the new one made below cannot get the same address, which makes the inequality check
    // meaningful.
    EXPECT_EQ(taken, paint);
    EXPECT_EQ(spy.count(), 0);
    const std::vector<std::string> left = registered();
    EXPECT_EQ(std::count(left.begin(), left.end(), "mdl::paint"), 0);
    const MDLModule::SPtr again = modules_->module("mdl::paint");
    ASSERT_TRUE(again);
    EXPECT_NE(again, paint);
    EXPECT_EQ(spy.count(), 1);
}

// Covers the contents and order of the built-in module, which names a module claims as its own,
// and how types and overloads are filed and found.
TEST_F(MdlModuleTest, TheBuiltInModuleHoldsTheBuiltInTypesAndOwnsNamesWithoutAModule)
{
    start();
    const MDLModule::SPtr builtins = modules_->builtinsModule();
    ASSERT_TRUE(builtins);
    EXPECT_TRUE(builtins->isBuiltins());
    // Deliberately not sorted: the order in which the types were registered is compared below.
    std::vector<std::string> names;
    for (const Type::SPtr& type : builtins->types()) {
        names.push_back(type->name());
        EXPECT_EQ(type->modifiers(), 0);
    }
    // The list comes to 46 names: 5 scalars, 4 x 3 = 12 vectors, 2 x 3 x 3 = 18 matrices, and 11
    // references and other kinds.
    std::vector<std::string> expected { "mdl::bool", "mdl::int", "mdl::float", "mdl::double", "mdl::string" };
    for (const char* scalar : { "bool", "int", "float", "double" })
        for (int size = 2; size <= 4; ++size)
            expected.push_back(std::string("mdl::") + scalar + std::to_string(size));
    // Columns come before rows in a matrix name, so "mdl::float2x3" has 2 columns and 3 rows.
    // Exchanging the loops would change the expected order.
    for (const char* scalar : { "float", "double" })
        for (int columns = 2; columns <= 4; ++columns)
            for (int rows = 2; rows <= 4; ++rows)
                expected.push_back(
                    std::string("mdl::") + scalar + std::to_string(columns) + "x" + std::to_string(rows));
    for (const char* name :
        { "mdl::light_profile", "mdl::bsdf_measurement", "mdl::texture_2d", "mdl::texture_3d", "mdl::texture_cube",
            "mdl::texture_ptex", "mdl::edf", "mdl::vdf", "mdl::bsdf", "mdl::call", "mdl::paramref" })
        expected.push_back(name);
    // The built-in types come first, in this order; after them only what the standard definitions' return
    // types added (the colour of "sun_and_sky").
    ASSERT_GE(names.size(), 46u);
    // The size check just before must stay fatal, since begin() + 46 would be invalid on a shorter
    // list.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 46), expected);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 46, names.end()), std::vector<std::string> { "mdl::color" });

    struct Owner
    {
        std::string module;
        std::string name;
        bool owns;
    };
    // Ownership goes by the module part of the name, with the signature ignored.
    // "mdl::base::inner::f" belongs to "mdl::base::inner", so "mdl::base" does not own it although
    // the prefix matches.
    const Owner owners[] = {
        { "mdl::<builtins>", "mdl::float", true },
        { "mdl::<builtins>", "mdl::base::file_texture", false },
        { "mdl::base", "mdl::base::file_texture(texture_2d)", true },
        { "mdl::base", "mdl::base::inner::f", false },
        { "mdl::base", "mdl::float", false },
    };
    for (const Owner& o : owners)
        EXPECT_EQ(modules_->module(o.module)->ownsName(o.name), o.owns) << o.module << " " << o.name;

    // A name without entries adds nothing; the first type filed under a name stays.
    const MDLModule::SPtr base = modules_->module("mdl::base");
    EXPECT_FALSE(base->getType("mdl::base::nothing"));
    // A failed look-up must not leave an empty entry behind in the index.
    EXPECT_EQ(base->typeIndex().count("mdl::base::nothing"), 0u);
    // The two types share a name and differ in their modifiers, 0 and 2, so the name alone decides
    // which entry they fall under.
    const auto first = std::make_shared<MDLTypeEnum>("mdl::base::e", std::vector<MDLTypeEnum::Value> {}, 0, 0);
    const auto second = std::make_shared<MDLTypeEnum>("mdl::base::e", std::vector<MDLTypeEnum::Value> {}, 0, 2);
    EXPECT_TRUE(base->addType(first));
    // addType() also answers true for a type it does not file. A caller has to ask getType() to
    // learn which object is kept.
    EXPECT_TRUE(base->addType(second));
    EXPECT_EQ(base->getType("mdl::base::e"), first);
    EXPECT_EQ(base->typeIndex().at("mdl::base::e").size(), 1u);

    // Overloads: an exact name from the index, a plain one through the library.
    std::vector<std::shared_ptr<FunctionDefinition>> overloads;
    const std::string exact = "mdl::base::rotation_translation_scale(float3,float3,float3)";
    EXPECT_TRUE(base->getFunctionOverloads(exact, overloads));
    ASSERT_EQ(overloads.size(), 1u);
    EXPECT_EQ(overloads[0]->name(), exact);
    // Emptied so that the size check below counts the results of the second look-up alone.
    overloads.clear();
    EXPECT_TRUE(base->getFunctionOverloads("mdl::base::file_texture", overloads));
    ASSERT_EQ(overloads.size(), 1u);
    EXPECT_EQ(overloads[0]->moduleName(), "mdl::base");
    // The module part of the name matches this time to another module, and the overload of
    // "mdl::base" must not be offered for it.
    EXPECT_FALSE(base->getFunctionOverloads("mdl::std::file_texture", overloads));
    EXPECT_EQ(modules_->module("mdl::anno")->materials().size(), 0u);
}

// SDK types the stand-in never makes.
template <ptsdk::Sint32 KindNumber> class OddType : public ptsdk::InterfaceImpl<ptsdk::IType_texture>
{
public:
    // The kind is a template argument, so one class serves two refusals: the texture kind with
    // shape 4, and kind 18, which is refused although the object is a texture interface.
    ptsdk::Sint32 get_kind() const override { return KindNumber; }
    ptsdk::Uint32 get_all_type_modifiers() const override { return 0; }
    ptsdk::Sint32 get_shape() const override { return 4; }
};

// Feeds the factory with the parameter types of a function that has one parameter for each kind
// under test, then with a material's result type, and at last with types it must refuse.
TEST_F(MdlModuleTest, TheTypeFactoryTurnsEveryKindOfTheLibraryIntoATypeOfItsModule)
{
    start();
    ASSERT_TRUE(modules_->addSearchPath(mdlDir));
    const std::shared_ptr<MDLTypeFactory> factory = context_->mdlTypeFactory();
    ASSERT_TRUE(factory);
    // Declared before the SDK handles, so it is destroyed after them and the elements are released
    // while the guard still exists.
    TransactionGuard guard = TransactionGuard::read(context_);
    const ptsdk::Handle<const ptsdk::IFunction_definition> function(
        guard->access<ptsdk::IFunction_definition>(paintFunction.c_str()));
    ASSERT_TRUE(function);
    struct Case
    {
        std::string name;
        int modifiers;
    };
    // Row i describes parameter i. The first two parameters carry modifiers, 2 and 4, and the
    // factory must pass these on to the types it makes.
    const Case cases[] = { { "mdl::float", 2 }, { "mdl::double", 4 }, { "mdl::bool", 0 }, { "mdl::int", 0 },
        { "mdl::string", 0 }, { "mdl::float2", 0 }, { "mdl::light_profile", 0 }, { "mdl::bsdf_measurement", 0 },
        { "mdl::bsdf", 0 }, { "mdl::edf", 0 }, { "mdl::vdf", 0 }, { "mdl::texture_3d", 0 }, { "mdl::texture_cube", 0 },
        { "mdl::texture_ptex", 0 }, { "mdl::shop::paint::layer", 0 }, { "mdl::float[]", 0 } };
    // Fatal, because the loop indexes the table with the function's own parameter count.
    ASSERT_EQ(function->get_parameter_count(), std::size(cases));
    std::vector<Type::SPtr> made;
    for (ptsdk::Size i = 0; i < function->get_parameter_count(); ++i) {
        const ptsdk::Handle<const ptsdk::IType> sdkType(function->get_parameter_type(i));
        const Type::SPtr type = factory->createType(sdkType.get());
        ASSERT_TRUE(type) << cases[i].name;
        EXPECT_EQ(type->name(), cases[i].name);
        EXPECT_EQ(type->modifiers(), cases[i].modifiers) << cases[i].name;
        made.push_back(type);
    }
    // A uniform alias is a copy of the registered float, which stays the one found by name.
    const Type::SPtr registeredFloat = context_->typeMgr().lock()->getType("mdl::float");
    EXPECT_NE(made[0], registeredFloat);
    EXPECT_EQ(registeredFloat->modifiers(), 0);

    // Index 14 is the "::shop::paint::layer" parameter and index 15 the "float[]" one. The checks
    // in the loop are fatal, so both entries exist here.
    const auto layer = std::dynamic_pointer_cast<MDLTypeStruct>(made[14]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->predefinedKind(), 0);
    // The module's definitions met the struct first, when it loaded: that one stays registered under the name.
    const Type::SPtr registeredLayer = context_->typeMgr().lock()->getType("mdl::shop::paint::layer");
    ASSERT_TRUE(registeredLayer);
    // The factory built a second struct object for the parameter, and building it did not replace
    // the registered one.
    EXPECT_NE(registeredLayer, layer);
    EXPECT_EQ(registeredLayer, context_->typeMgr().lock()->getType("mdl::shop::paint::layer"));
    const std::vector<std::string> fields { "mdl::color", "mdl::float", "mdl::shop::paint::coat", "mdl::float3x4",
        "mdl::int[3]", "mdl::texture_2d" };
    ASSERT_EQ(layer->fields().size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(layer->field(i).type->name(), fields[i]);
    // The field's own modifiers are kept on the field type; the struct itself has 0.
    EXPECT_EQ(layer->field(1).type->modifiers(), 2);
    const auto coat = std::dynamic_pointer_cast<MDLTypeEnum>(layer->field(2).type);
    ASSERT_TRUE(coat);
    // The value whose code the library cannot read is left out.
    ASSERT_EQ(coat->values().size(), 2u);
    EXPECT_EQ(coat->values()[1].name, "gloss");
    EXPECT_EQ(coat->values()[1].value, 2);
    const auto frame = std::dynamic_pointer_cast<MDLTypeMatrix>(layer->field(3).type);
    // "float3x4" is read as 3 columns of 4 rows, as in the built-in matrix names.
    EXPECT_EQ(frame->columns(), 3u);
    EXPECT_EQ(frame->rows(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MDLTypeArray>(made[15])->isDeferred());

    // The material's result is the predefined material struct.
    const ptsdk::Handle<const ptsdk::IMaterial_definition> material(
        guard->access<ptsdk::IMaterial_definition>("mdl::shop::paint::lacquer"));
    const ptsdk::Handle<const ptsdk::IType> result(material->get_return_type());
    const auto materialStruct = std::dynamic_pointer_cast<MDLTypeStruct>(factory->createType(result.get()));
    ASSERT_TRUE(materialStruct);
    // Kind 5 is the number under which the predefined look-up test below asks for the same struct.
    EXPECT_EQ(materialStruct->predefinedKind(), 5);
    EXPECT_EQ(materialStruct->name(), "mdl::material");

    const ptsdk::Handle<ptsdk::IType_texture> shape4(new OddType<ptsdk::IType::TK_TEXTURE>());
    const ptsdk::Handle<ptsdk::IType_texture> kind18(new OddType<18>());
    // An unknown shape, an unknown kind and a null type each give an empty result, so callers have
    // to check what they get.
    EXPECT_FALSE(factory->createType(shape4.get()));
    EXPECT_FALSE(factory->createType(kind18.get()));
    EXPECT_FALSE(factory->createType(nullptr));
}

// Array types have no registry entry: the type registry reads the element type and the size from
// the text between the brackets at each request.
TEST_F(MdlModuleTest, ArrayTypesAreMadeFromTheirNamesAndNeverRegistered)
{
    start();
    const std::shared_ptr<TypeMgr> types = context_->typeMgr().lock();
    log_->clear();
    // An empty name is answered with nothing and without a message, unlike an unknown name further
    // down.
    EXPECT_FALSE(types->getType(""));
    EXPECT_TRUE(log_->entries().empty());

    const auto three = std::dynamic_pointer_cast<MDLTypeArray>(types->getType("mdl::float[3]"));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->size(), 3);
    EXPECT_EQ(three->modifiers(), 0);
    // A second request gives another object, so array types must be compared by content and not by
    // pointer.
    EXPECT_NE(types->getType("mdl::float[3]"), three);
    EXPECT_FALSE(modules_->builtinsModule()->hasType("mdl::float[3]"));
    const auto symbol = std::dynamic_pointer_cast<MDLTypeArray>(types->getType("mdl::float[N]"));
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(symbol->isDeferred());
    // The symbol N makes the array deferred, but its text is not kept.
    EXPECT_EQ(symbol->sizeSymbol(), "");
    // 99999999999 does not fit in 32 bits. A size out of range or negative gives no type, not a
    // wrapped or deferred one.
    EXPECT_FALSE(types->getType("mdl::float[99999999999]"));
    EXPECT_FALSE(types->getType("mdl::float[-2]"));

    log_->clear();
    EXPECT_FALSE(types->getType("mdl::base::nothing"));
    EXPECT_EQ(log_->entries(),
        (std::vector<RecordingDelegate::Entry> { { "Type not found 'mdl::base::nothing'", "(null)", 1 } }));

    // The first type registered under a name stays; registering answers the given one.
    const auto first = MDLTypeBoolean::create(0);
    const auto other = std::make_shared<MDLTypeEnum>("mdl::base::e2", std::vector<MDLTypeEnum::Value> {}, 0, 0);
    const auto again = std::make_shared<MDLTypeEnum>("mdl::base::e2", std::vector<MDLTypeEnum::Value> {}, 0, 0);
    EXPECT_EQ(types->registerType(other), other);
    // The return value is the argument, even when another type already holds the name. Only
    // getType() tells which one is registered.
    EXPECT_EQ(types->registerType(again), again);
    EXPECT_EQ(types->getType("mdl::base::e2"), other);
    EXPECT_EQ(types->registerType(first), first);
    // The start had already registered "mdl::bool", so this later object does not displace it.
    EXPECT_NE(types->getType("mdl::bool"), first);
    EXPECT_FALSE(types->registerType(nullptr));
    // Of the bits in 0xff just 2 and 4 are kept, and 2 + 4 = 6.
    EXPECT_EQ(modifiersFromSdk(0xff), 6);
}

// The folder is given with the configuration before the start, instead of through addSearchPath()
// afterwards, and must be registered and imported once start() returns.
TEST_F(MdlModuleTest, ConfiguredFoldersArriveAtTheStartAndMaterialsAreFoundByName)
{
    ASSERT_TRUE(manager_.configure({ { QString::fromStdString(mdlDir) }, { 9 } }));
    ASSERT_TRUE(manager_.start(false));
    EXPECT_EQ(modules_->searchPaths(), std::vector<std::string> { mdlDir });
    EXPECT_TRUE(modules_->module("mdl::shop::paint"));

    const std::shared_ptr<MaterialDefinitionMgr> materials = context_->materialDefinitionMgr().lock();
    ASSERT_TRUE(materials);
    EXPECT_FALSE(materials->findMaterialDefinition(""));
    // The name exists in the module, but as a function, and a material look-up must not answer
    // with it.
    EXPECT_FALSE(materials->findMaterialDefinition("mdl::shop::paint::thickness"));
    // The module is loaded on demand.
    const MDLModule::SPtr taken = modules_->takeModule("mdl::shop::paint");
    // The module is out of the registry at this point, so the look-up has to bring it back.
    // Holding "taken" keeps the module's database element in place meanwhile.
    const std::shared_ptr<MaterialDefinition> lacquer = materials->findMaterialDefinition("mdl::shop::paint::lacquer");
    ASSERT_TRUE(lacquer);
    EXPECT_EQ(lacquer->name(), "mdl::shop::paint::lacquer");
    EXPECT_EQ(lacquer->moduleName(), "mdl::shop::paint");
    // Both look-ups lead to the same object, so neither makes a copy of its own.
    EXPECT_EQ(modules_->findMaterialDefinition("mdl::shop::paint::lacquer"), lacquer);
}

// Predefined types are asked for by a kind number, which gives nothing until the library runs.
TEST_F(MdlModuleTest, PredefinedTypesAndEnumsByNameComeFromTheRenderer)
{
    EXPECT_FALSE(MDLTypeEnum::predefined(context_, 1)) << "no renderer before the start";
    start();
    const auto material = MDLTypeStruct::predefined(context_, 5, 0);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->name(), "mdl::material");
    EXPECT_EQ(material->predefinedKind(), 5);
    EXPECT_EQ(MDLTypeStruct::predefined(context_, 5, 0), material) << "the registered type itself";
    // With modifiers 0 the registered object itself comes back; with 2 a copy is made, so the
    // shared one never has its modifiers changed.
    const auto uniform = MDLTypeStruct::predefined(context_, 5, 2);
    ASSERT_TRUE(uniform);
    EXPECT_NE(uniform, material);
    EXPECT_EQ(uniform->modifiers(), 2);
    EXPECT_EQ(MDLTypeStruct::predefined(context_, 2, 0)->name(), "mdl::material_surface");
    // Kinds 0 and 7 have no struct, and the answer is empty. For enums the same holds for 0 and 3.
    EXPECT_FALSE(MDLTypeStruct::predefined(context_, 0, 0));
    EXPECT_FALSE(MDLTypeStruct::predefined(context_, 7, 0));

    const auto gamma = MDLTypeEnum::predefined(context_, 1);
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->name(), "mdl::tex::gamma_mode");
    EXPECT_EQ(gamma->predefinedKind(), 1);
    EXPECT_EQ(MDLTypeEnum::predefined(context_, 2)->name(), "mdl::intensity_mode");
    EXPECT_FALSE(MDLTypeEnum::predefined(context_, 3));
    EXPECT_FALSE(MDLTypeEnum::predefined(context_, 0));

    // Enum values by type name.
    const DataFactory factory(context_);
    const std::shared_ptr<MDLEnum> mode = factory.createEnum("mdl::tex::gamma_mode");
    ASSERT_TRUE(mode);
    // The enum value refers to the registered type object, not to a copy of it.
    EXPECT_EQ(mode->enumType(), gamma);
    log_->clear();
    // Two different failures with a message each: a type that exists but is not an enum, and a
    // name that finds no type.
    EXPECT_FALSE(factory.createEnum("mdl::material"));
    EXPECT_FALSE(MDLEnum::create(factory, "mdl::tex::nothing"));
    // The messages are searched for one by one, so further lines in the log do not disturb the
    // check.
    const std::vector<std::string> texts = log_->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Type 'mdl::material' is not an enum"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Enum type not found 'mdl::tex::nothing'"), texts.end());
}

// Uses a folder with one broken module and two that import each other, then follows one of these
// until its last reference is gone.
TEST_F(MdlModuleTest, ASyntaxErrorIsReportedWithItsLineAndModulesImportingEachOtherLoadOnce)
{
    start();
    const std::string faults = LIMNEX_TEST_DATA_DIR "/mdlfaults";
    log_->clear();
    QSignalSpy spy(modules_.get(), &MDLModuleMgr::signalMDLModuleAdded);
    // Adding the folder succeeds although one of its files cannot be imported, and the other
    // modules are still loaded.
    ASSERT_TRUE(modules_->addSearchPath(faults));
    const std::vector<std::string> texts = log_->texts();
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), "Fail to import MDL Module '${shader}/broken.mdl'..."), texts.end());
    // The detailed message names the path on disk and the line, while the general one uses the
    // "${shader}" address.
    EXPECT_NE(std::find(texts.begin(), texts.end(), faults + "/broken.mdl:5: ']]' expected"), texts.end());
    EXPECT_FALSE(modules_->module("mdl::broken"));

    // The import of each ends at the other; each module is registered, loaded and announced once.
    MDLModule::SPtr ping = modules_->module("mdl::ping");
    const MDLModule::SPtr pong = modules_->module("mdl::pong");
    ASSERT_TRUE(ping);
    ASSERT_TRUE(pong);
    EXPECT_EQ(ping->imports(), (std::vector<std::string> { "mdl::<builtins>", "mdl::pong" }));
    int announced = 0;
    for (const QList<QVariant>& arguments : spy) {
        const MDLModule::SPtr module = arguments.at(0).value<MDLModule::SPtr>();
        announced += module == ping || module == pong;
    }
    // One signal for each of the two. A module announced again when the other imports it would
    // raise the count to 3 or more.
    EXPECT_EQ(announced, 2);
    // The pointer type must be registered at run time under exactly this text, which queued
    // connections and look-ups by type name depend on.
    EXPECT_EQ(QMetaType::type("Qvx::IRay::MDLModule::SPtr"), qMetaTypeId<MDLModule::SPtr>());

    // The last holder of a module takes its element out of the database (the spy holds them too).
    spy.clear();
    // Moves the registry's reference into "taken". From here "ping" and "taken" are the two owners
    // left.
    MDLModule::SPtr taken = modules_->takeModule("mdl::ping");
    ASSERT_EQ(taken, ping);
    // A module object made directly by name looks at the element without owning it, so it can
    // report when the element is gone.
    const MDLModule::SPtr view = MDLModule::create(context_, "mdl::ping");
    EXPECT_TRUE(view->exists());
    ping.reset();
    EXPECT_TRUE(view->exists());
    taken.reset();
    EXPECT_FALSE(view->exists());
    // The folder is still registered, yet the name finds nothing: asking for a module does not
    // read its file again once the element has left the database.
    EXPECT_FALSE(modules_->module("mdl::ping"));
}

} // namespace
} // namespace Qvx::IRay::testing
