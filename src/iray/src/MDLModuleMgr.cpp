/*
 * Brings module files into the database and keeps one MDLModule per database name. A path goes
 * through locator, which derives the library address and the database name; importLocated hands
 * the address to the library and then calls module, which registers and loads the object. Loading
 * a module calls module again for its imports, so the registry must cope with nested calls. The
 * list of search folders feeds both the library's configuration and locator, so a folder has to be
 * in it before its files are imported.
 */
#include "iray/src/MDLModuleMgr.h"

#include "iray/src/Context.h"
#include "iray/src/FileUtils.h"
#include "iray/src/IRayContext.h"
#include "iray/src/LogMgr.h"
#include "iray/src/MaterialDefinitionMgr.h"
#include "iray/src/MdlNames.h"
#include "iray/src/RenderingConfigurationMgr.h"
#include "iray/src/TransactionGuard.h"
#include "iray/src/TypeMgr.h"
#include "ptsdk/IData.h"
#include "ptsdk/IModule.h"

#include <QMetaType>
#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace Qvx {
namespace IRay {

namespace {

constexpr const char* shader = "${shader}";

std::string forwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The cast matters: std::isalpha is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool letter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// Works byte by byte: the first must be a letter or becomes 'X', later ones may also be digits or
// underscores and otherwise become '_'. "_a-1" gives "Xa_1". Different texts can give the same
// result, as "a b" and "a-b" do, and an empty text stays empty.
std::string mdlIdentifier(const std::string& text)
{
    std::string identifier = text;
    for (std::size_t i = 0; i < identifier.size(); ++i) {
        const char c = identifier[i];
        if (i == 0)
            identifier[i] = letter(c) ? c : 'X';
        else if (!letter(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
            identifier[i] = '_';
    }
    return identifier;
}

struct MDLModuleMgr::Impl_
{
    Context* context = nullptr;
    std::unordered_map<std::string, MDLModule::SPtr> registry;
    std::vector<std::string> searchPaths;

    void log(const std::string& text, int severity) const
    {
        if (context && context->logMgr())
            context->logMgr()->message(text.c_str(), nullptr, severity);
    }

    // The configuration manager is held weakly by the context; when it is gone, the change counts
    // as refused.
    bool configure(bool add, const std::string& path) const
    {
        const std::shared_ptr<RenderingConfigurationMgr> configuration = context->renderingConfigurationMgr().lock();
        return configuration
            && (add ? configuration->addPath(RenderingConfigurationMgr::MdlPath, path)
                    : configuration->removePath(RenderingConfigurationMgr::MdlPath, path));
    }

    // Compares the exact text, so the same folder written with other slashes or a trailing slash
    // counts as a new one.
    bool known(const std::string& path) const
    {
        return std::find(searchPaths.begin(), searchPaths.end(), path) != searchPaths.end();
    }
};

MDLModuleMgr::MDLModuleMgr(Context* context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    // Lets queued connections carry the pointer to other threads; the name has to match the
    // parameter type as spelled in signalMDLModuleAdded.
    qRegisterMetaType<MDLModule::SPtr>("Qvx::IRay::MDLModule::SPtr");
}

MDLModuleMgr::~MDLModuleMgr() = default;

bool MDLModuleMgr::addSearchPath(const std::string& path)
{
    Impl_& d = *impl_;
    if (d.known(path))
        return true;
    if (!d.configure(true, path))
        return false;
    // Recorded before the import, since locator needs the folder in the list to turn file paths
    // into relative ones.
    d.searchPaths.push_back(path);
    importFolder(path);
    return true;
}

bool MDLModuleMgr::addSearchPaths(const std::vector<std::string>& paths)
{
    Impl_& d = *impl_;
    std::vector<std::string> added;
    for (const std::string& path : paths) {
        // A refused folder is skipped without stopping the others. A path given twice is caught
        // too, as the first one is in the list by then.
        if (d.known(path) || !d.configure(true, path))
            continue;
        d.searchPaths.push_back(path);
        added.push_back(path);
    }
    // Every folder is known to the library before the first module of any of them is read.
    for (const std::string& path : added)
        importFolder(path);
    return true;
}

// From here on locator no longer shortens paths below this folder, so importing one of its files
// again would give another address and database name than before.
bool MDLModuleMgr::removeSearchPath(const std::string& path)
{
    Impl_& d = *impl_;
    if (!d.configure(false, path))
        return false;
    d.searchPaths.erase(std::remove(d.searchPaths.begin(), d.searchPaths.end(), path), d.searchPaths.end());
    return true;
}

const std::vector<std::string>& MDLModuleMgr::searchPaths() const
{
    return impl_->searchPaths;
}

void MDLModuleMgr::importFolder(const std::string& path)
{
    std::vector<std::string> files;
    listFiles(files, path, { "mdl", "mdr", "axf" }, true);
    for (const std::string& file : files)
        importModuleFile(forwardSlashes(file));
}

MDLModule::SPtr MDLModuleMgr::importModuleFile(const std::string& filePath)
{
    std::string path = filePath;
    if (extension(path) == "mdr")
        path.replace(path.size() - 3, 3, "mdl");
    return importModule(path);
}

// With "C:\mdl" as search folder, "C:\mdl\metal\steel.mdl" becomes the relative path
// "metal/steel.mdl", the address "${shader}/metal/steel.mdl" and, before mdlModuleDbName, the name
// "metal::steel". A file below no search folder keeps its whole path. Nothing is checked on disk.
MDLModuleMgr::ModuleLocator MDLModuleMgr::locator(const std::string& path) const
{
    std::string relative;
    if (path.rfind(shader, 0) == 0) {
        relative = path.substr(std::char_traits<char>::length(shader));
        if (!relative.empty() && relative[0] == '/')
            relative.erase(0, 1);
    } else {
        const std::string file = forwardSlashes(path);
        relative = file;
        for (const std::string& searchPath : impl_->searchPaths) {
            std::string root = forwardSlashes(searchPath);
            // The closing slash keeps "C:/mdl" from matching a file in "C:/mdl2". The first
            // matching folder in order of registration decides, even if a later one is nested
            // deeper.
            if (root.empty() || root.back() != '/')
                root += '/';
            if (file.rfind(root, 0) == 0) {
                relative = file.substr(root.size());
                break;
            }
        }
    }
    ModuleLocator located;
    located.url = std::string(shader) + (relative.empty() ? "" : "/") + relative;
    const std::size_t dot = relative.rfind('.');
    std::string suffix = dot == std::string::npos ? std::string() : relative.substr(dot + 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // A scan's name is built from its base name alone, without its folders, and made a valid
    // identifier because file names may hold characters that MDL does not allow.
    if (suffix == "axf") {
        std::string base;
        baseName(base, relative);
        located.dbName = "mdl::axf::" + mdlIdentifier(base);
    } else {
        std::string name = dot == std::string::npos ? relative : relative.substr(0, dot);
        // The search resumes after the two colons just put in, one character further than the
        // slash that was replaced.
        for (std::size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 2))
            name.replace(at, 1, "::");
        located.dbName = mdlModuleDbName(name);
    }
    return located;
}

MDLModule::SPtr MDLModuleMgr::importModule(const std::string& path)
{
    return importLocated(locator(path));
}

// Runs the library import even for a module already registered; module() then returns the existing
// object. Failures give null, and the library's own messages are logged one by one.
MDLModule::SPtr MDLModuleMgr::importLocated(const ModuleLocator& located)
{
    Impl_& d = *impl_;
    d.log("Importing MDL Module '" + located.url + "'...", 0);
    IRayContext* context = toIRayContext(d.context);
    if (context == nullptr || !context->neuray())
        return nullptr;
    {
        // This block closes the read transaction before module() is called, which opens others of
        // its own while loading.
        TransactionGuard guard = TransactionGuard::read(context);
        const ptsdk::Handle<ptsdk::IImport_api> importer(context->neuray()->get_api_component<ptsdk::IImport_api>());
        if (!guard.transaction() || !importer)
            return nullptr;
        ptsdk::Handle<ptsdk::IBoolean> listElements(guard->create<ptsdk::IBoolean>("Boolean"));
        ptsdk::Handle<ptsdk::IMap> options(guard->create<ptsdk::IMap>("Map<Interface>"));
        // If either object cannot be created, the import goes on without this option.
        if (listElements && options) {
            listElements->set_value(true);
            options->insert("list_elements", listElements.get());
        }
        const ptsdk::Handle<const ptsdk::IImport_result> result(
            importer->import_elements(guard.transaction(), located.url.c_str(), options.get()));
        if (!result)
            return nullptr;
        if (result->get_error_number() != 0) {
            d.log("Fail to import MDL Module '" + located.url + "'...", 1);
            for (ptsdk::Size i = 0; i < result->get_messages_length(); ++i)
                d.log(result->get_message(i), 1);
            return nullptr;
        }
    }
    return module(located.dbName);
}

// The results are not looked at, so one module that fails does not keep the rest from being
// imported.
void MDLModuleMgr::importStandardModules()
{
    for (const char* name : { "base", "std", "limits", "anno", "state", "math", "tex", "df" }) {
        ModuleLocator located;
        located.url = std::string(shader) + "/" + name + ".mdl";
        located.dbName = mdlModuleDbName(name);
        importLocated(located);
    }
}

MDLModule::SPtr MDLModuleMgr::module(const std::string& dbName)
{
    return module(dbName, false);
}

// Returns a registered module as it is, which during a circular import can be one whose indexes
// are not built yet. Imports finish loading inside load(), so their signals come before that of
// the module that imports them.
MDLModule::SPtr MDLModuleMgr::module(const std::string& dbName, bool quiet)
{
    Impl_& d = *impl_;
    // The short name is only an alias for the built-in module and is not used to create one.
    if (dbName == "mdl") {
        const auto found = d.registry.find(MDLModule::builtinsDbName);
        return found == d.registry.end() ? nullptr : found->second;
    }
    const auto found = d.registry.find(dbName);
    if (found != d.registry.end())
        return found->second;
    // Registered before it loads, so that its imports coming back here find it.
    const MDLModule::SPtr made = MDLModule::create(d.context, dbName);
    d.registry[dbName] = made;
    if (!made->load()) {
        // Looked up again, because nested registrations can invalidate iterators, and compared so
        // that only the module made here is erased.
        const auto entry = d.registry.find(dbName);
        if (entry != d.registry.end() && entry->second == made)
            d.registry.erase(entry);
        return nullptr;
    }
    if (!quiet)
        emit signalMDLModuleAdded(made);
    return made;
}

MDLModule::SPtr MDLModuleMgr::builtinsModule()
{
    return module(MDLModule::builtinsDbName);
}

// Quiet applies to this module alone: imports loaded on the way go through the public overload and
// are still announced. The database element goes when the last holder of the returned pointer lets
// go.
MDLModule::SPtr MDLModuleMgr::takeModule(const std::string& dbName)
{
    const MDLModule::SPtr taken = module(dbName, true);
    if (!taken)
        return nullptr;
    // Searched by pointer instead of by name, as "mdl" finds the built-in module, which is
    // registered under its full name.
    for (auto it = impl_->registry.begin(); it != impl_->registry.end(); ++it)
        if (it->second == taken) {
            impl_->registry.erase(it);
            break;
        }
    return taken;
}

// Appends in the unspecified order of the hash map.
void MDLModuleMgr::modules(std::vector<MDLModule::SPtr>& out) const
{
    for (const auto& [name, registered] : impl_->registry)
        out.push_back(registered);
}

Type::SPtr MDLModuleMgr::registerType(const Type::SPtr& type) const
{
    const std::shared_ptr<TypeMgr> types = impl_->context->typeMgr().lock();
    return types ? types->registerType(type) : nullptr;
}

std::shared_ptr<MaterialDefinition> MDLModuleMgr::findMaterialDefinition(const std::string& qualifiedDbName) const
{
    const std::shared_ptr<MaterialDefinitionMgr> materials = impl_->context->materialDefinitionMgr().lock();
    return materials ? materials->findMaterialDefinition(qualifiedDbName) : nullptr;
}

// May load and register the module first, signal included.
bool MDLModuleMgr::exportToFile(const std::string& dbName, const std::string& filePath)
{
    const MDLModule::SPtr found = module(dbName);
    return found && found->exportTo(filePath);
}

// A module still held elsewhere outlives this call, and so does its database element.
void MDLModuleMgr::clear()
{
    // Modules remove their elements as they go; they may reach the registry meanwhile.
    std::unordered_map<std::string, MDLModule::SPtr> gone;
    gone.swap(impl_->registry);
    gone.clear();
}

} // namespace IRay
} // namespace Qvx
