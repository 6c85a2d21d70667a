/*
 * Gives the settings, stacks and mesh maps of a material object, with a logged fallback for stored
 * settings that cannot be read. A mesh map is stored in one of two places: the normal map in its
 * own bitmap object, the other usages as entries of "additionalMaps". An unset map is answered as
 * the usage's alias URL, and hasMeshMap, meshMapResource and setMeshMapUrl rest on that. Changing
 * a map also replaces the former URL in the material's stacks, through the same modifier.
 */
#include "datautils/src/MaterialPresenter.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataBitmapUpdateVisitor.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ResourceLookup.h"
#include "paintdata/src/DataDocument.h"

namespace Qvx {

namespace {

// Shared by isUsed and setUsed; a runtime property, not a stored member.
const QString usedKey = QStringLiteral("used");
const LogChannel& channel()
{
    return DataUtilsChannel::MaterialPresenter;
}

// Normal has no additional-map entry; the others keep their values.
int additionalMapUsage(const MeshMapUsage& usage)
{
    // The range test relies on the additional-map usages lying together between ambient occlusion
    // and thickness; anything outside gives 0.
    return usage >= MeshMapUsage_AmbientOcclusion && usage <= MeshMapUsage_Thickness ? usage : 0;
}

QString text(const Primitive& value)
{
    return QString::fromStdString(value.stringValue());
}

// A stored map URL as the presenter answers it: an empty one (a new texture set's normal-map bitmap) is no map.
QString storedUrlOr(const Primitive& value, const QString& alias)
{
    const QString url = text(value);
    return url.isEmpty() ? alias : url;
}

} // namespace

MaterialPresenter::MaterialPresenter(const Object& material)
    : material_(material)
{
}

// Tests for the material class, so a presenter built on another object answers its guarded getters
// with defaults instead of reading.
bool MaterialPresenter::isValid() const
{
    return material_.is<PaintData::DataMaterial>();
}

QString MaterialPresenter::sceneMaterialName() const
{
    if (!isValid())
        return QString();
    return QVX_READ_OR(channel(), QString(), QString::fromStdString(material_.getByteArray("sceneMaterialName")));
}

quint64 MaterialPresenter::sceneMaterialUid() const
{
    if (!isValid())
        return 0;
    return QVX_READ_OR(channel(), quint64(0), quint64(material_.getPrimitive("sceneMaterialUID").uint64Value()));
}

QString MaterialPresenter::description() const
{
    if (!isValid())
        return QString();
    return QVX_READ_OR(channel(), QString(), QString::fromStdString(material_.getByteArray("description")));
}

std::pair<int32_t, int32_t> MaterialPresenter::resolutionLog2() const
{
    // The fallback pair needs its own parentheses: the comma in the template arguments would
    // otherwise end the macro argument.
    return QVX_READ_OR(channel(), (std::pair<int32_t, int32_t>(0, 0)), [&] {
        const PaintData::Int2 value = material_.getPrimitive("resolutionLog2").int2Value();
        return std::pair<int32_t, int32_t>(value.x(), value.y());
    }());
}

quint64 MaterialPresenter::shaderId() const
{
    return QVX_READ_OR(channel(), quint64(0), quint64(material_.getPrimitive("shaderId").uint64Value()));
}

int MaterialPresenter::paddingMode() const
{
    // A failed read answers 1 here and in the two blending getters below, not 0.
    return QVX_READ_OR(channel(), 1, material_.getPrimitive("paddingMode").enumValue().value);
}

int MaterialPresenter::additionalNormalMapBlending() const
{
    return QVX_READ_OR(channel(), 1, material_.getPrimitive("additionalNormalMapBlending").enumValue().value);
}

int MaterialPresenter::additionalAmbientOcclusionMapBlending() const
{
    return QVX_READ_OR(channel(), 1, material_.getPrimitive("additionalAmbientOcclusionMapBlending").enumValue().value);
}

bool MaterialPresenter::isUsed() const
{
    // A material that was never marked counts as used.
    return material_.property(usedKey, true).toBool();
}

void MaterialPresenter::setUsed(bool used)
{
    material_.setProperty(usedKey, used, false);
}

QList<Object> MaterialPresenter::stacks() const
{
    QList<Object> out;
    if (!isValid())
        return out;
    // Lists used stacks only, while stackCount and stackAt take all. With three stacks and the
    // second unused, this list has two entries and stackAt(1) is the unused one, so positions here
    // are not indexes for stackAt.
    for (auto [it, end] = material_.objects("stacks"); it != end; ++it) {
        if (MaterialStackPresenter(*it).isUsed())
            out.append(*it);
    }
    return out;
}

int MaterialPresenter::stackCount() const
{
    if (!isValid())
        return 0;
    return QVX_READ_OR(channel(), 0, static_cast<int>(material_.arraySize("stacks")));
}

Object MaterialPresenter::stackAt(int index) const
{
    if (!isValid() || index >= stackCount())
        return Object();
    return QVX_READ_OR(channel(), Object(), material_.getObjectAt("stacks", index));
}

Object MaterialPresenter::stack(const std::string& label) const
{
    return QVX_READ_OR(channel(), Object(), [&] {
        for (auto [it, end] = material_.objects("stacks"); it != end; ++it) {
            // The whole label must match, case included; the first match in stored order wins.
            if (MaterialStackPresenter(*it).label().toStdString() == label)
                return *it;
        }
        return Object();
    }());
}

Object MaterialPresenter::defaultStack() const
{
    return stack(std::string());
}

Object MaterialPresenter::usedStack() const
{
    if (!isValid())
        return Object();
    for (auto [it, end] = material_.objects("stacks"); it != end; ++it) {
        if (MaterialStackPresenter(*it).isUsed())
            return *it;
    }
    return Object();
}

Struct MaterialPresenter::findAdditionalMap(int usage) const
{
    return QVX_READ_OR(channel(), Struct(), [&] {
        // The size is read again at each step, as the walk may run while maps are added.
        for (std::size_t i = 0; i < material_.arraySize("additionalMaps"); ++i) {
            // Entries are matched by their usage value, and the first match is returned.
            // setMeshMapUrl edits through the returned Struct, so it must refer to the entry in
            // the document.
            const Struct entry = material_.getStructAt("additionalMaps", static_cast<int32_t>(i));
            if (entry.getPrimitive("usage").enumValue().value == usage)
                return entry;
        }
        return Struct();
    }());
}

QString MaterialPresenter::meshMapUrl(const MeshMapUsage& usage) const
{
    const QString alias = meshMapAliasUrl(usage);
    return QVX_READ_OR(channel(), alias, [&] {
        // A missing bitmap or entry, an empty stored URL and a failed read all give the alias, so
        // callers cannot tell these cases apart.
        if (usage == MeshMapUsage_Normal) {
            const Object bitmap = material_.getObject("normalMapBitmap");
            return bitmap.isValid() ? storedUrlOr(bitmap.getPrimitive("urlToBitmapRes"), alias) : alias;
        }
        const Struct entry = findAdditionalMap(additionalMapUsage(usage));
        return entry.isValid() ? storedUrlOr(entry.getPrimitive("urlToBitmapRes"), alias) : alias;
    }());
}

bool MaterialPresenter::hasMeshMap(const MeshMapUsage& usage) const
{
    // A map reset by setMeshMapUrl stores the alias itself and so counts as absent too.
    return meshMapUrl(usage) != meshMapAliasUrl(usage);
}

AbstractResource* MaterialPresenter::meshMapResource(const MeshMapUsage& usage) const
{
    const QString url = meshMapUrl(usage);
    if (url.isEmpty())
        return nullptr;
    const IResourceLookup* lookup = resourceLookup();
    if (!lookup)
        return nullptr;
    DataContext* context = material_.isValid() ? material_.context() : nullptr;
    // An unset map is looked up under its alias. A material without a context passes null as user
    // data.
    return lookup->findResourceByUrl(url, context ? context->userData() : nullptr, 1);
}

void MaterialPresenter::setMeshMapUrl(const QString& url, const MeshMapUsage& usage, DataModifier* modifier)
{
    // Stands in when the caller gives no modifier; declared at method level because the edits
    // below go through a reference to it.
    DataModifier immediate(nullptr);
    DataModifier& edit = modifier ? *modifier : immediate;
    const QString alias = meshMapAliasUrl(usage);
    // An empty URL resets the map: the alias is stored, and layers holding the former URL go back
    // to the alias.
    const QString stored = url.isEmpty() ? alias : url;
    const Primitive storedValue(stored.toStdString());
    QVX_RUN_LOGGED(channel(), {
        if (usage == MeshMapUsage_Normal) {
            Object bitmap = material_.getObject("normalMapBitmap");
            if (!bitmap.isValid()) {
                // Not in the document yet: written directly, inserted by one command.
                bitmap = material_.context()->createObject("DataBitmap");
                bitmap.setPrimitive("urlToBitmapRes", storedValue);
                edit.setObject(material_, QStringLiteral("normalMapBitmap"), bitmap, QString());
                // No map was set, so the layers following it hold the alias; that is the URL to
                // replace.
                replaceBitmapUrl(alias, stored, edit);
                return;
            }
            // An empty URL is the alias: the layers that follow the unset map hold the alias, not "".
            const QString current = storedUrlOr(bitmap.getPrimitive("urlToBitmapRes"), alias);
            if (current == stored)
                return;
            // The former URL was read into current beforehand, as this edit overwrites it and the
            // layers still have to be matched against it.
            edit.setPrimitive(bitmap, QStringLiteral("urlToBitmapRes"), storedValue, QString());
            replaceBitmapUrl(current, stored, edit);
            return;
        }
        const int value = additionalMapUsage(usage);
        const Struct entry = findAdditionalMap(value);
        if (!entry.isValid()) {
            // Both members are filled before the struct is added, so one edit inserts a finished
            // entry that findAdditionalMap can find by its usage.
            Struct made = material_.context()->createStruct("DataAdditionalMap");
            made.setPrimitive("usage", Primitive(PaintData::EnumBase(value)));
            made.setPrimitive("urlToBitmapRes", storedValue);
            edit.addStruct(material_, QStringLiteral("additionalMaps"), -1, made, QString());
            replaceBitmapUrl(alias, stored, edit);
            return;
        }
        const QString current = storedUrlOr(entry.getPrimitive("urlToBitmapRes"), alias);
        if (current == stored)
            return;
        edit.setStructPrimitive(entry, QStringLiteral("urlToBitmapRes"), storedValue, QString());
        replaceBitmapUrl(current, stored, edit);
    });
}

void MaterialPresenter::replaceBitmapUrl(const QString& oldUrl, const QString& newUrl, DataModifier& modifier) const
{
    // One visitor goes over every stored stack, used or not, unlike stacks().
    DataBitmapUpdateVisitor visitor(oldUrl, newUrl, &modifier);
    QVX_RUN_LOGGED(channel(), {
        for (auto [it, end] = material_.objects("stacks"); it != end; ++it)
            it->getObject("stack").accept(visitor);
    });
}

Object MaterialPresenter::findMaterial(const Object& object)
{
    // The search starts at the object itself, so a material is its own result.
    return findAncestor(object, [](const Object& o) { return o.is<PaintData::DataMaterial>(); });
}

} // namespace Qvx
