// The layer stack panel's and the edited action's shelves as the start-up installs them: they write through the
// living shelf agent into its default shelf.
#include "k7paint/src/AgentPresetShelves.h"

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourcesManager.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "shelfagent/src/Shelves.h"
#include "smartmask/src/SmartMask.h"
#include "views/src/PanelFactories.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx {

// Declared here: the tool preset's header reuses the edited action's preset kind names.
void registerToolPresetClasses();

namespace {

// Saves one preset of each kind through the installed shelves and looks for the file on disk,
// which shows both the folder and the name chosen for it. Afterwards the shelves are uninstalled
// and must be gone.
TEST(AgentPresetShelves, SmartMaterialsSmartMasksAndToolPresetsLandInTheDefaultShelf)
{
    // The classes are registered first, since the document below creates its objects by class
    // name.
    PaintData::registerPaintDataClasses();
    DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
    registerToolPresetClasses();
    registerLayersPresetClasses();
    registerSmartMaskClasses();
    // Declared outside the inner block, so that it outlives the agent and the presets' resources
    // stay managed until the agent is gone.
    ResourcesManager_ manager;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("user"));
    QDir().mkpath(root);
    {
        ShelfAgent_ agent;
        // The shelf's folder exists by now, and the shelf has to be added before it can be named
        // as the default.
        ASSERT_TRUE(agent.addShelf(QStringLiteral("user"), QDir(root), false));
        agent.setDefaultShelf(QStringLiteral("user"));
        installAgentPresetShelves(true);
        ASSERT_TRUE(PanelFactories::instance().layerPresetShelf);
        ASSERT_TRUE(presetShelf());

        // The smallest smart material used here: a group whose sub-stack holds one colour layer.
        DataContext document;
        Object group = document.createObject("DataLayerGroup");
        Object layers = document.createObject("DataStackLayers");
        layers.appendObject("items", document.createObject("DataLayerColor"));
        group.setObject("subStack", layers);
        AbstractResource* material
            = PanelFactories::instance().layerPresetShelf->savePreset(group, AbstractResource::PRESET_LAYERS, "Oak");
        ASSERT_TRUE(material);
        EXPECT_EQ(material->name(), QStringLiteral("Oak"));
        EXPECT_TRUE(QFileInfo::exists(root + "/smart-materials/Oak.tlsm"));

        // A mask preset is saved from a stack of actions, not from a layer group. The empty name
        // makes the shelf choose one, which shows as "new_mask" in the file name.
        Object actions = document.createObject("DataStackActions");
        actions.appendObject("items", document.createObject("DataActionFilterLevels"));
        EXPECT_TRUE(
            PanelFactories::instance().layerPresetShelf->savePreset(actions, AbstractResource::PRESET_MASK, QString()));
        EXPECT_TRUE(QFileInfo::exists(root + "/smart-masks/new_mask.tlmsk"));
        // A kind that is neither a layer nor a mask preset is refused with null, even though the
        // group itself could be saved above.
        EXPECT_FALSE(PanelFactories::instance().layerPresetShelf->savePreset(group, AbstractResource::TEXTURE, "x"));

        // A paint tool whose brush has a stroke emitter, saved as a brush preset. No name is given
        // here either, so the file is called "new_brush_preset".
        Object tool = document.createObject("DataActionPaint");
        Object brush = document.createObject("DataBrush");
        brush.setObject("stampsEmitter", document.createObject("DataEmitterStroke"));
        tool.setObject("brush", brush);
        AbstractResource* preset = presetShelf()->createPreset(tool, BrushPreset);
        ASSERT_TRUE(preset);
        EXPECT_TRUE(QFileInfo::exists(root + "/presets/brushes/new_brush_preset.tlpr"));
        // Uninstalled while the agent still lives, so the global entry points do not outlast the
        // agent they write through.
        installAgentPresetShelves(false);
        EXPECT_FALSE(PanelFactories::instance().layerPresetShelf);
        EXPECT_FALSE(presetShelf());
    }
    // The shelf list is global; emptying it keeps the temporary folder's shelf out of later tests.
    Shelves::instance()->clear();
}

} // namespace
} // namespace Qvx
