#pragma once

// The lists and callbacks that travel through the render service. They are registered meta-types
// ("RenderDescList", "RenderResultList", "SurfaceRenderCallback", "TextureRenderCallback"), so requests can
// cross threads through queued or blocking invocation.
#include "image/src/Surface.h"
#include "renderservice/src/MaterialRenderRequest.h"
#include "renderservice/src/RenderDesc.h"
#include "renderservice/src/RenderResultWrapper.h"

#include <QMetaType>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <vector>

namespace Qvx {

// One entry per desc of a request, in desc order; null where the engine registered no output.
using RenderResultList = std::vector<RenderResultPtr>;
// CPU copies of the rendered outputs, one per desc; null where nothing complete was rendered.
using RenderSurfaceList = std::vector<boost::shared_ptr<Surfaces::Surface>>;

using SurfaceRenderCallback = boost::function<void(const RenderDescList&, const RenderSurfaceList&)>;
using TextureRenderCallback = boost::function<void(const RenderDescList&, const RenderResultList&)>;

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::RenderDescList)
Q_DECLARE_METATYPE(Qvx::RenderResultList)
Q_DECLARE_METATYPE(Qvx::SurfaceRenderCallback)
Q_DECLARE_METATYPE(Qvx::TextureRenderCallback)
Q_DECLARE_METATYPE(Qvx::MaterialRenderRequest)
Q_DECLARE_METATYPE(Qvx::OutputOptions)
