// The view registry and the controller factory: exact classes, predicates in registration order, class
// lookups, creators, the forced tree editor, and the failures.

#include "PlainView.h"
#include "ViewFixture.h"
#include "data/src/DataTypeRegistry.h"
#include "dataviews/src/DataControllerFactory.h"
#include "dataviews/src/DataEffectController.h"
#include "dataviews/src/DataLayersStackController.h"
#include "dataviews/src/DataMaterialController.h"
#include "dataviews/src/DataViewFactory.h"
#include "dataviews/src/DefaultDataView.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <gtest/gtest.h>
#include <memory>
#include <typeindex>

namespace DataViewsTest {

// A procedural effect of the tests' own: derived, so no effect controller.
class DvDerivedEffect : public Qvx::PaintData::DataActionFilterProcedural
{
    QVX_DATA_CLASS(DvDerivedEffect)
};
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(DvDerivedEffect, DataActionFilterProcedural)

template <int N> class TaggedView : public PlainView
{
public:
    using PlainView::PlainView;
};

} // namespace DataViewsTest

using namespace Qvx;
using namespace DataViewsTest;

namespace {

// Members are built before SetUp runs, so doc has already registered the fixture's classes when
// SetUp adds the paint data ones. Each test gets its own factory with no entries, so a
// registration made in one test can't show in another. The type registry and the controller
// factory are reached through instance() and are shared by all tests.
class Factories : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        // ControllersFollowTheExactClass creates this class by name, so it has to be in the type
        // registry before any test body runs.
        DataTypeRegistry::registerClass<DvDerivedEffect>();
    }
    std::type_index viewFor(const Object& object, bool force = false) { return factory.viewTypeFor(object, force); }
    std::type_index viewForClass(const char* name)
    {
        // Goes from name to descriptor first, so there is no Object in this lookup and a predicate
        // has nothing to be asked about.
        return factory.viewTypeForClass(DataTypeRegistry::instance().findClass(name));
    }

    ViewDocument doc;
    DataViewFactory factory;
    // The answer expected whenever no entry matches or the tree editor is forced.
    const std::type_index tree = typeid(DefaultDataView);
};

} // namespace

TEST_F(Factories, AFreshRegistryGivesTheTreeEditorShowingTheObject)
{
    EXPECT_EQ(viewFor(doc.root), tree);
    EXPECT_EQ(viewForClass("DvChild"), tree);
    // create() builds the view and also gives it the object, while createForClass() below has only
    // a class, so its view starts with null data.
    std::unique_ptr<AbstractDataView> view(factory.create(doc.root, nullptr));
    ASSERT_NE(dynamic_cast<DefaultDataView*>(view.get()), nullptr);
    EXPECT_EQ(view->data(), doc.root);
    std::unique_ptr<AbstractDataView> bare(factory.createForClass(doc.root.type(), nullptr));
    ASSERT_NE(dynamic_cast<DefaultDataView*>(bare.get()), nullptr);
    EXPECT_TRUE(bare->data().isNull());
}

