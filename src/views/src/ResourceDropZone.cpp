#include "views/src/ResourceDropZone.h"

namespace Qvx {

namespace {

ResourceDropZone::Factory& installedFactory()
{
    static ResourceDropZone::Factory factory;
    return factory;
}

} // namespace

ResourceDropZone* ResourceDropZone::create(QWidget* parent)
{
    const Factory& factory = installedFactory();
    return factory ? factory(parent) : nullptr;
}

void ResourceDropZone::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

} // namespace Qvx
