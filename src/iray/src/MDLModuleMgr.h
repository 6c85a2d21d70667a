#pragma once

// The one way MDL modules enter the path tracer's database and are found again by database name: the MDL
// search folders given to the library, imports of module files (".mdl", ".mdr" beside its ".mdl", ".axf"
// scans) and of the eight standard modules, and the registry of loaded modules. Made by the context in
// `init`; used on the thread that drives the integration, without a lock. `signalMDLModuleAdded` is emitted
// on that thread, also while a module is still registering its imports; other threads connect queued.

#include "iray/src/MDLModule.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

class Context;
class MaterialDefinition;

class MDLModuleMgr : public QObject
{
    Q_OBJECT

public:
    // What an import hands the library and the database name the module gets.
    struct ModuleLocator
    {
        std::string url; // "${shader}/…"
        std::string dbName;
    };

    explicit MDLModuleMgr(Context* context);
    ~MDLModuleMgr() override;

    // Registers the folder with the library and imports the modules in it; a folder registered already
    // changes nothing (true). False when the library refuses it.
    bool addSearchPath(const std::string& path);
    // Registers every new folder, then imports the modules of each; always true.
    bool addSearchPaths(const std::vector<std::string>& paths);
    // Unregisters the folder; its modules stay. False when the library refuses.
    bool removeSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const;

    // A file path or a "${shader}" address; null on failure (logged).
    MDLModule::SPtr importModule(const std::string& path);
    // As importModule; a ".mdr" file is imported under the address of the ".mdl" beside it.
    MDLModule::SPtr importModuleFile(const std::string& filePath);
    // base, std, limits, anno, state, math, tex, df, in this order.
    void importStandardModules();
    // The address and database name of a path, as importModule makes them.
    ModuleLocator locator(const std::string& path) const;

    // The registered module, registered and loaded first when needed; null when it cannot be loaded. "mdl"
    // gives the built-in module only once it is registered.
    MDLModule::SPtr module(const std::string& dbName);
    MDLModule::SPtr builtinsModule();
    // The module taken out of the registry (loaded first when needed), without a signal.
    MDLModule::SPtr takeModule(const std::string& dbName);
    void modules(std::vector<MDLModule::SPtr>& out) const;
    // Empties the registry; the search folders stay.
    void clear();

    // Other names of the same operations: the module, the database name of a path, the type manager's
    // registration, the material look-up and a module's export.
    MDLModule::SPtr findModule(const std::string& dbName) { return module(dbName); }
    std::string dbName(const std::string& path) const { return locator(path).dbName; }
    Type::SPtr registerType(const Type::SPtr& type) const;
    std::shared_ptr<MaterialDefinition> findMaterialDefinition(const std::string& qualifiedDbName) const;
    bool exportToFile(const std::string& dbName, const std::string& filePath);

signals:
    void signalMDLModuleAdded(Qvx::IRay::MDLModule::SPtr module);

private:
    MDLModule::SPtr module(const std::string& dbName, bool quiet);
    void importFolder(const std::string& path);
    MDLModule::SPtr importLocated(const ModuleLocator& locator);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// "3d leather" gives "Xd_leather": an MDL identifier of the same length.
std::string mdlIdentifier(const std::string& text);

} // namespace IRay
} // namespace Qvx
