/*
 * Declares the common baker parameters and turns their stored values into what a bake needs.
 * defineProperties fills the bag, with everything but the hidden UV maximum placed under the root.
 * Later changes arrive in handleValueChanged, where only that maximum triggers extra work: it
 * rebuilds the UV set names and keeps the selection inside them. The getters read the bag afresh
 * on each call and apply their own bounds, so they don't depend on an editor having enforced the
 * limits.
 */
#include "baking/src/BakerProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/UdimTile.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <algorithm>

namespace Qvx::Baking {

namespace {

const QString kEnumNames = QStringLiteral("enumNames");

// The clamp also keeps the shift defined for odd input: an invalid size of -1 gives 1 << 5 = 32,
// and 20 gives 1 << 13 = 8192.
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

    QtVariantProperty* size = addProperty(QVariant::Size, kOutputSizeParameter, root, tr("Output Size"));
    size->setToolTip(tr("Output size of the generated map"));
    // Exponents, not pixels: 9 means 1 << 9 = 512 per side. The limits set below repeat the clamp
    // in sideOf, so change both together.
    setValue(kOutputSizeParameter, QSize(9, 9));
    setAttribute(kOutputSizeParameter, QStringLiteral("minimum"), 5);
    setAttribute(kOutputSizeParameter, QStringLiteral("maximum"), 13);

    // Hidden: it bounds the UV set names and has no default of its own.
    QtVariantProperty* uvMax = addProperty(QVariant::Int, kUvMaxParameter, nullptr, QStringLiteral("UV max"));
    // Has to agree with the number of names built for the UV set below, since no reaction brings
    // the two into line here.
    uvMax->setValue(8);

    QtVariantProperty* uvSet = addProperty(QtVariantPropertyManager::enumTypeId(), kUvSetParameter, root, tr("UV Set"));
    uvSet->setToolTip(tr("Select UV set used to bake meshes information"));
    // Change handling is off while defining, so the names are built here rather than by the reaction.
    setAttribute(kUvSetParameter, kEnumNames, uvSetNames(8));
    setValue(kUvSetParameter, 0);

    QtVariantProperty* dilation = addProperty(QVariant::Int, kDilationWidthParameter, root, tr("Dilation width"));
    dilation->setToolTip(tr("Width of the dilation post-process (in pixels) applied before diffusion"));
    setValue(kDilationWidthParameter, 1);
    setAttribute(kDilationWidthParameter, QStringLiteral("minimum"), 0);
    setAttribute(kDilationWidthParameter, QStringLiteral("maximum"), 128);

    QtVariantProperty* diffusion = addProperty(QVariant::Bool, kApplyDiffusionParameter, root, tr("Apply Diffusion"));
    diffusion->setToolTip(tr("Whether to use diffusion as a post-process after dilation, or not."));
    setValue(kApplyDiffusionParameter, true);

    QtVariantProperty* udim
        = addProperty(QVariant::String, kUdimNumberParameter, root, tr("UDIM tile (mari notation)"));
    udim->setToolTip(tr("ID of the udim tile to bake. Only accepts MARI notation for now"));
    setValue(kUdimNumberParameter, QStringLiteral("1001"));
}

void BakerProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    Properties::Bag::handleValueChanged(id, value);
    if (id != kUvMaxParameter)
        return;
    QtVariantProperty* uvSet = property(kUvSetParameter);
    if (!uvSet)
        return;
    const int count = value.toInt();
    if (count <= 0) {
        // With no UV set to choose, the list keeps one dummy entry so that index 0 still names
        // something, and the property is disabled.
        setAttribute(kUvSetParameter, kEnumNames, QStringList { QStringLiteral(" --- ") });
        setPropertyValue(kUvSetParameter, 0);
        uvSet->setEnabled(false);
        return;
    }
    // Read before the names are replaced, so the user's choice is known when the new range is
    // applied.
    const int previous = this->value(kUvSetParameter).toInt();
    uvSet->setEnabled(true);
    setAttribute(kUvSetParameter, kEnumNames, uvSetNames(count));
    // Keeps the old choice where it still exists: with 3 sets left, index 1 stays 1, while index 5
    // becomes 2.
    setPropertyValue(kUvSetParameter, std::min(previous, count - 1));
}

QSize BakerProperties::outputSize() const
{
    const QSize exponents = value(kOutputSizeParameter).toSize();
    return QSize(sideOf(exponents.width()), sideOf(exponents.height()));
}

int BakerProperties::uvSet() const
{
    return value(kUvSetParameter).toInt();
}

int BakerProperties::dilationWidth() const
{
    return std::max(0, value(kDilationWidthParameter).toInt());
}

bool BakerProperties::applyDiffusion() const
{
    return value(kApplyDiffusionParameter).toBool();
}

QSize BakerProperties::udimTile() const
{
    // Zero is the fallback if the parse writes nothing, which makes unusable text give the same
    // tile as the default 1001.
    int column = 0;
    int row = 0;
    parseUdimTile(value(kUdimNumberParameter).toString(), column, row);
    return QSize(column, row);
}

} // namespace Qvx::Baking
