/*
 * Keeps an unowned pointer to the current shelf agent and gives out the user and built-in shelf
 * folders as absolute path strings.
 */
#include "shelfagent/src/IShelfAgent.h"

#include "shelfagent/src/ShelfLocations.h"

#include <QDir>

namespace Qvx {

namespace {
IShelfAgent* g_agent = nullptr;
} // namespace

void setShelfAgent(IShelfAgent* agent)
{
    g_agent = agent;
}

IShelfAgent* shelfAgent()
{
    return g_agent;
}

QString userShelfDir()
{
    return userShelfLocation().absolutePath();
}

QString builtInShelfDir()
{
    const QDir folder = builtInShelfLocation();
    return isEmptyLocation(folder) ? QString() : folder.absolutePath();
}

} // namespace Qvx
