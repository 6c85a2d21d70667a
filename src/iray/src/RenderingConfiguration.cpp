/*
 * Fetches the library's rendering configuration component through the path-tracer context and
 * returns an empty handle when any step fails, so callers must test it.
 */
#include "iray/src/RenderingConfiguration.h"

#include "iray/src/IRayContext.h"
#include "iray/src/LogMgr.h"

namespace Qvx {
namespace IRay {

ptsdk::Handle<ptsdk::IRendering_configuration> renderingConfiguration(Context* context)
{
    IRayContext* iray = toIRayContext(context);
    ptsdk::Handle<ptsdk::IRendering_configuration> configuration;
    if (iray != nullptr && iray->neuray())
        configuration = iray->neuray()->get_api_component<ptsdk::IRendering_configuration>();
    // Logs through the plain context, since `iray` may be null at this point.
    if (!configuration && context != nullptr && context->logMgr())
        context->logMgr()->message("Failed to get Rendering Configuration", nullptr, 1);
    return configuration;
}

} // namespace IRay
} // namespace Qvx
