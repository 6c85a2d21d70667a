#include "baking/src/SecondaryRaysCommonProperties.h"

#include "baking/src/PropertyRows.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void SecondaryRaysCommonProperties::defineGroup(Properties::Bag& bag)
{
    const int enumType = QtVariantPropertyManager::enumTypeId();
    const QStringList relative { QStringLiteral("MaxDistanceRelativeScale") };
    detail::addRows(bag,
        {
            { QVariant::Int, "NbSecondary", tr("Secondary Rays"), tr("Number of secondary rays (in [1; 1000])"), 64,
                { { "minimum", 1 }, { "maximum", 1000 }, { "singleStep", 10 } } },
            { QVariant::Double, "MinDistance", tr("Min Occluder Distance"), tr("Minimum Occluder Distance (bias)"),
                1e-05,
                { { "dependencies", relative }, { "minimum", 1e-05 }, { "maximum", 0.01 }, { "singleStep", 1e-05 },
                    { "decimals", 5 } } },
            { QVariant::Double, "MaxDistance", tr("Max Occluder Distance"), tr("Maximum Occluder Distance"), 0.1,
                { { "dependencies", relative }, { "minimum", 0.0 }, { "maximum", 1.0 }, { "singleStep", 0.005 },
                    { "decimals", 4 } } },
            { QVariant::Bool, "MaxDistanceRelativeScale", tr("Relative to Bounding Box"),
                tr("Interpret the Occluder Distance as a factor of the mesh bounding box"), true, {} },
            { QVariant::Double, "Spread", tr("Spread Angle"), tr("Maximum spread angle of occlusion rays"), 180.0,
                { { "minimum", 0.0 }, { "maximum", 180.0 }, { "singleStep", 1.0 }, { "decimals", 1 } } },
            { enumType, "Distribution", tr("Distribution"), tr("Angular Distribution of Occlusion Rays"), 1,
                { { "enumNames", QStringList { tr("Uniform"), tr("Cosine") } } } },
            { QVariant::Bool, "IgnoreBackfaceSecondary", tr("Ignore Backface"),
                tr("Ignore back-facing triangles for occlusion rays"), true, {} },
            { enumType, "FilterMethodSecondary", tr("Self Occlusion"), tr("Choose what geometry will cause occlusion"),
                0, { { "enumNames", QStringList { tr("Always"), tr("Only Same Mesh Name") } } } },
        });
}

void SecondaryRaysCommonProperties::updateGroup(
    Properties::Bag& bag, const Properties::Bag::PropertyID& id, const QVariant& value)
{
    if (id == "MaxDistanceRelativeScale")
        bag.setAttribute("MaxDistance", QStringLiteral("maximum"), value.toBool() ? 1.0 : detail::kUnboundedDistance);
}

} // namespace Qvx::Baking
