/*
 * Describes the secondary-ray settings as property rows and keeps one limit in step with a switch.
 * defineGroup adds the rows with their defaults and ranges; afterwards updateGroup reacts to a
 * change of the relative-distance switch by setting the upper limit of the maximum distance. Both
 * work only on the bag passed in, so no state is kept between calls.
 */
#include "baking/src/SecondaryRaysCommonProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void SecondaryRaysCommonProperties::defineGroup(Properties::Bag& bag)
{
    const int enumType = QtVariantPropertyManager::enumTypeId();
    // Both distance rows name the relative switch as their dependency, since it decides how their
    // numbers are read.
    const QStringList relative { kMaxDistanceRelativeScaleParameter };
    // Each row gives type, identifier, label, description, default and attributes, in that order.
    // Enum defaults are indexes into enumNames: 1 selects Cosine, 0 selects Always. The maximum
    // distance starts with a limit of 1.0 because the relative switch starts true; a change to one
    // default needs the other changed as well.
    detail::addRows(bag,
        {
            { QVariant::Int, kSecondaryRayCountParameter, tr("Secondary Rays"),
                tr("Number of secondary rays (in [1; 1000])"), 64,
                { { "minimum", 1 }, { "maximum", 1000 }, { "singleStep", 10 } } },
            { QVariant::Double, kMinDistanceParameter, tr("Min Occluder Distance"),
                tr("Minimum Occluder Distance (bias)"), 1e-05,
                { { "dependencies", relative }, { "minimum", 1e-05 }, { "maximum", 0.01 }, { "singleStep", 1e-05 },
                    { "decimals", 5 } } },
            { QVariant::Double, kMaxDistanceParameter, tr("Max Occluder Distance"), tr("Maximum Occluder Distance"),
                0.1,
                { { "dependencies", relative }, { "minimum", 0.0 }, { "maximum", 1.0 }, { "singleStep", 0.005 },
                    { "decimals", 4 } } },
            { QVariant::Bool, kMaxDistanceRelativeScaleParameter, tr("Relative to Bounding Box"),
                tr("Interpret the Occluder Distance as a factor of the mesh bounding box"), true, {} },
            { QVariant::Double, kSpreadParameter, tr("Spread Angle"), tr("Maximum spread angle of occlusion rays"),
                180.0, { { "minimum", 0.0 }, { "maximum", 180.0 }, { "singleStep", 1.0 }, { "decimals", 1 } } },
            { enumType, kDistributionParameter, tr("Distribution"), tr("Angular Distribution of Occlusion Rays"), 1,
                { { "enumNames", QStringList { tr("Uniform"), tr("Cosine") } } } },
            { QVariant::Bool, kIgnoreBackfaceSecondaryParameter, tr("Ignore Backface"),
                tr("Ignore back-facing triangles for occlusion rays"), true, {} },
            { enumType, kFilterMethodSecondaryParameter, tr("Self Occlusion"),
                tr("Choose what geometry will cause occlusion"), 0,
                { { "enumNames", QStringList { tr("Always"), tr("Only Same Mesh Name") } } } },
        });
}

void SecondaryRaysCommonProperties::updateGroup(
    Properties::Bag& bag, const Properties::Bag::PropertyID& id, const QVariant& value)
{
    // A relative distance is a factor, capped at 1.0; an absolute one gets the unbounded limit.
    // The minimum distance keeps its range in both modes.
    if (id == kMaxDistanceRelativeScaleParameter)
        bag.setAttribute(
            kMaxDistanceParameter, QStringLiteral("maximum"), value.toBool() ? 1.0 : detail::kUnboundedDistance);
}

} // namespace Qvx::Baking
