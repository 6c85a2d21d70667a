#pragma once

// The name of one previewed thing (a document object or a resource) and its set of named preview icons.
// Values; the keys travel through queued calls under the meta type "PreviewsKey", the sets under "Previews".

#include <QIcon>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <cstdint>

namespace Qvx {

class AbstractResource;
class Object;
class ResourceContext;

// One icon per preview name; "__DEFAULT_PREVIEW__" (kDefaultPreviewKey) is the thumbnail.
using Previews = QMap<QString, QIcon>;

struct PreviewsKey
{
    enum Type : int
    {
        NoTarget = 0,
        ObjectTarget = 1,
        ResourceTarget = 2,
    };

    int type = NoTarget;
    // Object: the uid in decimal; resource: "<name>/<version bytes>".
    QString id;
    // The dotted full name of the resource context: the resource's own, or the one the object's data context
    // carries; empty when there is none.
    QString context;
    // The resource the key was made from (resource keys only); not part of equality, order or hash.
    AbstractResource* resource = nullptr;

    static PreviewsKey forResource(AbstractResource* resource);
    static PreviewsKey forObject(const Object& object);

    // A resource key matches a resource that has a context of the key's name and the key's name and version.
    bool matches(const AbstractResource* resource) const;
    // An object key matches the object of the key's uid whose data context carries the key's resource
    // context; an object whose data context carries none matches a key without context.
    bool matches(const Object& object) const;
    bool matches(const ResourceContext* context, uint64_t uid) const;

    // The names other panels use for the same test.
    bool designates(const AbstractResource* target) const { return matches(target); }
    bool designates(const Object& target) const { return matches(target); }
    bool refersTo(const AbstractResource* target) const { return matches(target); }
    bool refersTo(const Object& target) const { return matches(target); }
};

bool operator==(const PreviewsKey& a, const PreviewsKey& b);
bool operator!=(const PreviewsKey& a, const PreviewsKey& b);
bool operator<(const PreviewsKey& a, const PreviewsKey& b);
uint qHash(const PreviewsKey& key, uint seed = 0);

// The default icon given to the previews manager at start-up; empty until then. Widgets fall back on it when
// a set lacks the preview they look for. Main thread only.
QIcon defaultPreviewIcon();
void setDefaultPreviewIcon(const QIcon& icon);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::PreviewsKey)
