#pragma once

#include "engineintegration/src/DocumentChanges.h"

#include <QObject>

namespace Qvx {

// Collects the finished changes of one document for its engine. Reports none while a change batch is still
// open, and signals once a batch (or a change outside any batch) has finished. Main thread only.
class IDocumentChangeCollector : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IDocumentChangeCollector() override = default;

    virtual bool hasChanges() const = 0;
    virtual DocumentChanges changes() const = 0;
    virtual void clear() = 0;

signals:
    void newChangesAvailable();
};

} // namespace Qvx
