/*
 * Adds the colour source and colour generator rows to the inherited detail parameters and keeps
 * the generator row enabled just while the source is an identifier. That state is set once when
 * the rows are defined and again whenever the source changes.
 */
#include "baking/src/ColorProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

namespace {

// Only identifiers (file and mesh ids) need generated colours.
bool generatesColors(int source)
{
    // Positions in the source row's enumNames list: 2 is File ID and 3 is Mesh ID / Polygroup.
    // Reordering that list without changing these numbers would enable the generator for the wrong
    // sources.
    return source == 2 || source == 3;
}

} // namespace

void ColorProperties::defineProperties()
{
    DetailProperties::defineProperties();
    const int enumType = QtVariantPropertyManager::enumTypeId();
    detail::addRows(*this,
        {
            { enumType, kColorSourceParameter, tr("Color Source"), tr("Choose the source for color"), 0,
                { { "enumNames",
                    QStringList {
                        tr("Vertex Color"), tr("Material Color"), tr("File ID"), tr("Mesh ID / Polygroup") } } } },
            { enumType, kColorGeneratorParameter, tr("Color Generator"),
                tr("Choose the method for generating colors from IDs.\nVertex Color: reads the vertex color from the "
                   "high definition meshes\nMaterial Color: reads the material color from the high definition meshes "
                   "(works only for FBX files)\nMesh ID: assigns a color per object from the high definition "
                   "meshes\nPolygroup / Submesh ID: assigns a color per subobject (also called element) from the high "
                   "definition meshes"),
                1, { { "enumNames", QStringList { tr("Random"), tr("Hue Shift"), tr("Grayscale") } } } },
        });
    // Reads the source back once both rows exist, so the generator row starts in the right state
    // before a change arrives.
    detail::setEnabled(*this, kColorGeneratorParameter, generatesColors(value(kColorSourceParameter).toInt()));
}

void ColorProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    if (id == kColorSourceParameter)
        detail::setEnabled(*this, kColorGeneratorParameter, generatesColors(value.toInt()));
}

} // namespace Qvx::Baking
