/*
 * Builds comparable names for previewed targets and tests live targets against them. A key copies
 * its strings when made, so `matches` can compare it with a target later without touching the
 * stored resource pointer. Both object tests end in the context-and-uid overload, while resource
 * keys compare context name, name and version.
 */
#include "previews/src/PreviewsKey.h"

#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"

#include <QHash>

namespace Qvx {

namespace {

QIcon g_defaultPreviewIcon;

QString resourceId(const AbstractResource& resource)
{
    return QStringLiteral("%1/%2").arg(resource.name(), QString::fromLatin1(resource.version()));
}

const ResourceContext* carriedContext(const Object& object)
{
    // The cast is unchecked: the user data of a data context must be a ResourceContext or null.
    const DataContext* data = object.context();
    return data ? static_cast<const ResourceContext*>(data->userData()) : nullptr;
}

uint rotated(uint value)
{
    // Swaps the two 16-bit halves of a 32-bit value: 1 becomes 65536.
    return (value << 16) | (value >> 16);
}

} // namespace

PreviewsKey PreviewsKey::forResource(AbstractResource* resource)
{
    PreviewsKey key;
    key.type = ResourceTarget;
    key.resource = resource;
    // A null resource still gives a resource key, with empty id and context.
    if (!resource)
        return key;
    key.id = resourceId(*resource);
    if (const ResourceContext* context = resource->context())
        key.context = context->fullName();
    return key;
}

PreviewsKey PreviewsKey::forObject(const Object& object)
{
    PreviewsKey key;
    key.type = ObjectTarget;
    if (object.isNull())
        return key;
    key.id = QString::number(object.uid());
    if (const ResourceContext* context = carriedContext(object))
        key.context = context->fullName();
    return key;
}

bool PreviewsKey::matches(const AbstractResource* target) const
{
    if (type != ResourceTarget || !target)
        return false;
    const ResourceContext* own = target->context();
    // A resource without a context matches no key, not even one whose context is empty.
    return own && own->fullName() == context && resourceId(*target) == id;
}

bool PreviewsKey::matches(const Object& object) const
{
    if (type != ObjectTarget || object.isNull())
        return false;
    return matches(carriedContext(object), object.uid());
}

bool PreviewsKey::matches(const ResourceContext* target, uint64_t uid) const
{
    if (type != ObjectTarget)
        return false;
    // No context compares as the empty name, which is what forObject stores in that case.
    const QString name = target ? target->fullName() : QString();
    return name == context && QString::number(uid) == id;
}

bool operator==(const PreviewsKey& a, const PreviewsKey& b)
{
    return a.type == b.type && a.context == b.context && a.id == b.id;
}

bool operator!=(const PreviewsKey& a, const PreviewsKey& b)
{
    return !(a == b);
}

bool operator<(const PreviewsKey& a, const PreviewsKey& b)
{
    // Orders by the same three fields as equality, so a map treats equal keys as one.
    if (a.type != b.type)
        return a.type < b.type;
    if (a.context != b.context)
        return a.context < b.context;
    return a.id < b.id;
}

uint qHash(const PreviewsKey& key, uint seed)
{
    // The rotations keep equal id and context strings from cancelling each other in the exclusive
    // or.
    const uint h1 = qHash(key.context) ^ rotated(uint(key.type));
    return qHash(key.id) ^ rotated(h1) ^ seed;
}

QIcon defaultPreviewIcon()
{
    return g_defaultPreviewIcon;
}

void setDefaultPreviewIcon(const QIcon& icon)
{
    g_defaultPreviewIcon = icon;
}

} // namespace Qvx
