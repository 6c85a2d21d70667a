#pragma once

#include "k7paint/src/ProjectTemplates.h"

namespace Qvx {

// The template helpers' shelves: the shelf agent's registered shelves and its default shelf, asked afresh at each
// call; none while no agent lives. Main thread.
class AgentTemplateShelves : public TemplateShelves
{
public:
    QMap<QString, QString> shelfFolders() const override;
    QString defaultShelfFolder() const override;
};

} // namespace Qvx
