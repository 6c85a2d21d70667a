/*
 * Mirrors one module of the database as three name indexes. load() checks that the element exists,
 * notes the import names, has the module manager load those modules, then fills the indexes. Each
 * index has a bit in a shared flag word and is filled at most once; the material and type
 * accessors fill theirs on demand, while getFunction reads only what is there. Database reads go
 * through ModuleElement, which holds a read transaction for as long as it lives. The type index
 * starts with the built-in types for the built-in module and empty for others, and grows through
 * addType.
 */
#include "iray/src/MDLModule.h"

#include "iray/src/Context.h"
#include "iray/src/FunctionDefinition.h"
#include "iray/src/LogMgr.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeMatrix.h"
#include "iray/src/MDLTypeParameterReference.h"
#include "iray/src/MDLTypeReference.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/MaterialDefinition.h"
#include "iray/src/MdlNames.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

namespace Qvx {
namespace IRay {

const std::string MDLModule::builtinsDbName = mdlModuleDbName("<builtins>");

namespace {

// Bits of Impl_::indexed, combined freely: with materials and functions done the value is 1 | 2 =
// 3, and after a successful load() it is 7.
enum Indexed
{
    MaterialsIndexed = 1,
    FunctionsIndexed = 2,
    TypesIndexed = 4
};

// The module element in a read transaction, or nothing.
struct ModuleElement
{
    ModuleElement(Context* context, const std::string& name)
        : guard(TransactionGuard::read(context))
    {
        // Without a transaction the handle stays empty, so callers treat that case just like a
        // module that is not in the database.
        if (guard.transaction())
            element = ptsdk::Handle<const ptsdk::IModule>(guard->access<ptsdk::IModule>(name.c_str()));
    }

    // Must stay declared before the handle: members are destroyed in reverse order, so the element
    // is released before the guard of its transaction goes.
    TransactionGuard guard;
    ptsdk::Handle<const ptsdk::IModule> element;
};

} // namespace

struct MDLModule::Impl_
{
    Context* context = nullptr;
    std::string name;
    // Set of Indexed bits; a set bit means the index was attempted, not that anything was found.
    int indexed = 0;
    bool isBuiltins = false;
    NameIndex<MaterialDefinition> materialIndex;
    NameIndex<FunctionDefinition> functionIndex;
    NameIndex<Type> typeIndex;
    std::vector<std::string> imports;

    // For the built-in module a name is cut to its simple name and qualified afresh, so that
    // differently qualified spellings meet at one key. Other modules use the key as given.
    std::string lookupKey(const std::string& key) const
    {
        return isBuiltins ? mdlModuleDbName(mdlSimpleName(key)) : key;
    }

    // Appends to the list without clearing it. A null name from the library is skipped, so
    // positions in the list need not match the library's import numbers.
    void collectImports()
    {
        const ModuleElement module(context, name);
        if (!module.element)
            return;
        for (ptsdk::Size i = 0; i < module.element->get_import_count(); ++i)
            if (const char* imported = module.element->get_import(i))
                imports.push_back(mdlModuleDbName(imported));
    }

    void buildMaterialIndex(const MDLModule& self)
    {
        if (indexed & MaterialsIndexed)
            return;
        // Set before the work, so a call that comes back while definitions are being made returns
        // at once instead of starting over. It also means that a module absent now leaves an empty
        // index that is not read again later.
        indexed |= MaterialsIndexed;
        materialIndex.clear();
        const ModuleElement module(context, name);
        if (!module.element)
            return;
        for (ptsdk::Size i = 0; i < module.element->get_material_count(); ++i)
            if (const char* material = module.element->get_material(i)) {
                const std::string key = mdlModuleDbName(material);
                materialIndex.add(key, std::make_shared<MaterialDefinition>(self, key));
            }
    }

    // Works in two passes: names are copied out of the element first, and the definitions are made
    // from the copies afterwards.
    void buildFunctionIndex(const MDLModule& self)
    {
        if (indexed & FunctionsIndexed)
            return;
        indexed |= FunctionsIndexed;
        functionIndex.clear();
        // The inner block ends the read transaction opened here before the first
        // FunctionDefinition is constructed; the strings are copies and stay valid without it.
        std::vector<std::string> names;
        {
            const ModuleElement module(context, name);
            if (!module.element)
                return;
            for (ptsdk::Size i = 0; i < module.element->get_function_count(); ++i)
                if (const char* function = module.element->get_function(i))
                    names.push_back(mdlModuleDbName(function));
        }
        for (const std::string& function : names)
            functionIndex.add(function, std::make_shared<FunctionDefinition>(self, function));
    }

    void buildTypeIndex()
    {
        if (indexed & TypesIndexed)
            return;
        indexed |= TypesIndexed;
        typeIndex.clear();
        if (isBuiltins)
            registerBuiltinTypes();
    }

