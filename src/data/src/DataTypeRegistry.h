#pragma once

#include "data/src/DataClassType.h"
#include "data/src/DataContentBase.h"

#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>

namespace Qvx {

namespace Private {

// Makes a default instance of one class, owned by the caller.
class ObjectFactory
{
public:
    virtual std::unique_ptr<PaintData::DataContentBase> create() const = 0;
    virtual ~ObjectFactory() = default;
};

template <typename T> class ConcreteObjectFactory : public ObjectFactory
{
public:
    // Zero-filled by the class allocation, then default-constructed: uid 0 and zero members.
    std::unique_ptr<PaintData::DataContentBase> create() const override { return std::unique_ptr<T>(new T()); }
};

} // namespace Private

// The process-wide registry of reflected classes by bare class name ("DataDocument"), with a factory for each
// and, for every base class name, the registered classes derived from it. The first registration of a name wins;
// entries are never removed while the registry lives, so the pointers it hands out stay valid.
class DataTypeRegistry
{
public:
    // Created on first use.
    static DataTypeRegistry& instance();
    // Tear-down: destroys the registry and its entries; the next instance() starts an empty one. Contexts and
    // their handles point at the classes of the registry they were made with: none may be left when it goes.
    static void destroyInstance();
    // Counts the registries destroyed so far (the application-wide one and any other): a change tells per-thread
    // caches that the classes they remember may be gone. Cheap enough to read on every lookup.
    static uint64_t generation();

    DataTypeRegistry();
    ~DataTypeRegistry();
    DataTypeRegistry(const DataTypeRegistry&) = delete;
    DataTypeRegistry& operator=(const DataTypeRegistry&) = delete;

    template <typename T> static void registerClass()
    {
        instance().registerClass(T::staticDescriptor(), []() -> std::unique_ptr<Private::ObjectFactory> {
            return std::make_unique<Private::ConcreteObjectFactory<T>>();
        });
    }
    using FactoryMaker = std::unique_ptr<Private::ObjectFactory> (*)();
    void registerClass(const PaintData::ClassDescriptor* descriptor, FactoryMaker makeFactory);

    const DataClassType* findClass(const std::string& name) const;
    // A new default instance, or null when the name is not registered.
    std::unique_ptr<PaintData::DataContentBase> createInstance(const std::string& name) const;
    // Registered, not built-in classes having `baseName` in their base chain, in name order (never baseName
    // itself); "DataContentBase" lists every registered class.
    std::set<std::string> derivedClasses(const std::string& baseName) const;

    // Used while a DataClassType is built: enters `className` under `baseName`.
    void addDerived(const std::string& baseName, const std::string& className);

private:
    struct Entry
    {
        std::unique_ptr<DataClassType> type;
        std::unique_ptr<Private::ObjectFactory> factory;
    };

    mutable std::shared_mutex mutex_;
    std::map<std::string, std::set<std::string>> derived_;
    std::map<std::string, Entry> classes_;
};

} // namespace Qvx
