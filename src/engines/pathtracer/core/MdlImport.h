#pragma once

#include "Database.h"
#include "Element.h"
#include "RenderingConfiguration.h"
#include "ptsdk/IMdlFactory.h"
#include "ptsdk/IModule.h"

namespace ptsdk::core {

// The import component: reads MDL modules (from the MDL paths of the rendering configuration, else the
// standard modules built in) into the database of a transaction, with their definitions. Any thread, one
// transaction at a time as transactions go.
class MdlImport : public InterfaceImpl<IImport_api>
{
public:
    explicit MdlImport(Handle<RenderingConfiguration> configuration);

    const IImport_result* import_elements(ITransaction* transaction, const char* url, const IMap* options) override;

private:
    Handle<RenderingConfiguration> configuration_;
};

// The MDL factory component: type factories over a transaction.
class MdlFactory : public InterfaceImpl<IMdl_factory>
{
public:
    IType_factory* create_type_factory(ITransaction* transaction) override;
    IValue_factory* create_value_factory(ITransaction* transaction) override;
    IExpression_factory* create_expression_factory(ITransaction* transaction) override;
};

// The module element the database holds from its start: "mdl::<builtins>", the built-in types' module.
Element* createBuiltinsModule();

} // namespace ptsdk::core
