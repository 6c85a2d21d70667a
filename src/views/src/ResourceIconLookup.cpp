/*
 * Holds the installed icon lookup in a QPointer, so instance returns null again once that object
 * is destroyed.
 */
#include "views/src/ResourceIconLookup.h"

#include <QPointer>

namespace Qvx {

namespace {

QPointer<ResourceIconLookup>& installed()
{
    static QPointer<ResourceIconLookup> lookup;
    return lookup;
}

} // namespace

ResourceIconLookup* ResourceIconLookup::instance()
{
    return installed().data();
}

void ResourceIconLookup::setInstance(ResourceIconLookup* lookup)
{
    installed() = lookup;
}

} // namespace Qvx
