/*
 * Describes the root of the settings tree, whose fields are the per-effect child objects, and
 * registers the concrete classes with the data type registry. Registration has to run before the
 * registry is asked for one of these types.
 */
#include "posteffects/src/DataPostEffectsParameters.h"

#include "data/src/DataTypeRegistry.h"

#include <mutex>

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataPostEffectsParameters, DataPostEffectBase,
    QVX_DATA_FIELD(dofParameters) QVX_DATA_FIELD(toneMapParameters) QVX_DATA_FIELD(colorCorrection)
        QVX_DATA_FIELD(glareParameters) QVX_DATA_FIELD(temporalAntialiasParameters) QVX_DATA_FIELD(vignette)
            QVX_DATA_FIELD(lensDistortion) QVX_DATA_FIELD(subsurfaceScatteringParameters))

void registerPostEffectClasses()
{
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished, so a return means the classes are
    // registered. If a registration throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
        DataTypeRegistry::registerClass<DataTemporalAntialiasParameters>();
        DataTypeRegistry::registerClass<DataDOFParameters>();
        DataTypeRegistry::registerClass<DataToneMappingParameters>();
        DataTypeRegistry::registerClass<DataColorCorrectionParameters>();
        DataTypeRegistry::registerClass<DataGlareParameters>();
        DataTypeRegistry::registerClass<DataVignetteParameters>();
        DataTypeRegistry::registerClass<DataLensDistortionParameters>();
        DataTypeRegistry::registerClass<DataPostEffectsParameters>();
        DataTypeRegistry::registerClass<DataSubsurfaceScatteringParameters>();
    });
}

} // namespace Qvx
