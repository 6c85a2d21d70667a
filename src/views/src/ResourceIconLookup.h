#pragma once

#include <QIcon>
#include <QObject>

namespace Qvx {

class AbstractResource;

// The preview icon of a resource, for the editors that show resources. The previews service installs itself at
// start-up; until then instance is null and the editors show no icon. iconUpdated says a resource's icon changed.
//
// GUI thread only.
class ResourceIconLookup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Null until one is installed; not owned.
    static ResourceIconLookup* instance();
    static void setInstance(ResourceIconLookup* lookup);

    virtual QIcon icon(const AbstractResource* resource) const = 0;

signals:
    void iconUpdated(Qvx::AbstractResource* resource);
};

} // namespace Qvx