TEST_F(Factories, EntriesAreTriedInOrderForTheExactClassOnly)
{
    int asked = 0;
    // The predicate counts its calls and refuses, so the lookup has to go on to the next entry.
    // The count shows when a lookup consulted it.
    factory.registerView<TaggedView<1>, DvRoot>([&](const Object&) {
        ++asked;
        return false;
    });
    factory.registerView<TaggedView<2>, DvRoot>();
    factory.registerView<TaggedView<3>, DvRoot>(); // hidden by the entry before
    // Entry 1 is asked and says no, entry 2 has no predicate and matches at once, and entry 3 is
    // not reached. That is why asked is exactly 1 afterwards.
    EXPECT_EQ(viewFor(doc.root), std::type_index(typeid(TaggedView<2>)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(viewForClass("DvRoot"), std::type_index(typeid(TaggedView<2>)));
    EXPECT_EQ(asked, 1); // a class lookup skips predicated entries

    // Forced: the tree editor, whatever is registered.
    EXPECT_EQ(viewFor(doc.root, true), tree);
    std::unique_ptr<AbstractDataView> forced(factory.create(doc.root, nullptr, true));
    EXPECT_NE(dynamic_cast<DefaultDataView*>(forced.get()), nullptr);
    EXPECT_EQ(forced->data(), doc.root);

    // A base class's entry does not cover its subclasses.
    DataContext context;
    factory.registerView<TaggedView<1>, PaintData::DataLayerBase>();
    EXPECT_EQ(viewFor(context.createObject("DataLayerColor")), tree);
    EXPECT_EQ(viewForClass("DataLayerBase"), std::type_index(typeid(TaggedView<1>)));

    // Only predicated entries: a class lookup falls back.
    factory.registerView<TaggedView<3>, DvChild>([](const Object&) { return true; });
    // With an Object at hand the predicate can be asked and accepts, so the same entry that serves
    // this lookup is passed over by the class lookup below.
    EXPECT_EQ(viewFor(doc.child(0)), std::type_index(typeid(TaggedView<3>)));
    EXPECT_EQ(viewForClass("DvChild"), tree);
}

// Creators are kept per view class, not per pair of data class and view class. Registering
// TaggedView<1> again for DvChild with a custom creator therefore also changes how the view of a
// DvRoot is built.
TEST_F(Factories, TheLastCreatorOfAViewClassServesEveryClass)
{
    int made = 0;
    factory.registerView<TaggedView<1>, DvRoot>();
    factory.registerView(DvChild::staticDescriptor(), typeid(TaggedView<1>), [&](QWidget* parent) -> AbstractDataView* {
        ++made;
        return new TaggedView<1>(parent);
    });
    // The lookup for DvRoot gives TaggedView<1>, whose creator is by now the counting lambda, so
    // made goes from 0 to 1. The factory still sets the data itself, as the lambda only constructs
    // the view.
    std::unique_ptr<AbstractDataView> view(factory.create(doc.root, nullptr));
    EXPECT_EQ(made, 1);
    EXPECT_NE(dynamic_cast<TaggedView<1>*>(view.get()), nullptr);
    EXPECT_EQ(view->data(), doc.root);
}

TEST_F(Factories, FailuresOfTheRegistry)
{
    // A view class without a creator gives null instead of an exception, unlike the lookups of a
    // null Object below.
    EXPECT_EQ(factory.createView(typeid(TaggedView<9>), nullptr), nullptr);
    try {
        // Forcing is on here to show that the null check comes before the shortcut to the tree
        // editor. Without an exception the test falls through to ADD_FAILURE.
        factory.viewTypeFor(Object(), true);
        ADD_FAILURE() << "a null Object was looked up";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Null object access");
    }
    EXPECT_THROW(factory.create(Object(), nullptr), DataException);
    EXPECT_THROW(DataControllerFactory::instance().create(Object(), nullptr), DataException);

    // An empty Creator is accepted at registration. The error comes when create() calls the empty
    // std::function, which throws std::bad_function_call.
    factory.registerView(DvRoot::staticDescriptor(), typeid(TaggedView<4>), DataViewFactory::Creator());
    EXPECT_THROW(factory.create(doc.root, nullptr), std::bad_function_call);
}

TEST_F(Factories, ControllersFollowTheExactClass)
{
    DataContext context;
    struct Case
    {
        const char* className;
        const char* controller;
    };
    // DvDerivedEffect derives from DataActionFilterProcedural and still gets the plain controller,
    // since the match is on the exact class. DataLayerColor stands for a class with no controller
    // of its own.
    const Case cases[] = {
        { "DataMaterial", "Qvx::DataMaterialController" },
        { "DataStackLayers", "Qvx::DataLayersStackController" },
        { "DataActionFilterProcedural", "Qvx::DataEffectController" },
        { "DvDerivedEffect", "Qvx::DataController" },
        { "DataLayerColor", "Qvx::DataController" },
    };
    for (const Case& c : cases) {
        std::unique_ptr<DataController> made(
            DataControllerFactory::instance().create(context.createObject(c.className), &doc.undo));
        // The meta object names the dynamic class. A cast to DataController would succeed for the
        // subclasses too and could not tell the cases apart.
        EXPECT_STREQ(made->metaObject()->className(), c.controller) << c.className;
        EXPECT_EQ(made->undoStack(), &doc.undo);
        // No QObject parent owns the controller, so the unique_ptr is its sole owner and there is
        // no double deletion.
        EXPECT_EQ(made->parent(), nullptr);
        // The class-only path has to pick the same controller as the object path, here with no
        // undo stack.
        std::unique_ptr<DataController> byClass(DataControllerFactory::instance().createForClass(
            DataTypeRegistry::instance().findClass(c.className), nullptr));
        EXPECT_STREQ(byClass->metaObject()->className(), c.controller) << c.className;
    }
}
