// Material instances reduced to their element, parameters and annotations, and the manager's proxies reduced
// to a table by key, until the scene layer brings both. Linked into the integration's tests.

#include "iray/src/AnnotationsController.h"
#include "iray/src/Database.h"
#include "iray/src/IRayContext.h"
#include "iray/src/MaterialInstance.h"
#include "iray/src/MaterialInstanceMgr.h"
#include "iray/src/MaterialInstanceProxy.h"
#include "iray/src/ParametersController.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

#include <map>

namespace Qvx {
namespace IRay {

struct MaterialInstance::Impl_
{
    std::string name;
    std::shared_ptr<Definition> definition;
    std::shared_ptr<ParametersController> parameters;
    std::shared_ptr<AnnotationsController> annotations;
};

// Makes sure an element exists under the name, then attaches the controllers to it. An element
// already stored there is kept as it is. Without a transaction or a definition nothing is created,
// but the object still gets its name and controllers.
MaterialInstance::MaterialInstance(
    Context* context, const std::string& name, const std::shared_ptr<Definition>& definition)
    : impl_(std::make_unique<Impl_>())
{
    impl_->name = name;
    impl_->definition = definition;
    {
        // The inner block ends the change before the controllers are created for the new element.
        TransactionGuard guard = TransactionGuard::change(context);
        if (guard.transaction() && definition && !ptsdk::Handle<const ptsdk::IInterface>(guard->access(name.c_str()))) {
            const ptsdk::Handle<const ptsdk::IInterface> element(guard->access(definition->name().c_str()));
            // Stays empty when the definition's element is neither a material nor a function, and
            // then nothing is stored.
            ptsdk::Handle<ptsdk::IInterface> made;
            if (const auto material = element.get_interface<const ptsdk::IMaterial_definition>())
                made = ptsdk::Handle<ptsdk::IInterface>(material->create_material_instance(nullptr));
            else if (const auto function = element.get_interface<const ptsdk::IFunction_definition>())
                made = ptsdk::Handle<ptsdk::IInterface>(function->create_function_call(nullptr));
            if (made)
                guard->store(made.get(), name.c_str());
        }
    }
    // Both controllers are bound to the instance's own name, not to that of its definition.
    impl_->parameters = ParametersController::create(context, name);
    impl_->annotations = AnnotationsController::createForDefinition(context, name);
}

MaterialInstance::~MaterialInstance() = default;

const std::string& MaterialInstance::name() const
{
    return impl_->name;
}

const std::shared_ptr<Definition>& MaterialInstance::definition() const
{
    return impl_->definition;
}

const std::shared_ptr<ParametersController>& MaterialInstance::parameters() const
{
    return impl_->parameters;
}

// The type is null, and the annotations are the same object that the instance itself holds, not a
// separate return block.
ReturnValue MaterialInstance::returnValue() const
{
    return ReturnValue { nullptr, impl_->annotations };
}

bool MaterialInstance::setArgument(const std::string& parameter, const std::shared_ptr<Data>& value)
{
    return impl_->parameters && impl_->parameters->setArgument(parameter, value, -1);
}

namespace {

// The proxies each manager handed out, by key.
std::map<const MaterialInstanceMgr*, std::map<std::string, std::weak_ptr<MaterialInstanceProxy>>>& registered()
{
    // One table for the whole process, built at first use. The weak pointers leave the lifetime of
    // a proxy to its users; an entry whose proxy has gone merely fails to lock.
    static std::map<const MaterialInstanceMgr*, std::map<std::string, std::weak_ptr<MaterialInstanceProxy>>> table;
    return table;
}

} // namespace

std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::proxy(
    const std::string& key, const std::shared_ptr<Definition>& definition)
{
    // Indexing adds an empty entry for an unknown manager or key, so the lock simply gives null
    // the first time.
    std::shared_ptr<MaterialInstanceProxy> found = registered()[this][key].lock();
    // Definitions are compared by name, because two objects can stand for the same definition.
    if (found && found->materialInstance() && definition && found->materialInstance()->definition()
        && found->materialInstance()->definition()->name() == definition->name())
        return found;
    const std::shared_ptr<Database> database = context_ ? context_->database().lock() : nullptr;
    if (!definition || !database)
        return nullptr;
    // A name that is new to the database, so the constructor creates an element instead of
    // adopting an existing one.
    auto instance = std::make_shared<MaterialInstance>(context_, database->uniqueName("material_instance"), definition);
    // A living proxy is kept and given the new instance. Asking for key "a" with definition X and
    // then with Y returns the same proxy twice, and whoever holds it from the first call now sees
    // the instance of Y.
    if (!found)
        found = std::make_shared<MaterialInstanceProxy>();
    found->setMaterialInstance(instance);
    registered()[this][key] = found;
    return found;
}

} // namespace IRay
} // namespace Qvx
