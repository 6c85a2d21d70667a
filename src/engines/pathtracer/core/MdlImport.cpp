/*
 * Imports an MDL module by address and puts it, its imports and its definitions into the
 * transaction's element store. Importer::run checks the address and derives the module's name;
 * importModule finds and parses the source, imports by recursion what it names, and only then
 * calls define, because parameter types may be declared in those modules. Definitions are stored
 * first and their module last. A failure at any depth ends the import, and the error number and
 * messages gather in one shared ImportResult. Modules stored before the failure are not taken
 * back.
 */
#include "MdlImport.h"

#include "MdlAnnotations.h"
#include "MdlModule.h"
#include "MdlParser.h"
#include "MdlStandardModules.h"
#include "MdlTypes.h"
#include "ptsdk/ITransaction.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace ptsdk::core {

namespace {

constexpr const char* shaderPrefix = "${shader}";

// Error 0 means success. The text from get_message belongs to this object, so it lasts only as
// long as the result is held.
class ImportResult final : public InterfaceImpl<IImport_result>
{
public:
    Uint32 get_error_number() const override { return error; }
    Size get_messages_length() const override { return messages.size(); }
    const char* get_message(Size index) const override
    {
        return index < messages.size() ? messages[index].c_str() : nullptr;
    }

    Uint32 error = 0;
    std::vector<std::string> messages;
};

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool readFile(const std::string& path, std::string& text)
{
    // Most tries miss (every standard module is first looked for in each MDL folder): a plain open is the
    // cheapest way to find out.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    // Read into a local first, so `text` keeps its old contents when a read fails halfway.
    std::string content;
    char buffer[16384];
    ssize_t read = 0;
    while ((read = ::read(file, buffer, sizeof buffer)) > 0)
        content.append(buffer, std::size_t(read));
    ::close(file);
    // On Linux a directory opens read-only without error but cannot be read as a file; it counts
    // as a miss here.
    if (read < 0)
        return false;
    text = std::move(content);
    return true;
}

// The modules the reader sees: the one being imported (not stored yet) and those the transaction shows.
MdlTypeReader::ModuleLookup lookupIn(ITransaction* transaction, const std::string& ownName, const MdlModuleText* own)
{
    // The transaction keeps every element it handed out alive, so the texts stay valid while it is open.
    auto found = std::make_shared<std::map<std::string, const MdlModuleText*>>();
    // The lambda copies the name and the pointers but shares the map, so its copies use one cache.
    // Misses are cached too: a module that was absent once stays null for this lookup. That works
    // because define builds its lookups after the imports have been read.
    return [=](const std::string& name) -> const MdlModuleText* {
        if (name == ownName)
            return own;
        const auto known = found->find(name);
        if (known != found->end())
            return known->second;
        Handle<const IInterface> element(transaction->access(("mdl" + name).c_str()));
        const MdlModuleData* data = moduleData(element.get());
        return (*found)[name] = data != nullptr ? &data->text : nullptr;
    };
}

// Serves one import. The paths are held by reference, and the transaction and store as plain
// pointers, so all three must outlast it. inProgress_ is the chain of modules whose imports are
// being read.
class Importer
{
public:
    Importer(ITransaction* transaction, const std::vector<std::string>& paths, ElementStore* store)
        : transaction_(transaction)
        , paths_(paths)
        , store_(store)
    {
    }

    // Reads the module of the address and its imports; false with the error and messages in `result`.
    bool run(const std::string& url, ImportResult& result)
    {
        if (url.rfind(shaderPrefix, 0) != 0)
            return fail(result, 1, "The address '" + url + "' does not start with " + shaderPrefix);
        std::string relative = url.substr(std::strlen(shaderPrefix));
        if (!relative.empty() && relative[0] == '/')
            relative.erase(0, 1);
        const std::size_t dot = relative.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : lower(relative.substr(dot + 1));
        if (extension == "axf")
            return fail(result, 3, "AxF material scans cannot be read by this library: '" + url + "'");
        if (extension != "mdl")
            return fail(result, 3, "Not an MDL module: '" + url + "'");
        // The extension test above guarantees that a dot was found. For "${shader}/a/b.mdl" the
        // relative path is "a/b.mdl" with the dot at 3, which gives "::a/b" and, after the loop,
        // "::a::b".
        std::string mdlName = "::" + relative.substr(0, dot);
        for (std::size_t at = mdlName.find('/'); at != std::string::npos; at = mdlName.find('/', at + 2))
            mdlName.replace(at, 1, "::");
        return importModule(mdlName, relative, url, result);
    }

private:
    bool fail(ImportResult& result, Uint32 error, const std::string& message)
    {
        // The first error number stays. When an imported module is missing, the inner call sets 1
        // and the importing one passes 4: the number remains 1, and both messages are kept,
        // innermost first.
        if (result.error == 0)
            result.error = error;
        result.messages.push_back(message);
        return false;
    }

