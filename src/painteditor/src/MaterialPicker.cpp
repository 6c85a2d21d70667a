/*
 * Turns the texels under the cursor into uniform colour sources for the paint tool. The hover()
 * overloads narrow a hit down to a texture group for hoverGroup(), which lets pick() decode one
 * texel per channel into the picked map and the preview group, then shows or hides the gizmo.
 * applyOnPress() writes that same map into the tool, so it applies the last pick and reads nothing
 * new. The action's checked state is the switch for all of this: unchecking it, by the press, the
 * tool bar or updateEnabled(), runs onActionToggled(), which drops the CPU copies.
 */
#include "painteditor/src/MaterialPicker.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/ShortcutSettings.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglInclude.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/MaterialPickerGizmo.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/TextureReadback.h"
#include "renderer/src/TexturesGroup.h"
#include "shaders/src/TextureCache.h"
#include "utils/src/ColorConversions.h"
#include "utils/src/Half.h"
#include "utils/src/UniqueId.h"

#include <QAction>
#include <algorithm>
#include <cstring>
#include <map>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Material Picker");
    return name;
}

struct ChannelReadback
{
    uint32_t channelType = 0;
    QByteArray pixels;
    OglUtils::OglTextureDesc description;
};

// CPU copies of the channel textures at one revision. The map is ordered by channel type, which
// gives pick() its ascending order.
struct ChannelReadbackCache
{
    uint64_t revision = 0;
    std::map<uint32_t, ChannelReadback> images;
};

// Copies the bytes out, because a texel's offset need not be aligned for T. The caller has to
// check that offset + sizeof(T) lies inside the pixels.
template <typename T> T readAt(const QByteArray& pixels, uint64_t offset)
{
    T value;
    std::memcpy(&value, pixels.constData() + offset, sizeof(T));
    return value;
}

} // namespace

struct MaterialPicker::Impl_
{
    MaterialPicker* owner;
    // Null while picking is off; pick() creates it at the first hovered mesh.
    std::unique_ptr<ChannelReadbackCache> readbacks;
    std::unique_ptr<QAction> action;
    // Whether the last hoverGroup() call found picking on, until leave() clears it. It lets the
    // gizmo be hidden once when picking has ended, and leave() return when there is nothing to
    // hide.
    bool hovering = false;
    // Only pick() clears it, so the values stay while the cursor is beside the mesh and after
    // picking has ended.
    QMap<uint32_t, PickedChannel> picked;
    TexturesGroup previewTextures;
    MaterialPickerGizmo gizmo;
    bool paintTool = false;
    bool documentAvailable = false;
    uint64_t readBackCount = 0;

    Impl_(MaterialPicker* owner, ecs::World& world)
        : owner(owner)
        , action(std::make_unique<QAction>())
        , gizmo(world)
    {
        action->setCheckable(true);
        action->setChecked(false);
        action->setEnabled(false);
        action->setToolTip(MaterialPicker::tr("Material picker"));
        action->setObjectName(QStringLiteral("PICK_STROKE_MATERIAL"));
        // Either instance may be null; the action then goes without its shortcut or its tool bar
        // button.
        if (ShortcutSettings_* shortcuts = ShortcutSettings_::instance())
            shortcuts->registerAction(
                action.get(), QKeySequence(Qt::Key_P), MaterialPicker::tr("Pick stroke material"));
        if (K7GuiApplication_* application = K7GuiApplication_::instance())
            application->addActionToToolBar(0, action.get(), QStringLiteral("Material_picker"));
        // Nothing to preview before the first pick: the viewers' frames skip it until then.
        gizmo.setVisible(false);
    }

    // Unchecking a checked action emits toggled, so losing the paint tool or the document in the
    // middle of picking takes the same exit path as a press. On an unchecked action
    // setChecked(false) emits nothing.
    void updateEnabled()
    {
        const bool enabled = paintTool && documentAvailable;
        action->setEnabled(enabled);
        if (!enabled)
            action->setChecked(false);
    }

    void onActionToggled(bool checked)
    {
        if (checked) {
            emit owner->materialPickerEnter();
            return;
        }
        emit owner->materialPickerExit();
        // Dropped at each exit, so the next round of picking reads the textures again even at an
        // unchanged revision.
        readbacks.reset();
    }

