#pragma once

#include "k7script/src/ScriptService.h"

#include <QString>

namespace Qvx {

// The project-loaded test of the script operations that need an open project.
class ApplicationService : public ScriptService
{
public:
    ApplicationService() = default;
    ~ApplicationService() override;

    // True when the core application holds a loaded project; a locked one (while saving) or none sets
    // `error` to "No project loaded".
    virtual bool checkProjectLoaded(QString& error) const;
};

} // namespace Qvx
