#pragma once

namespace Qvx {

// The side through which the previews manager owns every engine (and deletes it once at exit). An engine
// derives from ObjectPreviewsEngine, ResourcePreviewsEngine or MixedPreviewsEngine.
class IPreviewsEngine
{
public:
    IPreviewsEngine() = default;
    IPreviewsEngine(const IPreviewsEngine&) = delete;
    IPreviewsEngine& operator=(const IPreviewsEngine&) = delete;
    virtual ~IPreviewsEngine() = default;
};

} // namespace Qvx
