#pragma once

#include "data/src/Object.h"
#include "views/src/Histogram.h"

#include <QMetaType>
#include <QSharedPointer>

namespace Qvx {

// One published histogram and what it describes: the Object whose rendered channel was counted, the channel
// type and the render mode of the request. The default value is all null and zero. Copied through queued
// signals under the meta-type name "Qvx::HistogramDataForSource".
struct HistogramDataForSource
{
    QSharedPointer<Histogram> histogram;
    Object source;
    int channelType = 0;
    int renderMode = 0;
};

// Registers the meta-type (once per process; any thread).
void registerHistogramDataForSource();

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::HistogramDataForSource)
