/*
 * Keeps the application-wide table of reflected classes, created on the first instance() call and
 * guarded by two locks: holderMutex for the pointer to the registry, mutex_ for the tables inside
 * it. Registering builds a DataClassType and a factory, which look-ups by name then hand out or
 * run. Destroying a registry raises a counter that generation() exposes, so that per-thread caches
 * can tell when what they remember is stale.
 */
#include "data/src/DataTypeRegistry.h"

#include "data/src/DataValueMetaTypes.h"
#include "data/src/Object.h"

#include <atomic>
#include <mutex>

namespace Qvx {

using PaintData::ClassDescriptor;
using PaintData::DataContentBase;

namespace {

std::unique_ptr<DataTypeRegistry>& registryHolder()
{
    static std::unique_ptr<DataTypeRegistry> holder;
    return holder;
}

std::mutex& holderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<uint64_t> destroyedRegistries { 0 };

} // namespace

// The lock is held while a new registry is constructed, so nothing the constructor calls may come
// back to instance(): std::mutex is not recursive.
DataTypeRegistry& DataTypeRegistry::instance()
{
    std::lock_guard<std::mutex> lock(holderMutex());
    auto& holder = registryHolder();
    if (!holder)
        holder = std::make_unique<DataTypeRegistry>();
    return *holder;
}

void DataTypeRegistry::destroyInstance()
{
    // Declared outside the locked scope, so that the registry and its classes are destroyed after
    // holderMutex is released.
    std::unique_ptr<DataTypeRegistry> old;
    {
        std::lock_guard<std::mutex> lock(holderMutex());
        old = std::move(registryHolder());
    }
}

DataTypeRegistry::DataTypeRegistry()
{
    // Queued signals and variants carry object handles under this name.
    static const int objectType = qRegisterMetaType<Object>("Object");
    (void)objectType;
    registerDataValueMetaTypes();
}
DataTypeRegistry::~DataTypeRegistry()
{
    destroyedRegistries.fetch_add(1, std::memory_order_release);
}

uint64_t DataTypeRegistry::generation()
{
    return destroyedRegistries.load(std::memory_order_acquire);
}

void DataTypeRegistry::registerClass(const ClassDescriptor* descriptor, FactoryMaker makeFactory)
{
    if (!descriptor || !descriptor->name)
        return;
    const std::string name = descriptor->name;
    bool needType = true;
    bool needFactory = true;
    {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        const auto it = classes_.find(name);
        if (it != classes_.end()) {
            needType = !it->second.type;
            needFactory = !it->second.factory;
        }
    }
    if (!needType && !needFactory)
        return;
    // Built outside the lock: building enters the derived-class sets through addDerived.
    std::unique_ptr<DataClassType> type = needType ? std::make_unique<DataClassType>(descriptor, false) : nullptr;
    std::unique_ptr<Private::ObjectFactory> factory = needFactory ? makeFactory() : nullptr;
    // Another thread may have registered the same name since the shared lock was dropped, so both
    // halves are tested again. Whatever lost the race is freed at return, after this lock is
    // released.
    std::unique_lock<std::shared_mutex> lock(mutex_);
    Entry& entry = classes_[name];
    if (!entry.type)
        entry.type = std::move(type);
    if (!entry.factory)
        entry.factory = std::move(factory);
}

const DataClassType* DataTypeRegistry::findClass(const std::string& name) const
{
    std::shared_lock<std::shared_mutex> lock(mutex_);
    const auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.type.get();
}

std::unique_ptr<DataContentBase> DataTypeRegistry::createInstance(const std::string& name) const
{
    const Private::ObjectFactory* factory = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        const auto it = classes_.find(name);
        if (it == classes_.end() || !it->second.factory)
            return nullptr;
        factory = it->second.factory.get();
    }
    // Called with the lock released, so a constructor may itself use the registry.
    return factory->create();
}

std::set<std::string> DataTypeRegistry::derivedClasses(const std::string& baseName) const
{
    std::set<std::string> result;
    std::shared_lock<std::shared_mutex> lock(mutex_);
    const auto it = derived_.find(baseName);
    if (it == derived_.end())
        return result;
    // A name enters derived_ while its DataClassType is still being built, before classes_ has it,
    // so names without a finished entry are skipped.
    for (const std::string& name : it->second) {
        const auto entry = classes_.find(name);
        if (entry != classes_.end() && entry->second.type && entry->second.type->descriptor()
            && !entry->second.type->builtIn())
            result.insert(name);
    }
    return result;
}

void DataTypeRegistry::addDerived(const std::string& baseName, const std::string& className)
{
    std::unique_lock<std::shared_mutex> lock(mutex_);
    derived_[baseName].insert(className);
}

} // namespace Qvx
