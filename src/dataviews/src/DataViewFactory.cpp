/*
 * Finds a view in two steps: an Object's class descriptor and the predicates select a view type,
 * and the view type selects the creator. registerView fills both maps, and DefaultDataView answers
 * whenever no entry fits. The two instances keep separate maps, so a registration in one is
 * unknown to the other.
 */
#include "dataviews/src/DataViewFactory.h"

#include "data/src/DataClassType.h"
#include "dataviews/src/DefaultDataView.h"

#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Qvx {

namespace {

struct Entry
{
    // Empty means the entry fits every Object of its class.
    DataViewFactory::Predicate predicate;
    // A pointer, as type_info cannot be copied; the object behind a typeid lasts until the program
    // ends.
    const std::type_info* viewType;
};

} // namespace

struct DataViewFactory::Impl_
{
    const std::vector<Entry>* entriesOf(const DataClassType* type) const
    {
        // Needs a non-null type; viewTypeForClass returns earlier for a null one.
        const auto found = entries.find(type->descriptor());
        return found == entries.end() ? nullptr : &found->second;
    }

    std::unordered_map<const PaintData::ClassDescriptor*, std::vector<Entry>> entries;
    std::unordered_map<std::type_index, Creator> creators;
};

DataViewFactory::DataViewFactory()
    : impl_(std::make_unique<Impl_>())
{
    // Registered up front so that the fallback type can be created before any registerView call.
    impl_->creators[typeid(DefaultDataView)] = [](QWidget* parent) { return new DefaultDataView(parent); };
}

DataViewFactory::~DataViewFactory() = default;

DataViewFactory& DataViewFactory::instance()
{
    static DataViewFactory factory;
    return factory;
}

DataViewFactory& DataViewFactory::toolBarInstance()
{
    static DataViewFactory factory;
    return factory;
}

void DataViewFactory::registerView(
    const PaintData::ClassDescriptor* dataClass, const std::type_info& viewType, Creator creator, Predicate predicate)
{
    // Entries are tried in registration order, so a view with a predicate must be registered
    // before one without: after an unconditional entry, later ones for that class are never
    // reached.
    impl_->entries[dataClass].push_back({ std::move(predicate), &viewType });
    // Keyed by view type alone: registering one view type for two classes keeps the creator given
    // last, for both.
    impl_->creators[viewType] = std::move(creator);
}

const std::type_info& DataViewFactory::viewTypeFor(const Object& object, bool forceDefault) const
{
    // Read before the forceDefault test, so an Object whose type() throws is refused even when the
    // default is forced.
    const DataClassType* type = object.type();
    if (forceDefault)
        return typeid(DefaultDataView);
    if (const std::vector<Entry>* entries = impl_->entriesOf(type)) {
        for (const Entry& entry : *entries) {
            if (!entry.predicate || entry.predicate(object))
                return *entry.viewType;
        }
    }
    return typeid(DefaultDataView);
}

const std::type_info& DataViewFactory::viewTypeForClass(const DataClassType* type, bool forceDefault) const
{
    if (forceDefault || !type)
        return typeid(DefaultDataView);
    if (const std::vector<Entry>* entries = impl_->entriesOf(type)) {
        for (const Entry& entry : *entries) {
            // With no Object to test, conditional entries are skipped. Given A with a predicate
            // and then B without, this returns B, while viewTypeFor returns A for an Object that
            // passes.
            if (!entry.predicate)
                return *entry.viewType;
        }
    }
    return typeid(DefaultDataView);
}

AbstractDataView* DataViewFactory::createView(const std::type_info& viewType, QWidget* parent) const
{
    const auto found = impl_->creators.find(viewType);
    return found == impl_->creators.end() ? nullptr : found->second(parent);
}

AbstractDataView* DataViewFactory::create(const Object& object, QWidget* parent, bool forceDefault) const
{
    // The Object is set after construction, because setData calls virtual functions of the
    // finished view. An unregistered view type yields null.
    AbstractDataView* view = createView(viewTypeFor(object, forceDefault), parent);
    if (view)
        view->setData(object);
    return view;
}

AbstractDataView* DataViewFactory::createForClass(const DataClassType* type, QWidget* parent, bool forceDefault) const
{
    // The view comes back without data and stays disabled until the caller sets a valid Object.
    return createView(viewTypeForClass(type, forceDefault), parent);
}

} // namespace Qvx