    bool importModule(
        const std::string& mdlName, const std::string& relative, const std::string& url, ImportResult& result)
    {
        const std::string dbName = "mdl" + mdlName;
        {
            // A module already in the transaction is not read again. Its presence is taken to mean
            // that it is complete, which holds because it is stored after its definitions.
            Handle<const IInterface> existing(transaction_->access(dbName.c_str()));
            if (moduleData(existing.get()) != nullptr)
                return true;
        }
        // Modules that import each other: the inner import ends here.
        if (std::find(inProgress_.begin(), inProgress_.end(), mdlName) != inProgress_.end())
            return true;

        auto data = std::make_shared<MdlModuleData>();
        data->dbName = dbName;
        data->mdlName = mdlName;
        std::string text;
        std::string where;
        // Folders are tried in order and the first readable file wins. Folder "/m" and "a/b.mdl"
        // give "/m/a/b.mdl"; an empty folder leaves the relative path as it is.
        for (const std::string& path : paths_) {
            const std::string file = path + (path.empty() || path.back() == '/' ? "" : "/") + relative;
            if (readFile(file, text)) {
                data->fileName = where = file;
                break;
            }
        }
        // `where`, not `text`, tells whether a file was found, so an empty file still counts.
        // Failing that, only a name of one part can be a standard module: "::anno" has no "::"
        // from position 2 on and asks for "anno", while "::a::b" is not looked up.
        if (where.empty()) {
            const char* standard
                = mdlName.find("::", 2) == std::string::npos ? standardModuleText(mdlName.substr(2)) : nullptr;
            if (standard == nullptr)
                return fail(result, 1, "The module '" + url + "' was not found");
            text = standard;
            where = url;
            data->standard = true;
        }
        MdlSyntaxError syntax;
        if (!parseMdl(text, data->text, syntax))
            return fail(result, 2, where + ":" + std::to_string(syntax.line) + ": " + syntax.message);

        // Every module imports the built-in one first.
        data->imports.push_back("mdl::<builtins>");
        // From here until the pop, an import that leads back to this name returns at once; without
        // the entry, two modules importing each other would recurse without end.
        inProgress_.push_back(mdlName);
        for (const std::string& imported : data->text.imports) {
            // Relies on import names beginning with "::". "::a::b" becomes "a/b", then the file
            // "a/b.mdl" and the address "${shader}/a/b.mdl" for messages.
            std::string path = imported.substr(2);
            for (std::size_t at = path.find("::"); at != std::string::npos; at = path.find("::", at + 1))
                path.replace(at, 2, "/");
            if (!importModule(imported, path + ".mdl", std::string(shaderPrefix) + "/" + path + ".mdl", result)) {
                inProgress_.pop_back();
                return fail(result, 4, "The module '" + imported + "' imported by '" + mdlName + "' could not be read");
            }
            data->imports.push_back("mdl" + imported);
        }
        inProgress_.pop_back();

        // define fills a local list, so nothing of this module is stored when a type turns out to
        // be unknown.
        std::vector<std::shared_ptr<MdlDefinitionData>> definitions;
        if (!define(*data, where, definitions, result))
            return false;
        for (const auto& definition : definitions) {
            (definition->material ? data->materials : data->functions).push_back(definition->dbName);
            store_->storeOwn(createDefinitionElement(definition), definition->dbName.c_str());
        }
        store_->storeOwn(createModuleElement(data), dbName.c_str());
        return true;
    }

