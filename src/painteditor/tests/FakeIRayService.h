#pragma once

// A path-tracer service over a settings tree of its own: "mdls" holds one material per shader instance, each
// named by its "mdlPath".
#include "data/src/DataContext.h"
#include "painteditor/src/IRayService.h"

#include <QStringList>

namespace Qvx::test {

class FakeIRayService : public IRayService_
{
public:
    // Materials named "m0" ... "m<count - 1>"; installed as the service until destroyed.
    explicit FakeIRayService(int count);
    ~FakeIRayService() override;

    Object settingsRoot() const override;
    int copyMdlMaterial(int index) override;
    void removeMdlMaterial(int index) override;

    QStringList mdlNames() const;
    void announceLoaded() { emit settingsLoaded(); }

    DataContext context;
    Object root;
};

} // namespace Qvx::test
