/*
 * Turns the stored URL into a graph resource: the URL is read before the lookup and context are
 * tested, and qobject_cast turns a resource of another type into null.
 */
#include "views/src/ProceduralGraph.h"

#include "data/src/DataContext.h"
#include "datautils/src/ResourceLookup.h"
#include "resources/src/ResourceTavrel.h"

namespace Qvx {

ResourceTavrel* proceduralGraph(const Object& procedural)
{
    const std::string url = procedural.getByteArray("urlToTvsRes");
    const IResourceLookup* lookup = resourceLookup();
    DataContext* context = procedural.context();
    if (!lookup || !context)
        return nullptr;
    return qobject_cast<ResourceTavrel*>(
        lookup->findResourceByUrl(QString::fromStdString(url), context->userData(), 1));
}

} // namespace Qvx
