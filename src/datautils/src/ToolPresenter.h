#pragma once

#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "datautils/src/ObjectSlot.h"
#include "datautils/src/UniformValue.h"

#include <QMetaType>
#include <QVector>
#include <cstdint>

namespace Qvx {

class DataModifier;

namespace PaintData {
class InstancesInfo;
}

// Where a source for a key is or would go: the array member of the tool that holds it and the position in it.
struct SourceLocation
{
    ObjectSlot slot;
    int32_t index = 0;
};

// The presenter of a tool: an action of a layer's actions stack, or the tool the user paints with (an action
// object of the same classes held by the editor). It tells what kind of tool an action is (what the whole
// application means by the current tool), hands out its brush, emitter and sources, keeps the tool's three
// runtime flags, and copies one tool's settings into another.
//
// The getters that read saved members catch the data framework's failures and log them on "Tool Presenter";
// the classification never raises (a null or detached handle is an InvalidTool); `setAlignment` does not catch.
// GUI thread only.
class ToolPresenter
{
public:
    enum ToolType : int32_t
    {
        Eraser = 0,
        Paint = 1,
        Projection = 2,
        Smudge = 3,
        Clone = 4,
        Decal = 5,
        Fill = 6,
        Generator = 7,
        Filter = 8,
        ColorSelection = 9,
        Levels = 10,
        CompareMask = 11,
        ActionGroup = 12,
        AnchorPoint = 13,
        InvalidTool = 14,
    };
    enum EmitterType : int32_t
    {
        PhysicsEmitter = 0,
        StrokeEmitter = 1,
        NoEmitter = 2,
    };
    enum SourceRole : int32_t
    {
        TransparentSource = 0,
        StencilSource = 1,
        ChannelSource = 2,
    };
    enum Alignment : int32_t
    {
        Aligned = 0,
        NotAligned = 1,
        NoAlignment = 2,
    };

    ToolPresenter() = default;
    explicit ToolPresenter(const Object& tool);

    const Object& object() const { return tool_; }

    // Classification
    ToolType toolType() const;
    bool isValid() const { return toolType() != InvalidTool; }
    bool isBrushTool() const { return isBrushTool(toolType()); }
    bool isBrushOrDecalTool() const { return isBrushOrDecalTool(toolType()); }
    bool usesNoMaterial() const { return usesNoMaterial(toolType()); }
    bool supportsMaterialPreset() const { return supportsMaterialPreset(toolType()); }
    // Whether a tool preset whose brush has emitter `emitter` may give its brush to this tool.
    bool acceptsBrushOf(EmitterType emitter) const;
    static bool isBrushTool(ToolType type);
    static bool isBrushOrDecalTool(ToolType type);
    static bool usesNoMaterial(ToolType type);
    static bool supportsMaterialPreset(ToolType type);

    // Members
    ObjectSlot brushSlot() const;
    Object brush() const;
    // The emitter lives on the brush: (brush, "stampsEmitter"), or a slot without owner.
    ObjectSlot stampsEmitterSlot() const;
    Object stampsEmitter() const;
    EmitterType emitterType() const;
    uint32_t channelTypes() const;
    bool enabled() const;
    int32_t projSamplingWrap() const;

    // Sources
    ObjectSlot sourcesSlot() const;
    ObjectSlot::ObjectRange sources() const;
    Object sourceForChannels(int channelTypes) const;
    ObjectSlot sourceTransparentSlot() const;
    ObjectSlot::ObjectRange sourceTransparentList() const;
    // Element 0 when "sourceTransparent" holds exactly one source; null otherwise.
    Object sourceTransparent() const;
    ObjectSlot sourceStencilSlot() const;
    Object sourceStencil() const;
    bool hasSourceStencil() const;
    Object source(const UniformValue& key) const;
    // Index 0 of the sources slot when no source feeds the key's channels, not the end of the array.
    SourceLocation sourceLocation(const UniformValue& key) const;

    // Runtime flags: not saved, not undoable.
    Alignment alignment() const;
    // Written without notification, whatever the tool type; "Null object access" on a null handle.
    void setAlignment(Alignment alignment);
    int defaultMaterialChannelType() const;
    void setDefaultMaterialChannelType(uint32_t channelType);
    bool sourceStencilDisabled() const;
    void setSourceStencilDisabled(bool disabled);

    // Equal for two tools that differ at most in uids, strokes, decal hits and emitter times.
    uint64_t settingsHash() const;

    // Prepares a procedural source about to be given to this tool, writing straight into it (no undo command).
    void configureProceduralSource(const Object& source, const SourceRole& role) const;
    bool usesStrokeWires(const SourceRole& role) const;
    static bool usesStrokeWires(const SourceRole& role, EmitterType emitter, ToolType type);

    // Settings transfer. Every command goes to `modifier` with an empty text, so that one macro of the caller
    // makes one undo step; without a modifier the edits are applied at once.
    void copyBrushFrom(const Object& other, DataModifier* modifier) const;
    void copySourceTransparentFrom(const Object& other, DataModifier* modifier) const;
    void copySourcesFrom(const Object& other, DataModifier* modifier) const;
    // The anchor points this separator may take as input without closing a dependency loop, ordered by label.
    QVector<Object> availableAnchors(const PaintData::InstancesInfo& instancesInfo) const;

private:
    Object tool_;
};

enum EditionLocation : int
{
    InLayer = 1,
    InMask = 2,
    InSelection = 4,
};

// Where an object lies: 4 under a selection node, 3 in a layer's mask stack, else 1 (also for a null handle).
int editionLocation(const Object& object);
bool isInMask(const Object& object);
bool isInMask(int editionLocationFlags);

// The OR of the "channelTypes" of the tool's sources; a failing read reaches the caller.
uint32_t toolSourcesChannelTypes(const Object& tool);

// The object holds at least one reference source (referencesList is not empty).
bool hasReferences(const Object& object);

// Data objects keyed by uid in Qt's containers.
uint qHash(const Object& object);
// The content hash of the struct, folded to 32 bits.
uint qHash(const Struct& value);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ToolPresenter)
Q_DECLARE_METATYPE(Qvx::ToolPresenter::ToolType)
