#include "MdlModule.h"

#include "ElementOf.h"

#include <algorithm>

namespace ptsdk::core {

namespace {

const char* textAt(const std::vector<std::string>& list, Size index)
{
    return index < list.size() ? list[index].c_str() : nullptr;
}

class ModuleElement final : public ElementOf<IModule>
{
public:
    explicit ModuleElement(std::shared_ptr<const MdlModuleData> data)
        : ElementOf<IModule>("Module")
        , data_(std::move(data))
    {
    }

    Element* clone() const override
    {
        auto* copy = new ModuleElement(data_);
        copyAttributesTo(*copy);
        return copy;
    }

    const MdlModuleData& data() const { return *data_; }

    // The module's definitions stay while the module does.
    bool refersTo(const std::string& name) const override
    {
        const auto has = [&name](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        return has(data_->materials) || has(data_->functions);
    }

    const char* get_filename() const override { return data_->fileName.empty() ? nullptr : data_->fileName.c_str(); }
    const char* get_mdl_name() const override { return data_->mdlName.c_str(); }
    bool is_standard_module() const override { return data_->standard; }
    Size get_import_count() const override { return data_->imports.size(); }
    const char* get_import(Size index) const override { return textAt(data_->imports, index); }
    Size get_material_count() const override { return data_->materials.size(); }
    const char* get_material(Size index) const override { return textAt(data_->materials, index); }
    Size get_function_count() const override { return data_->functions.size(); }
    const char* get_function(Size index) const override { return textAt(data_->functions, index); }

    const IDynamic_array* get_function_overloads(const char* name, const IInterface* arguments) const override
    {
        if (name == nullptr || arguments != nullptr)
            return nullptr;
        std::string wanted = name;
        if (wanted.rfind("::", 0) == 0)
            wanted = "mdl" + wanted;
        const bool exact = wanted.find('(') != std::string::npos;
        Handle<IDynamic_array> result(static_cast<IDynamic_array*>(createValue("String[]")));
        for (const std::string& function : data_->functions) {
            if (exact ? function != wanted : function.compare(0, function.find('('), wanted) != 0)
                continue;
            Handle<IString> text(static_cast<IString*>(createValue("String")));
            text->set_c_str(function.c_str());
            result->push_back(text.get());
        }
        return result.extract();
    }

private:
    const std::shared_ptr<const MdlModuleData> data_;
};

template <class I> class DefinitionElement final : public ElementOf<I>
{
public:
    DefinitionElement(const char* type, std::shared_ptr<const MdlDefinitionData> data)
        : ElementOf<I>(type)
        , data_(std::move(data))
    {
    }

    Element* clone() const override
    {
        auto* copy = new DefinitionElement(this->typeName().c_str(), data_);
        this->copyAttributesTo(*copy);
        return copy;
    }

    const char* get_module() const override { return data_->module.c_str(); }
    const char* get_mdl_name() const override { return data_->dbName.c_str() + 3; }
    bool is_exported() const override { return data_->exported; }
    Size get_parameter_count() const override { return data_->parameters.size(); }
    const char* get_parameter_name(Size index) const override
    {
        return index < data_->parameters.size() ? data_->parameters[index].name.c_str() : nullptr;
    }
    const IType* get_parameter_type(Size index) const override
    {
        if (index >= data_->parameterTypes.size() || !data_->parameterTypes[index])
            return nullptr;
        data_->parameterTypes[index]->retain();
        return data_->parameterTypes[index].get();
    }
    const char* get_parameter_default(Size index) const override
    {
        if (index >= data_->parameters.size() || data_->parameters[index].defaultText.empty())
            return nullptr;
        return data_->parameters[index].defaultText.c_str();
    }
    const IType* get_return_type() const override
    {
        if (data_->returnType)
            data_->returnType->retain();
        return data_->returnType.get();
    }
    Size get_annotation_count() const override { return data_->annotations.size(); }
    const char* get_annotation(Size index) const override { return textAt(data_->annotations, index); }

private:
    const std::shared_ptr<const MdlDefinitionData> data_;
};

} // namespace

Element* createModuleElement(std::shared_ptr<const MdlModuleData> data)
{
    return new ModuleElement(std::move(data));
}

Element* createDefinitionElement(std::shared_ptr<const MdlDefinitionData> data)
{
    if (data->material)
        return new DefinitionElement<IMaterial_definition>("Material_definition", std::move(data));
    return new DefinitionElement<IFunction_definition>("Function_definition", std::move(data));
}

const MdlModuleData* moduleData(const IInterface* element)
{
    const auto* module = dynamic_cast<const ModuleElement*>(asElement(element));
    return module != nullptr ? &module->data() : nullptr;
}

} // namespace ptsdk::core
