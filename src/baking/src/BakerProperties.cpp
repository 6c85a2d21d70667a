#include "baking/src/BakerProperties.h"

#include "baking/src/UdimTile.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <algorithm>

namespace Qvx::Baking {

namespace {

const Properties::Bag::PropertyID kOutputSize = "AbstractMapBaker.OutputSize";
const Properties::Bag::PropertyID kUvMax = "AbstractMapBaker.UVMax";
const Properties::Bag::PropertyID kUvSet = "AbstractMapBaker.UVSet";
const Properties::Bag::PropertyID kDilationWidth = "AbstractMapBaker.DilationWidth";
const Properties::Bag::PropertyID kApplyDiffusion = "AbstractMapBaker.ApplyDiffusion";
const Properties::Bag::PropertyID kUdimNumber = "AbstractMapBaker.UDIMNumber";

const QString kEnumNames = QStringLiteral("enumNames");

int sideOf(int exponent)
{
    return 1 << std::clamp(exponent, 5, 13);
}

} // namespace

BakerProperties::BakerProperties(const QString& name, QObject* parent)
    : Properties::Bag(name, parent)
{
}

QStringList BakerProperties::uvSetNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("UV %1").arg(i);
    return names;
}

void BakerProperties::defineProperties()
{
    Properties::Bag::defineProperties();
    QtVariantProperty* root = rootProperty();

    QtVariantProperty* size = addProperty(QVariant::Size, kOutputSize, root, tr("Output Size"));
    size->setToolTip(tr("Output size of the generated map"));
    setValue(kOutputSize, QSize(9, 9));
    setAttribute(kOutputSize, QStringLiteral("minimum"), 5);
    setAttribute(kOutputSize, QStringLiteral("maximum"), 13);

    // Hidden: it bounds the UV set names and has no default of its own.
    QtVariantProperty* uvMax = addProperty(QVariant::Int, kUvMax, nullptr, QStringLiteral("UV max"));
    uvMax->setValue(8);

    QtVariantProperty* uvSet = addProperty(QtVariantPropertyManager::enumTypeId(), kUvSet, root, tr("UV Set"));
    uvSet->setToolTip(tr("Select UV set used to bake meshes information"));
    // Change handling is off while defining, so the names are built here rather than by the reaction.
    setAttribute(kUvSet, kEnumNames, uvSetNames(8));
    setValue(kUvSet, 0);

    QtVariantProperty* dilation = addProperty(QVariant::Int, kDilationWidth, root, tr("Dilation width"));
    dilation->setToolTip(tr("Width of the dilation post-process (in pixels) applied before diffusion"));
    setValue(kDilationWidth, 1);
    setAttribute(kDilationWidth, QStringLiteral("minimum"), 0);
    setAttribute(kDilationWidth, QStringLiteral("maximum"), 128);

    QtVariantProperty* diffusion = addProperty(QVariant::Bool, kApplyDiffusion, root, tr("Apply Diffusion"));
    diffusion->setToolTip(tr("Whether to use diffusion as a post-process after dilation, or not."));
    setValue(kApplyDiffusion, true);

    QtVariantProperty* udim = addProperty(QVariant::String, kUdimNumber, root, tr("UDIM tile (mari notation)"));
    udim->setToolTip(tr("ID of the udim tile to bake. Only accepts MARI notation for now"));
    setValue(kUdimNumber, QStringLiteral("1001"));
}

void BakerProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    Properties::Bag::handleValueChanged(id, value);
    if (id != kUvMax)
        return;
    QtVariantProperty* uvSet = property(kUvSet);
    if (!uvSet)
        return;
    const int count = value.toInt();
    if (count <= 0) {
        setAttribute(kUvSet, kEnumNames, QStringList { QStringLiteral(" --- ") });
        setPropertyValue(kUvSet, 0);
        uvSet->setEnabled(false);
        return;
    }
    const int previous = this->value(kUvSet).toInt();
    uvSet->setEnabled(true);
    setAttribute(kUvSet, kEnumNames, uvSetNames(count));
    setPropertyValue(kUvSet, std::min(previous, count - 1));
}

QSize BakerProperties::outputSize() const
{
    const QSize exponents = value(kOutputSize).toSize();
    return QSize(sideOf(exponents.width()), sideOf(exponents.height()));
}

int BakerProperties::uvSet() const
{
    return value(kUvSet).toInt();
}

int BakerProperties::dilationWidth() const
{
    return std::max(0, value(kDilationWidth).toInt());
}

bool BakerProperties::applyDiffusion() const
{
    return value(kApplyDiffusion).toBool();
}

QSize BakerProperties::udimTile() const
{
    int column = 0;
    int row = 0;
    parseUdimTile(value(kUdimNumber).toString(), column, row);
    return QSize(column, row);
}

} // namespace Qvx::Baking