    void readBackDocumentChannels(TexturesGroup& group, ChannelReadbackCache& cache, OglUtils::OglContextData& context)
    {
        // The group's own document channels only: a parent's are the defaults every set falls back to.
        std::vector<TexturesGroup::Key> keys;
        // The keys are gathered first, so that entries() is not being iterated while the textures
        // are looked up and read. Index 2 has to be the DocumentChannelKey alternative, as
        // std::get below throws for another one.
        for (const auto& [key, entry] : group.entries())
            if (key.index() == 2)
                keys.push_back(key);
        for (const TexturesGroup::Key& key : keys) {
            TexturesGroup::Entry* entry = group.find(key);
            if (!entry)
                continue;
            const TextureReadResult read = readBackTexture(entry->texture(), context);
            ++readBackCount;
            // A channel that comes back empty is left out and is tried again only when the cache
            // is next filled.
            if (read.texels.isEmpty())
                continue;
            const uint32_t type = uint32_t(std::get<TexturesGroup::DocumentChannelKey>(key).channelType);
            cache.images[type] = ChannelReadback { type, read.texels, read.desc };
        }
    }

    // Runs for each frame over the mesh while picking. With an unchanged revision the work is one
    // texel decode per cached channel; textures are read back only in the first such frame and
    // after the revision has moved.
    void pick(TexturesGroup& group, float u, float v, OglUtils::OglContextData& context)
    {
        picked.clear();
        // The last frame's textures stay alive until this frame has asked the shared cache for its own: an
        // unchanged value finds its texture there instead of making one every frame.
        std::vector<OGLHelpers::SharedTexture> previous;
        for (const auto& [key, entry] : previewTextures.entries())
            if (const auto* texture = std::get_if<OGLHelpers::SharedTexture>(&entry.source))
                previous.push_back(*texture);
        previewTextures.clear();
        const uint64_t revision = group.revision(true);
        if (!readbacks) {
            readbacks = std::make_unique<ChannelReadbackCache>();
            readbacks->revision = revision;
            readBackDocumentChannels(group, *readbacks, context);
        }
        // Not taken right after the first fill, which stored this same revision. The old images
        // are cleared so that a channel removed from the group does not linger.
        if (revision != readbacks->revision) {
            readbacks->images.clear();
            readbacks->revision = revision;
            readBackDocumentChannels(group, *readbacks, context);
        }
        for (const auto& [type, image] : readbacks->images) {
            const auto [column, row] = texelAt(u, v, image.description.width, image.description.height);
            const PickedChannel value = decodeTexel(image.pixels, image.description, column, row);
            // A channel without coverage stays out of both the picked map and the preview, so the
            // tool gets no source for it.
            if (!value.valid)
                continue;
            picked.insert(type, value);
            // Only the preview is clamped: a float channel holding 3.0 shows as 1.0 on the sphere,
            // while the picked value keeps 3.0 for the tool.
            const QVector4D& c = value.displayColor;
            const OGLHelpers::SharedTexture texture = OGLHelpers::uniformColorTexture({ std::clamp(c.x(), 0.f, 1.f),
                std::clamp(c.y(), 0.f, 1.f), std::clamp(c.z(), 0.f, 1.f), std::clamp(c.w(), 0.f, 1.f) });
            previewTextures.insert(TexturesGroup::DocumentChannelKey { QString(), int(type) }, texture);
            previewTextures.bumpRevision();
        }
    }

    // Creates the source in the tool's own data context. The opacity is 1 because decodeTexel()
    // has already divided the alpha out of the colour.
    Object createColorSource(const Object& tool, uint32_t type, const std::array<float, 3>& color)
    {
        Object source = tool.context()->createObject("DataSourceUniform");
        source.setPrimitive("channelTypes", Primitive(type));
        source.setPrimitive("color", Primitive(PaintData::Float3(color[0], color[1], color[2])));
        source.setPrimitive("opacity", Primitive(1.f));
        return source;
    }

