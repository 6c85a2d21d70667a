/*
 * Wraps a ResourcesContainer as the session store and turns the exceptions it catches into a log
 * entry and an empty result, so that callers test the result.
 */
#include "k7paint/src/SessionContainer.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/K7PaintConstants.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourcesContainer.h"

#include <stdexcept>

namespace Qvx {

namespace {

class SessionContainer final : public SessionResourceContainer
{
public:
    explicit SessionContainer(const QString& name)
        : container_(name, 1, nullptr)
    {
    }
    // A resource that cannot be written is not kept: the session holds only what it can restore.
    WeakRef<AbstractResource> importResource(Owner<AbstractResource> owner) override
    {
        try {
            // The owner was taken by value, so when add() throws, the caller no longer holds the
            // resource and gets an empty reference.
            return container_.add(std::move(owner), ResourcesContainer::SaveIntoContainer);
        } catch (const std::exception& error) {
            logError(kMainChannel, QString::fromUtf8(error.what()));
            return {};
        }
    }

private:
    ResourcesContainer container_;
};

} // namespace

std::unique_ptr<SessionResourceContainer> createSessionContainer(const QString& name)
{
    try {
        // The container is built inside this constructor, so its failure surfaces here. Only
        // runtime_error becomes null; other exceptions pass on to the caller.
        return std::make_unique<SessionContainer>(name);
    } catch (const std::runtime_error& error) {
        logError(kMainChannel, QString::fromUtf8(error.what()));
        return nullptr;
    }
}

void installSessionContainer()
{
    K7CoreApplication_::setSessionContainerFactory(&createSessionContainer);
}

} // namespace Qvx
