#include "baking/src/DetailProperties.h"

#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

using detail::kUnboundedDistance;
using detail::setEnabled;

DetailProperties::DetailProperties()
    : BakerProperties(QString(), nullptr)
{
}

void DetailProperties::defineProperties()
{
    BakerProperties::defineProperties();
    const int filePath = Properties::VariantManager::filePathTypeId();
    const int fileTable = Properties::VariantManager::filePathTableTypeId();
    const int enumType = QtVariantPropertyManager::enumTypeId();
    const auto distance = [] {
        return std::vector<std::pair<QString, QVariant>> { { "dependencies", QStringList { "RelativeScale" } },
            { "minimum", 0.0 }, { "maximum", 1.0 }, { "singleStep", 0.005 }, { "decimals", 4 } };
    };
    detail::addRows(*this,
        {
            { QVariant::Bool, "UseLowPolyAsHighPoly", tr("Use Low Poly Mesh as High Poly Mesh"),
                tr("Use the low poly mesh as the high poly mesh"), false, {} },
            { fileTable, "HiPolyMesh", tr("High Definition Meshes"), tr("High definition meshes"), QStringList(),
                detail::fileAttributes("mesh") },
            { QVariant::Bool, "UseCage", tr("Use Cage"), tr("Use cage to cast rays"), false, {} },
            { filePath, "CageMesh", tr("Cage File"), tr("Cage file"), QString(), detail::fileAttributes("mesh"),
                false },
            { QVariant::Double, "MaxHeight", tr("Max Frontal Distance"), tr("Max frontal distance"), 0.01, distance() },
            { QVariant::Double, "MaxDepth", tr("Max Rear Distance"), tr("Max rear distance"), 0.01, distance() },
            { QVariant::Bool, "RelativeScale", tr("Relative to Bounding Box"),
                tr("Interpret the max distances as a factor of the mesh bounding box"), true, {} },
            { QVariant::Bool, "SmoothNormals", tr("Average Normals"),
                tr("Compute rays directions based on averaged normals"), true, {} },
            { QVariant::Bool, "IgnoreBackface", tr("Ignore Backface"),
                tr("Ignore back-facing triangles when trying to match low and high resolution geometry"), true, {} },
            { enumType, "FilterMethod", tr("Match"),
                tr("Choose which method is used to match low and high resolution geometry"), 0,
                { { "enumNames", QStringList { tr("Always"), tr("By Mesh Name") } } } },
            { enumType, "SubSampling", tr("Antialiasing"), tr("Choosen antialiasing method"), 0,
                { { "enumNames",
                    QStringList {
                        tr("None"), tr("Subsampling 2x2"), tr("Subsampling 4x4"), tr("Subsampling 8x8") } } } },
            { QVariant::Bool, "SkewCorrection", tr("Use skew correction"),
                tr("Straighten rays direction based on a grayscale texture to avoid projection deformation."), false,
                {} },
            { filePath, "SkewMap", tr("Skew texture"), QString(), QString(), detail::fileAttributes("image"), false },
            { QVariant::Bool, "InvertSkewCorrection", tr("Invert skew correction"),
                tr("If enabled, bright areas correspond to averaged direction and dark areas correspond to straight "
                   "directions."),
                false, {}, false },
        });
    setEnabled(*this, "SkewCorrection", true);
}

void DetailProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    BakerProperties::handleValueChanged(id, value);
    if (id == "RelativeScale") {
        const double maximum = value.toBool() ? 1.0 : kUnboundedDistance;
        setAttribute("MaxHeight", QStringLiteral("maximum"), maximum);
        setAttribute("MaxDepth", QStringLiteral("maximum"), maximum);
    } else if (id == "UseCage") {
        const bool cage = value.toBool();
        setEnabled(*this, "CageMesh", cage);
        for (const char* key : { "SmoothNormals", "RelativeScale", "MaxHeight", "MaxDepth", "SkewCorrection" })
            setEnabled(*this, key, !cage);
        refreshSkewCorrection();
    } else if (id == "UseLowPolyAsHighPoly") {
        setEnabled(*this, "HiPolyMesh", !value.toBool());
    } else if (id == "SkewCorrection") {
        refreshSkewCorrection();
    }
}

void DetailProperties::refreshSkewCorrection()
{
    QtVariantProperty* skew = property("SkewCorrection");
    const bool on = skew && skew->isEnabled() && skew->value().toBool();
    for (const char* id : { "SkewMap", "InvertSkewCorrection" })
        setEnabled(*this, id, on);
}

} // namespace Qvx::Baking