    void applyToTool(const Object& tool)
    {
        // Without this, a press with nothing picked would clear the tool's sources and put nothing
        // in their place.
        if (picked.isEmpty())
            return;
        try {
            Object target = tool;
            target.clearArray("sourceColor");
            for (auto it = picked.cbegin(); it != picked.cend(); ++it)
                if (it->valid)
                    target.appendObject("sourceColor", createColorSource(tool, it.key(), it->color));
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
    }
};

MaterialPicker::MaterialPicker(ecs::World& world)
    : impl_(std::make_unique<Impl_>(this, world))
{
    connect(impl_->action.get(), &QAction::toggled, this, [this](bool checked) { impl_->onActionToggled(checked); });
}

MaterialPicker::~MaterialPicker()
{
    // No signal of the action reaches a picker being destroyed.
    impl_->action->disconnect(this);
}

QAction* MaterialPicker::action() const
{
    return impl_->action.get();
}

bool MaterialPicker::isActive() const
{
    return impl_->action->isChecked();
}

void MaterialPicker::hover(
    OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, GraphicsScene* scene)
{
    hover(context, hit, cursor, scene ? scene->textureSetMaterials() : nullptr);
}

// Null meshes, a missed hit and a uid without a group all end as a null group; the material is
// looked up only when there is a group.
void MaterialPicker::hover(
    OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, SceneMeshes* meshes)
{
    TexturesGroup* group = meshes && hit.valid ? meshes->texturesOf(hit.sceneMaterialUid) : nullptr;
    RenderableMeshesMaterial* material = group ? meshes->materialOf(hit.sceneMaterialUid) : nullptr;
    hoverGroup(context, hit, cursor, group, material);
}

// Shows the gizmo only with picking on, a group under the cursor and at least one valid channel,
// and hides it otherwise. Once picking is off, the first frame hides the gizmo and later ones
// return after checking the action.
void MaterialPicker::hoverGroup(OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor,
    TexturesGroup* group, RenderableMeshesMaterial* material)
{
    Impl_& d = *impl_;
    const bool wasHovering = d.hovering;
    d.hovering = d.action->isChecked();
    if (!d.hovering) {
        if (wasHovering)
            d.gizmo.setVisible(false);
        return;
    }
    // Beside the mesh no texture set is hovered.
    if (!hit.valid)
        group = nullptr;
    if (group)
        d.pick(*group, hit.u, hit.v, context);
    if (d.action->isChecked() && group && !d.picked.isEmpty()) {
        d.gizmo.setVisible(true);
        // The parent is that of the hovered group, not the group itself: a channel that was not
        // picked then falls back to the default instead of the set's painted texture.
        d.previewTextures.setParent(group->parent());
        d.gizmo.updatePreview(cursor, &d.previewTextures, material);
        return;
    }
    d.gizmo.setVisible(false);
}

// Leaves picking on and the CPU copies in place, so coming back over an unchanged mesh needs no
// new read back.
void MaterialPicker::leave()
{
    Impl_& d = *impl_;
    if (!d.hovering)
        return;
    d.hovering = false;
    d.gizmo.setVisible(false);
}

bool MaterialPicker::applyOnPress(const Object& tool)
{
    Impl_& d = *impl_;
    if (!d.action->isChecked())
        return false;
    // The tool is written before the action is unchecked, so a slot called directly by
    // materialPickerExit finds the new sources. The press counts as taken even when nothing was
    // picked.
    d.applyToTool(tool);
    d.action->setChecked(false);
    return true;
}

void MaterialPicker::setToolType(int toolType)
{
    impl_->paintTool = toolType == kPaintToolType;
    impl_->updateEnabled();
}

void MaterialPicker::setDocumentAvailable(bool available)
{
    impl_->documentAvailable = available;
    impl_->updateEnabled();
}

const QMap<uint32_t, MaterialPicker::PickedChannel>& MaterialPicker::picked() const
{
    return impl_->picked;
}

TexturesGroup& MaterialPicker::previewTextures() const
{
    return impl_->previewTextures;
}

MaterialPickerGizmo& MaterialPicker::gizmo() const
{
    return impl_->gizmo;
}

uint64_t MaterialPicker::readBackCount() const
{
    return impl_->readBackCount;
}

// Scales the coordinate to texels and clamps both ends: for a width of 1024, u = 0.5 gives column
// 512, u = 1 gives 1024 and so 1023, and u = -0.2 gives 0. The lower clamp comes before the
// conversion, as a float of -1 or less has no defined uint32_t value. A size of 0 gives 0.
std::pair<uint32_t, uint32_t> MaterialPicker::texelAt(float u, float v, uint32_t width, uint32_t height)
{
    const auto clamp = [](float t, uint32_t size) {
        const float x = t * float(size);
        const uint32_t last = size > 0 ? size - 1 : 0;
        return std::min(last, uint32_t(std::max(x, 0.f)));
    };
    return { clamp(u, width), clamp(v, height) };
}

MaterialPicker::PickedChannel MaterialPicker::decodeTexel(
    const QByteArray& pixels, const OglUtils::OglTextureDesc& description, uint32_t column, uint32_t row)
{
    const GLenum internal = description.internalFormat;
    // Has to come before the general decoder, which knows only component type, count and row size
    // and could take such a texel for separate components.
    if (internal == GL_R11F_G11F_B10F || internal == GL_RGB9_E5)
        return PickedChannel();
    return decodeTexel(pixels, OglUtils::internalFormatInfo(internal), OglUtils::rowSize(description), column, row,
        internal == GL_SRGB8_ALPHA8);
}

// Normalises the components, divides the alpha out and then undoes the sRGB encoding. Input that
// cannot be decoded returns the default result, whose valid is false.
MaterialPicker::PickedChannel MaterialPicker::decodeTexel(const QByteArray& pixels,
    const OglUtils::OglFormatInfo& format, uint64_t rowBytes, uint32_t column, uint32_t row, bool srgb)
{
    PickedChannel result;
    uint32_t size = 0;
    switch (format.type) {
    case GL_UNSIGNED_BYTE:
        size = 1;
        break;
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        size = 2;
        break;
    case GL_FLOAT:
        size = 4;
        break;
    default:
        return result;
    }
    const uint32_t count = format.count;
    // Widened to 64 bits before multiplying, so large images do not overflow. Four half floats at
    // column 3, row 2 with rows of 128 bytes start at 2 * 128 + 3 * 4 * 2 = 280 and end at 288.
    const uint64_t offset = uint64_t(row) * rowBytes + uint64_t(column) * count * size;
    // The limit of 4 also keeps the loop inside the array c. The texel may end exactly at the last
    // byte but not beyond it.
    if (count == 0 || count > 4 || offset + uint64_t(count) * size > uint64_t(pixels.size()))
        return result;
    float c[4] = { 0.f, 0.f, 0.f, 0.f };
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = offset + uint64_t(i) * size;
        switch (format.type) {
        case GL_UNSIGNED_BYTE:
            // Normalised by 1/255, so 128 gives about 0.502; the 16-bit case does the same with
            // 1/65535.
            c[i] = float(readAt<uint8_t>(pixels, at)) * 0.003921569f;
            break;
        case GL_UNSIGNED_SHORT:
            c[i] = float(readAt<uint16_t>(pixels, at)) * 1.5259022e-05f;
            break;
        case GL_HALF_FLOAT:
            c[i] = halfToFloat(readAt<uint16_t>(pixels, at));
            break;
        default:
            c[i] = readAt<float>(pixels, at);
            break;
        }
    }
    std::array<float, 3> color { { c[0], c[0], c[0] } };
    float alpha = 1.f;
    if (count == 3) {
        // Three components carry no coverage: the colour as stored, opaque.
        color = { { c[0], c[1], c[2] } };
    } else if (count == 2 || count == 4) {
        // The alpha is the last component. A stored (0.2, 0.1, 0.05) with alpha 0.5 becomes (0.4,
        // 0.2, 0.1); alpha 0 gives black in place of a division by zero and ends as not valid.
        alpha = c[count - 1];
        if (alpha == 0.f) {
            color = { { 0.f, 0.f, 0.f } };
        } else {
            const float k = 1.f / alpha;
            color = count == 2 ? std::array<float, 3> { { c[0] * k, c[0] * k, c[0] * k } }
                               : std::array<float, 3> { { c[0] * k, c[1] * k, c[2] * k } };
        }
    }
    // Comes after the division, so the alpha is taken out of the encoded values: byte 64 with
    // alpha byte 128 gives 0.5, which becomes about 0.214 linear. The alpha itself is not
    // converted.
    if (format.type == GL_UNSIGNED_BYTE && srgb)
        for (float& component : color)
            component = sRgbToLinear(component);
    result.valid = double(alpha) >= 0.0001;
    result.color = color;
    // One- and two-component texels put their grey into x and leave the rest at 1. The fourth
    // component is 1 in both cases, as the coverage is already divided out.
    result.displayColor
        = count == 4 ? QVector4D(color[0], color[1], color[2], 1.f) : QVector4D(color[0], 1.f, 1.f, 1.f);
    return result;
}

} // namespace Qvx
