/*
 * Answers the template helpers with folder paths from the shelf agent; with no agent the answer is
 * empty.
 */
#include "k7paint/src/AgentTemplateShelves.h"

#include "shelfagent/src/ShelfAgent_.h"

namespace Qvx {

QMap<QString, QString> AgentTemplateShelves::shelfFolders() const
{
    QMap<QString, QString> folders;
    ShelfAgent_* agent = ShelfAgent_::instance();
    if (!agent)
        return folders;
    // A name the agent has no info for is skipped, so no entry with a made-up path enters the map.
    for (const QString& name : agent->shelfNames(-1))
        if (const std::optional<ShelfInfo> info = agent->shelfInfo(name))
            folders.insert(name, info->path);
    return folders;
}

QString AgentTemplateShelves::defaultShelfFolder() const
{
    ShelfAgent_* agent = ShelfAgent_::instance();
    if (!agent)
        return {};
    const std::optional<ShelfInfo> info = agent->shelfInfo(agent->defaultShelf());
    return info ? info->path : QString();
}

} // namespace Qvx
