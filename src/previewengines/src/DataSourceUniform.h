#pragma once

#include "previews/src/ObjectPreviewsEngine.h"

#include <QColor>
#include <cstdint>

namespace Qvx::PreviewEngines {

// The previews of uniform colour sources: a flat swatch of the source's colour, encoded to sRGB, at the
// source's opacity. Stateless, needs no graphics context; any thread. Objects of another class throw the
// data framework's exception.
class DataSourceUniform : public ObjectPreviewsEngine
{
public:
    uint64_t stateHash(const Object& object) override;
    IPreviewsComputation* createComputation(const Object& object, const PreviewComputationHints& hints) override;

    // The colour a swatch shows for a linear colour and an opacity.
    static QColor displayColor(float red, float green, float blue, float opacity);
};

} // namespace Qvx::PreviewEngines
