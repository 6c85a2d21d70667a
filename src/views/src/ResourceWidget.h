#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"

#include <QString>
#include <QWidget>
#include <memory>

namespace Qvx {

class AbstractResource;
class ResourceDropZone;
class ResourceUrl;

// The first live resource the text names: by URL (resourceFromUrl), else the first registered resource whose
// name, failing that whose label, equals the text, an outdated one only when no current one matches. Null when
// nothing matches.
AbstractResource* resourceFromString(const QString& text);
// Candidates by the URL's whole relative path as a name (never a pattern) and its version (any without one),
// outdated ones included, in any context; the last whose context is the URL's authority wins, else the first.
AbstractResource* resourceFromUrl(const ResourceUrl& url);

// The value editor of a parameter naming a resource: a byte string holding its URL (or a name or a label) shown
// in a drop zone with the resource's icon and label. A value whose resource is not registered yet waits for it
// and binds the registration of exactly that name and version. setValue is silent; a pick or a clear in the
// zone always emits valueChanged once.
//
// GUI thread only; registrations announced on other threads arrive queued.
class ResourceWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::ByteArray value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString resourcesFilterName READ resourcesFilterName WRITE setResourcesFilterName)

public:
    explicit ResourceWidget(QWidget* parent = nullptr);
    ~ResourceWidget() override;

    PaintData::ByteArray value() const;
    void setValue(const PaintData::ByteArray& value);
    // The filter the zone offers ("Textures picker" after "TEXTURE"); empty for none.
    QString resourcesFilterName() const;
    // "TEXTURE", "ENVIRONMENT", "LUT" or "MATERIAL"; any other key clears the filter.
    void setResourcesFilterName(const QString& key);

    // The resource shown; null once it is destroyed.
    AbstractResource* resource() const;
    // Whether a value waits for its resource's registration.
    bool isWaiting() const;
    // The standard drop zone, unless a factory of the caller's own made another (or none).
    ResourceDropZone* dropZone() const;

signals:
    void valueChanged();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