    // The first type of a name wins: a later one is dropped silently. The type is dereferenced
    // here, so callers pass a non-null pointer.
    void add(const Type::SPtr& type)
    {
        if (typeIndex.find(lookupKey(type->name())).empty())
            typeIndex.add(type->name(), type);
    }

    // The types no module text declares, without modifiers, in this order; no colour among them.
    void registerBuiltinTypes()
    {
        for (const Type::SPtr& type : { Type::SPtr(MDLTypeBoolean::create(0)), Type::SPtr(MDLTypeInteger::create(0)),
                 Type::SPtr(MDLTypeFloat::create(0)), Type::SPtr(MDLTypeDouble::create(0)),
                 Type::SPtr(MDLTypeString::create(0)) })
            add(type);
        // Four element types with sizes 2, 3 and 4 give 12 vector types.
        for (auto vector : { MDLTypeVector::createBool, MDLTypeVector::createInt, MDLTypeVector::createFloat,
                 MDLTypeVector::createDouble })
            for (std::uint64_t size = 2; size <= 4; ++size)
                add(vector(size, 0));
        // Float and double with 2 to 4 columns and 2 to 4 rows give 2 * 3 * 3 = 18 matrix types;
        // the element type is shared by the nine made from it.
        for (const Type::SPtr& element : { Type::SPtr(MDLTypeFloat::create(0)), Type::SPtr(MDLTypeDouble::create(0)) })
            for (std::uint64_t columns = 2; columns <= 4; ++columns)
                for (std::uint64_t rows = 2; rows <= 4; ++rows)
                    add(MDLTypeMatrix::create(element, columns, rows, 0));
        add(MDLTypeLightProfileReference::create(0));
        add(MDLTypeBSDFMeasurementReference::create(0));
        for (int shape = 0; shape < 4; ++shape)
            add(MDLTypeTextureReference::create(shape, 0));
        add(MDLTypeEDF::create(0));
        add(MDLTypeVDF::create(0));
        add(MDLTypeBSDF::create(0));
        add(MDLTypeCall::create(0));
        add(MDLTypeParameterReference::create(0));
    }
};

// Only stores its arguments; the database is first touched by load() or an accessor. The context
// is kept as a plain pointer and is used again in the destructor, so it must outlive the module.
MDLModule::MDLModule(Context* context, std::string dbName)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    impl_->name = std::move(dbName);
    impl_->isBuiltins = impl_->name == builtinsDbName;
}

// exists() closes its own read transaction before the change transaction is opened. A module that
// never got into the database, such as one whose load() failed, has nothing to remove.
MDLModule::~MDLModule()
{
    if (exists()) {
        TransactionGuard guard = TransactionGuard::change(impl_->context);
        if (guard.transaction())
            guard->remove(impl_->name.c_str());
    }
}

MDLModule::SPtr MDLModule::create(Context* context, const std::string& dbName)
{
    return std::make_shared<MDLModule>(context, dbName);
}

Context* MDLModule::context() const
{
    return impl_->context;
}

// Imports come before the indexes, so in a circular import the other module can meet this one
// registered but not yet indexed. An import that cannot be loaded does not make this load fail;
// its name stays in the list.
bool MDLModule::load()
{
    Impl_& d = *impl_;
    if (!exists()) {
        if (d.context && d.context->logMgr())
            d.context->logMgr()->message(("IRay module '" + d.name + "' do not exist").c_str(), nullptr, 1);
        return false;
    }
    d.collectImports();
    // Loops over a copy of the names, because loading an import can lead back to this module while
    // the loop is running.
    if (const std::shared_ptr<MDLModuleMgr> modules = d.context->mdlModuleMgr().lock())
        for (const std::string& imported : std::vector<std::string>(d.imports))
            modules->module(imported);
    d.buildMaterialIndex(*this);
    d.buildFunctionIndex(*this);
    d.buildTypeIndex();
    return true;
}

bool MDLModule::exists() const
{
    return bool(ModuleElement(impl_->context, impl_->name).element);
}

const std::string& MDLModule::name() const
{
    return impl_->name;
}

bool MDLModule::isBuiltins() const
{
    return impl_->isBuiltins;
}

const std::vector<std::string>& MDLModule::imports() const
{
    return impl_->imports;
}

// The text is copied while the element is still held. On false, the caller's string is left
// untouched.
bool MDLModule::fileName(std::string& out) const
{
    const ModuleElement module(impl_->context, impl_->name);
    const char* file = module.element ? module.element->get_filename() : nullptr;
    if (file == nullptr)
        return false;
    out = file;
    return true;
}

bool MDLModule::isStandardModule() const
{
    const ModuleElement module(impl_->context, impl_->name);
    return module.element && module.element->is_standard_module();
}

bool MDLModule::ownsName(const std::string& name) const
{
    const std::string module = mdlModuleDbNameOf(name);
    return module == impl_->name || (impl_->isBuiltins && module == "mdl");
}

const NameIndex<MaterialDefinition>::Entries& MDLModule::materials()
{
    impl_->buildMaterialIndex(*this);
    return impl_->materialIndex.all();
}

const NameIndex<MaterialDefinition>::Map& MDLModule::materialIndex()
{
    impl_->buildMaterialIndex(*this);
    return impl_->materialIndex.map();
}

// Looks the name up as given, without lookupKey or an ownership check; with several entries under
// one name the first is returned.
std::shared_ptr<MaterialDefinition> MDLModule::getMaterial(const std::string& name)
{
    impl_->buildMaterialIndex(*this);
    const auto& entries = impl_->materialIndex.find(name);
    return entries.empty() ? nullptr : entries.front();
}

const NameIndex<FunctionDefinition>::Entries& MDLModule::functions()
{
    impl_->buildFunctionIndex(*this);
    return impl_->functionIndex.all();
}

const NameIndex<FunctionDefinition>::Map& MDLModule::functionIndex()
{
    impl_->buildFunctionIndex(*this);
    return impl_->functionIndex.map();
}

// Being const, it does not build the function index: before load() or another call that builds it,
// the answer is null even for a function the module has.
std::shared_ptr<FunctionDefinition> MDLModule::getFunction(const std::string& name) const
{
    if (!ownsName(name))
        return nullptr;
    const auto& entries = impl_->functionIndex.find(impl_->lookupKey(name));
    return entries.empty() ? nullptr : entries.front();
}

// Tries the index first and asks the library only when the name is not found there. Results are
// appended, so what the caller already has in the vector stays.
bool MDLModule::getFunctionOverloads(const std::string& name, std::vector<std::shared_ptr<FunctionDefinition>>& out)
{
    Impl_& d = *impl_;
    if (!ownsName(name))
        return false;
    const auto& indexed = d.functionIndex.find(d.lookupKey(name));
    if (!indexed.empty()) {
        out.reserve(out.size() + indexed.size());
        out.insert(out.end(), indexed.begin(), indexed.end());
        return true;
    }
    // The overload names are collected under the read transaction and resolved after it has
    // closed, as in buildFunctionIndex.
    std::vector<std::string> keys;
    {
        const ModuleElement module(d.context, d.name);
        if (!module.element)
            return false;
        const ptsdk::Handle<const ptsdk::IDynamic_array> overloads(
            module.element->get_function_overloads(name.c_str()));
        if (!overloads)
            return false;
        for (ptsdk::Size i = 0; i < overloads->get_length(); ++i) {
            const ptsdk::Handle<const ptsdk::IData> entry(overloads->access_element(i));
            const ptsdk::Handle<ptsdk::IString> text
                = entry ? entry.get_interface<ptsdk::IString>() : ptsdk::Handle<ptsdk::IString>();
            if (text)
                keys.push_back(mdlModuleDbName(text->get_c_str()));
        }
    }
    // The index may still be unbuilt if the first look-up found nothing, so it is built before the
    // collected keys are resolved. A key without an entry adds nothing, and the result can be true
    // with no definition appended.
    d.buildFunctionIndex(*this);
    for (const std::string& key : keys) {
        const auto& entries = d.functionIndex.find(key);
        out.insert(out.end(), entries.begin(), entries.end());
    }
    return true;
}

std::shared_ptr<FunctionDefinition> MDLModule::makeFunctionDefinition(const std::string& name) const
{
    return std::make_shared<FunctionDefinition>(*this, name);
}

const NameIndex<Type>::Entries& MDLModule::types()
{
    impl_->buildTypeIndex();
    return impl_->typeIndex.all();
}

const NameIndex<Type>::Map& MDLModule::typeIndex()
{
    impl_->buildTypeIndex();
    return impl_->typeIndex.map();
}

std::shared_ptr<Type> MDLModule::getType(const std::string& name)
{
    impl_->buildTypeIndex();
    const auto& entries = impl_->typeIndex.find(impl_->lookupKey(name));
    return entries.empty() ? nullptr : entries.front();
}

bool MDLModule::hasType(const std::string& name)
{
    impl_->buildTypeIndex();
    return !impl_->typeIndex.find(impl_->lookupKey(name)).empty();
}

// Builds the index first, so in the built-in module the built-in types are filed before any added
// one and keep their names. The result is true also for a null type or a name already taken.
bool MDLModule::addType(const std::shared_ptr<Type>& type)
{
    impl_->buildTypeIndex();
    if (type)
        impl_->add(type);
    return true;
}

bool MDLModule::exportTo(const std::string&) const
{
    return false;
}

} // namespace IRay
} // namespace Qvx
