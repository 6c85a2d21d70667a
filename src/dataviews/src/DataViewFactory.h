#pragma once

#include "data/src/Object.h"

#include <functional>
#include <memory>
#include <typeinfo>

class QWidget;

namespace Qvx {

class AbstractDataView;
class DataClassType;
namespace PaintData {
struct ClassDescriptor;
}

// Which view edits a data class, and the creators of the views. A registration binds the exact data class
// (its static descriptor: base classes are never consulted), the view class, the view's creator (the registry
// keeps the last one per view class) and an optional predicate on the Object. A lookup tries the class's
// entries in registration order and takes the first whose predicate is empty or accepts the Object; a lookup by
// class alone skips entries with a predicate; anything else, and every forced lookup, gives DefaultDataView.
//
// Two process-wide registries: instance() for panels and document editors, toolBarInstance() for the paint
// editor's tool bar. Both are filled on the main thread at start-up and only read afterwards; no lock.
class DataViewFactory
{
public:
    using Creator = std::function<AbstractDataView*(QWidget* parent)>;
    using Predicate = std::function<bool(const Object&)>;

    // Empty but for the creator of DefaultDataView.
    DataViewFactory();
    ~DataViewFactory();
    DataViewFactory(const DataViewFactory&) = delete;
    DataViewFactory& operator=(const DataViewFactory&) = delete;

    static DataViewFactory& instance();
    static DataViewFactory& toolBarInstance();

    void registerView(const PaintData::ClassDescriptor* dataClass, const std::type_info& viewType, Creator creator,
        Predicate predicate = Predicate());
    // View is built with the parent widget alone.
    template <typename View, typename Data> void registerView(Predicate predicate = Predicate())
    {
        registerView(
            Data::staticDescriptor(), typeid(View),
            [](QWidget* parent) -> AbstractDataView* { return new View(parent); }, std::move(predicate));
    }

    // "Null object access" for a null or detached Object, forced or not.
    const std::type_info& viewTypeFor(const Object& object, bool forceDefault = false) const;
    const std::type_info& viewTypeForClass(const DataClassType* type, bool forceDefault = false) const;
    // Null when no creator is registered for `viewType`.
    AbstractDataView* createView(const std::type_info& viewType, QWidget* parent) const;
    // The created view shows `object`.
    AbstractDataView* create(const Object& object, QWidget* parent, bool forceDefault = false) const;
    // The created view has no data yet.
    AbstractDataView* createForClass(const DataClassType* type, QWidget* parent, bool forceDefault = false) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
