#pragma once

#include "posteffects/src/DataColorCorrectionParameters.h"
#include "posteffects/src/DataDOFParameters.h"
#include "posteffects/src/DataGlareParameters.h"
#include "posteffects/src/DataLensDistortionParameters.h"
#include "posteffects/src/DataPostEffectBase.h"
#include "posteffects/src/DataSubsurfaceScatteringParameters.h"
#include "posteffects/src/DataTemporalAntialiasParameters.h"
#include "posteffects/src/DataToneMappingParameters.h"
#include "posteffects/src/DataVignetteParameters.h"

namespace Qvx {

// The root of a project's post-effect settings: the global switch (`enable`) and one owned object per effect.
// A root made by its factory holds eight null children; the manager builds the complete default tree. Copies
// clone each child (a null one stays null).
class DataPostEffectsParameters : public DataPostEffectBase
{
public:
    QVX_DATA_CLASS(DataPostEffectsParameters)
    PaintData::DataPointer<DataDOFParameters> dofParameters;
    PaintData::DataPointer<DataToneMappingParameters> toneMapParameters;
    PaintData::DataPointer<DataColorCorrectionParameters> colorCorrection;
    PaintData::DataPointer<DataGlareParameters> glareParameters;
    PaintData::DataPointer<DataTemporalAntialiasParameters> temporalAntialiasParameters;
    PaintData::DataPointer<DataVignetteParameters> vignette;
    PaintData::DataPointer<DataLensDistortionParameters> lensDistortion;
    PaintData::DataPointer<DataSubsurfaceScatteringParameters> subsurfaceScatteringParameters;
};

// Registers the nine post-effect classes with the data framework (an entry that already exists is kept); any
// number of calls, from any thread.
void registerPostEffectClasses();

} // namespace Qvx
