#pragma once

// Which engine class mirrors which document class. Filled once while the back end is built, read only
// afterwards (engine thread, or the caller thread while idle). A document class without an entry of its own
// gets the engine class of its nearest registered base.

#include "data/src/ClassDescriptor.h"

#include <boost/function.hpp>
#include <boost/unordered_map.hpp>
#include <cstdint>

namespace Qvx::PaintData {
class DataObjectBase;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineObjectBase;

class EngineFactory
{
public:
    using Create = boost::function<EngineObjectBase*(EngineObjectBase*, PaintData::DataObjectBase*)>;

    template <typename T> struct InstantiateFunctor
    {
        EngineObjectBase* operator()(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot) const
        {
            return new T(parent, snapshot);
        }
    };

    static uint64_t classKey(const char* className) { return uint64_t(PaintData::classNameHash(className)); }

    // The first registration of a document class stays.
    template <typename DataT, typename EngineT> void registerType()
    {
        registerCallable(DataT::staticDescriptor()->name, InstantiateFunctor<EngineT>());
    }
    void registerCallable(const char* className, Create create);

    // A new engine object for the snapshot, neither keyed nor registered. The most derived registered class
    // of the snapshot's chain decides; an empty callable throws boost::bad_function_call.
    EngineObjectBase* instantiate(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot) const;
    // The class descriptor whose entry instantiate would use, or null.
    const PaintData::ClassDescriptor* resolve(const PaintData::ClassDescriptor* descriptor) const;

    std::size_t size() const { return map_.size(); }
    bool contains(const char* className) const { return map_.count(classKey(className)) != 0; }

private:
    boost::unordered_map<uint64_t, Create> map_;
};

// The rows whose engine classes exist: the hollow mirror for every unknown class and references.
void registerEngineTypes(EngineFactory& factory);

} // namespace Qvx::PaintEngine