    // The module's definitions: its materials and functions, and each struct's constructor and member
    // selectors. False for a parameter or return type that names no type.
    // The functions' parameters and annotations move into their definitions: the module keeps its structs and
    // enums for the types that name them, and nothing reads its functions afterwards.
    bool define(MdlModuleData& module, const std::string& where,
        std::vector<std::shared_ptr<MdlDefinitionData>>& definitions, ImportResult& result)
    {
        const MdlTypeReader reader(lookupIn(transaction_, module.mdlName, &module.text));
        const MdlAnnotationReader annotations(
            reader, lookupIn(transaction_, module.mdlName, &module.text), module.text, module.mdlName);
        const auto unknown = [&](const std::string& type, const std::string& in) {
            return fail(result, 2, where + ": unknown type '" + type + "' in '" + in + "'");
        };
        for (MdlFunction& function : module.text.functions) {
            auto definition = std::make_shared<MdlDefinitionData>();
            definition->material = function.material;
            definition->module = module.dbName;
            definition->exported = function.exported;
            // The vectors are moved, so from here on the loop must read definition->parameters and
            // definition->annotations; those left in `function` have no contents to rely on. Its
            // name, return type and return annotations are still intact.
            definition->parameters = std::move(function.parameters);
            definition->annotations = std::move(function.annotations);
            definition->parameterTypes.reserve(definition->parameters.size());
            std::string signature;
            for (const MdlParameter& parameter : definition->parameters) {
                std::string written;
                const TypeHandle type = reader.read(parameter.type, module.mdlName, &written);
                if (!type)
                    return unknown(parameter.type, function.name);
                // Grows in step with the parameters, since typeList and defaultList match the two
                // by index.
                definition->parameterTypes.push_back(withFrequency(type, parameter.frequency));
                signature += (signature.empty() ? "" : ",") + written;
            }
            definition->returnType = reader.read(function.returnType, module.mdlName);
            if (!definition->returnType)
                return unknown(function.returnType, function.name);
            definition->returnType = withFrequency(definition->returnType, function.frequency);
            // A function's name carries its parameter types, so overloads get different database
            // names; a material is stored under its plain name.
            definition->dbName
                = module.dbName + "::" + function.name + (function.material ? "" : "(" + signature + ")");
            definition->annotationBlock = annotations.block(definition->annotations);
            definition->returnBlock = annotations.block(function.returnAnnotations);
            readParameters(*definition, annotations);
            definitions.push_back(definition);
        }
        for (const MdlStruct& structure : module.text.structs) {
            const std::string symbol = module.mdlName + "::" + structure.name;
            const TypeHandle type = reader.declared(symbol);
            if (!type)
                return unknown(symbol, structure.name);
            auto constructor = std::make_shared<MdlDefinitionData>();
            constructor->module = module.dbName;
            constructor->exported = structure.exported;
            constructor->returnType = type;
            std::string signature;
            for (const MdlParameter& field : structure.fields) {
                std::string written;
                const TypeHandle fieldType = reader.read(field.type, module.mdlName, &written);
                if (!fieldType)
                    return unknown(field.type, structure.name);
                constructor->parameters.push_back(field);
                constructor->parameterTypes.push_back(withFrequency(fieldType, field.frequency));
                signature += (signature.empty() ? "" : ",") + written;

                // One selector per field: for field x of "::a::S" it is stored as
                // "mdl::a::S.x(::a::S)", takes the struct as its parameter s and returns the
                // field's type, without the frequency that the constructor's parameter gets.
                auto selector = std::make_shared<MdlDefinitionData>();
                selector->module = module.dbName;
                selector->exported = structure.exported;
                selector->returnType = fieldType;
                selector->parameters.push_back({ std::string(), symbol, "s", std::string(), {} });
                selector->parameterTypes.push_back(type);
                selector->dbName = module.dbName + "::" + structure.name + "." + field.name + "(" + symbol + ")";
                readParameters(*selector, annotations);
                definitions.push_back(selector);
            }
            // The signature is complete only after the loop over the fields, so the constructor
            // follows its selectors in `definitions`.
            constructor->dbName = module.dbName + "::" + structure.name + "(" + signature + ")";
            readParameters(*constructor, annotations);
            definitions.push_back(constructor);
        }
        return true;
    }

    // The parameters' types, defaults and annotations as the library hands them out.
    static void readParameters(MdlDefinitionData& definition, const MdlAnnotationReader& annotations)
    {
        // Needs parameters and parameterTypes to be complete already, as both lists stop at the
        // shorter vector.
        definition.typeList = typeList(definition.parameters, definition.parameterTypes);
        definition.defaults = defaultList(definition.parameters, definition.parameterTypes);
        definition.parameterBlocks = annotations.parameterBlocks(definition.parameters);
    }

    ITransaction* transaction_;
    const std::vector<std::string>& paths_;
    ElementStore* store_;
    std::vector<std::string> inProgress_;
};

} // namespace

MdlImport::MdlImport(Handle<RenderingConfiguration> configuration)
    : configuration_(std::move(configuration))
{
}

const IImport_result* MdlImport::import_elements(ITransaction* transaction, const char* url, const IMap*)
{
    auto* result = new ImportResult();
    // The transaction must also be an ElementStore to take new elements. Casting a null pointer
    // gives null, so the cast may come before the test.
    auto* store = dynamic_cast<ElementStore*>(transaction);
    if (transaction == nullptr || url == nullptr || store == nullptr || !transaction->is_open()) {
        result->error = 5;
        result->messages.push_back("The import needs an open transaction and an address");
        return result;
    }
    // The folders are copied at the start, so later changes to the configuration count from the
    // next import on. The copy must live until run returns, because Importer only refers to it.
    std::vector<std::string> paths;
    for (Size i = 0; i < configuration_->get_mdl_paths_length(); ++i)
        if (const char* path = configuration_->get_mdl_path(i))
            paths.push_back(path);
    Importer(transaction, paths, store).run(url, *result);
    return result;
}

// Makes the module "mdl::<builtins>", which importModule lists first in the imports of each module
// it reads. It is marked standard and gets no text, file name or definitions here.
Element* createBuiltinsModule()
{
    auto data = std::make_shared<MdlModuleData>();
    data->dbName = "mdl::<builtins>";
    data->mdlName = "::<builtins>";
    data->standard = true;
    return createModuleElement(std::move(data));
}

} // namespace ptsdk::core
