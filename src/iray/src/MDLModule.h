#pragma once

// The program's view of one MDL module of the database: its name, its imports and three indexes of what it
// declares (material definitions, function definitions with their overloads, types), read from the module
// element once, when it loads. Made and registered by the MDL module manager; used on the thread that drives
// the integration, without a lock. Its element is removed from the database when the object goes.

#include "iray/src/NameIndex.h"
#include "iray/src/Type.h"

#include <QMetaType>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

class Context;
class FunctionDefinition;
class MaterialDefinition;

class MDLModule
{
public:
    using SPtr = std::shared_ptr<MDLModule>;

    // "mdl::<builtins>": the module of the built-in types and operators.
    static const std::string builtinsDbName;

    MDLModule(Context* context, std::string dbName);
    ~MDLModule();
    MDLModule(const MDLModule&) = delete;
    MDLModule& operator=(const MDLModule&) = delete;

    static SPtr create(Context* context, const std::string& dbName);

    Context* context() const;
    // Whether the module is in the database: then its imports are registered with the module manager and its
    // three indexes built. False (logged once) when it is not.
    bool load();
    bool exists() const;
    const std::string& name() const;
    bool isBuiltins() const;
    // Database names, in the order the module imports them.
    const std::vector<std::string>& imports() const;
    bool fileName(std::string& out) const;
    bool isStandardModule() const;
    // Whether the name belongs to this module (names without a module part belong to the built-in one).
    bool ownsName(const std::string& name) const;

    const NameIndex<MaterialDefinition>::Entries& materials();
    const NameIndex<MaterialDefinition>::Map& materialIndex();
    std::shared_ptr<MaterialDefinition> getMaterial(const std::string& name);
    const NameIndex<FunctionDefinition>::Entries& functions();
    const NameIndex<FunctionDefinition>::Map& functionIndex();
    // By the full name with its parameter list; null for a name of another module or one not indexed.
    std::shared_ptr<FunctionDefinition> getFunction(const std::string& name) const;
    // The index's entries for the name, else the overloads the library knows of a plain name. False for a
    // name of another module or when the library has no answer.
    bool getFunctionOverloads(const std::string& name, std::vector<std::shared_ptr<FunctionDefinition>>& out);
    // A new definition of this module, not indexed.
    std::shared_ptr<FunctionDefinition> makeFunctionDefinition(const std::string& name) const;

    const NameIndex<Type>::Entries& types();
    const NameIndex<Type>::Map& typeIndex();
    std::shared_ptr<Type> getType(const std::string& name);
    bool hasType(const std::string& name);
    // Files the type under its name unless a type of that name is there already (the first one stays).
    bool addType(const std::shared_ptr<Type>& type);
    // Writes the module to an MDL file; the export is not offered by the library yet (false).
    bool exportTo(const std::string& filePath) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::IRay::MDLModule::SPtr)
