#include "k7script/src/ApplicationService.h"

#include "k7applicationstate/src/K7CoreApplication.h"

#include <QCoreApplication>

namespace Qvx {

ApplicationService::~ApplicationService() = default;

bool ApplicationService::checkProjectLoaded(QString& error) const
{
    // Never creates the core application: a script call during shut-down finds none.
    const K7CoreApplication_* application = K7CoreApplication_::existingInstance();
    if (application && application->state() == K7CoreApplication_::PROJECT_LOADED)
        return true;
    error = QCoreApplication::translate("Qvx::ApplicationService", "No project loaded");
    return false;
}

} // namespace Qvx
