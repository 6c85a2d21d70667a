#pragma once

// A mesh-map baker: it names itself, says whether it can run here, makes its own parameter bag once and keeps
// the image of its last bake. Lives on the thread that bakes it.

#include "baking/src/Baker.h"
#include "baking/src/BakerProperties.h"
#include "image/src/Surface.h"

#include <QSharedPointer>

namespace Qvx::Baking {

class AbstractMapBaker : public Baker
{
    Q_OBJECT

public:
    AbstractMapBaker();
    ~AbstractMapBaker() override;

    virtual QString label() const = 0;
    virtual QString description() const = 0;
    // True when the baker can run; otherwise a reason goes into `reason` when given.
    virtual bool checkRequirements(QString* reason) const;
    // A new, not yet defined parameter object of the baker's own class.
    virtual QSharedPointer<BakerProperties> createProperties() const = 0;

    // Makes and defines the parameters once; the root property takes the baker's label.
    void initProperties();
    void initializeProperties() { initProperties(); }
    // Null before initProperties.
    QSharedPointer<BakerProperties> properties() const;
    // The bag's current value of a parameter.
    QVariant parameterValue(const Properties::Bag::PropertyID& id) const;

    // The last bake's image; null before one is stored.
    QSharedPointer<Surfaces::Surface> result() const;
    void setResult(QSharedPointer<Surfaces::Surface> image);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Baking
