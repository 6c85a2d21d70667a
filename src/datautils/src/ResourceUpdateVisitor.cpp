/*
 * Keeps a stack of the objects and structs being visited, each with the URL members met on it, and
 * rewrites those members when their holder is left. Entering the root opens the modifier's macro
 * and leaving it ends or aborts it, so begin and end calls must stay paired. An image URL is
 * simply overwritten, while graphs and particle effects first have the new definition's parameters
 * merged with the existing ones. A shared error stops further descent and decides how the macro
 * closes.
 */
#include "datautils/src/ResourceUpdateVisitor.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/ProceduralChannelMapping.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "datautils/src/ResourceUrlListVisitor.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace Qvx {

namespace {

using Holder = std::variant<Object, Struct>;
// A tweak is the same parameter in two definitions when its identifier and its value type agree.
using TweakKey = std::pair<std::string, int>;

const QString kMacroText = QStringLiteral("Update Resources");
// Tested as a bit mask on a fill's tags: 5 qualifies, 3 does not.
constexpr uint32_t kGeneratorTag = 4;

std::string classOf(const Holder& holder)
{
    // An invalid holder yields an empty class name, which matches none of the classes
    // replaceMember handles.
    return std::visit([](const auto& h) { return h.isValid() ? h.typeName() : std::string(); }, holder);
}

std::string bytesOf(const Holder& holder, const std::string& member)
{
    return std::visit([&member](const auto& h) { return h.getPrimitive(member).stringValue(); }, holder);
}

uint32_t channelTypesOf(const Struct& output)
{
    return output.getPrimitive("channelTypes").uint32Value();
}

std::string identifierOf(const Struct& value)
{
    return value.getPrimitive("identifier").stringValue();
}

TweakKey tweakKey(const Object& tweak)
{
    const PaintData::DataTweakBase* base = tweak.as<PaintData::DataTweakBase>();
    return { base->identifier, int(base->valueType()) };
}

// A source is identified by its first input's identifier. One without inputs gets an empty key,
// which is why mergeProcedural checks the input count before it reads input 0.
std::string sourceInputsKey(const Object& source)
{
    source.as<PaintData::DataContentBase>(); // null elements raise the framework's own error
    if (source.typeName() != "DataProceduralInputsSource")
        throw DataException("Bad typed access : invalid type");
    return source.arraySize("inputs") == 0 ? std::string() : identifierOf(source.getStructAt("inputs", 0));
}

std::vector<Object> objectsOf(const Object& owner, const std::string& member)
{
    // The handles are gathered up front, so callers can remove and add elements of the array
    // afterwards without disturbing their own loops.
    std::vector<Object> out;
    const std::size_t size = owner.arraySize(member);
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(owner.getObjectAt(member, int32_t(i)));
    return out;
}

std::vector<Struct> structsOf(const Object& owner, const std::string& member)
{
    std::vector<Struct> out;
    const std::size_t size = owner.arraySize(member);
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(owner.getStructAt(member, int32_t(i)));
    return out;
}

} // namespace

struct ResourceUpdateVisitor::Impl_
{
    struct Entry
    {
        Holder holder;
        // Kept as pointers until the holder is popped, so the member descriptors must live at
        // least that long.
        std::vector<const DataMemberType*> pending;
    };

    std::optional<Error> error;
    std::set<QString> replacedUrls;
    QList<Object> stacksToInvalidate;
    QRegularExpression pattern;
    AbstractResource* resource = nullptr;
    DataModifier* modifier = nullptr;
    ResourceImage* image = nullptr;
    AbstractResource* tavrel = nullptr;
    AbstractResource* particles = nullptr;
    ResourceLockGuard particlesLock;
    // Innermost holder last; the first entry is the root, and an empty stack means that no macro
    // is open.
    std::vector<Entry> holders;
    // The material, stack and generator flag are single slots, cleared rather than restored on
    // leaving, which relies on such objects not being nested in their own kind.
    Object currentMaterial;
    Object currentStack;
    bool inGenerator = false;
    std::string target;

    // A later failure overwrites an earlier one: an invalid pattern together with a null resource
    // is reported as NullResource.
    void fail(int32_t code, const QString& message) { error = Error { code, message }; }
    void pushHolder(const Holder& holder);
    void popHolder();
    void replaceMember(const Holder& holder, const DataMemberType& member);
    void recordReplacement(const QString& oldUrl);
    void addStack(const Object& stack);
    bool replaceProcedural(const Object& old, const std::string& member);
    bool replaceParticles(const Object& holder, const std::string& member, const std::string& tweakMember);
    bool mergeProcedural(const Object& old, const Object& fresh, uint32_t* channels);
    template <typename Key>
    void mergeObjectArray(const Object& old, const Object& fresh, const std::string& member,
        const std::function<Key(const Object&)>& key);
};

ResourceUpdateVisitor::ResourceUpdateVisitor(const QString& pattern, AbstractResource* resource, DataModifier* modifier)
    : FilteredVisitor({}, 0)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.modifier = modifier;
    d.resource = resource;
    d.pattern = QRegularExpression(pattern);
    if (!d.pattern.isValid())
        d.fail(InvalidPattern, QStringLiteral("%1 isn't a valid regular expression").arg(pattern));
    // Returns here because everything below reads from the resource.
    if (!resource) {
        d.fail(NullResource, QStringLiteral("new resource can't be null"));
        return;
    }
    const ResourceReplacementHooks& hooks = resourceReplacementHooks();
    d.image = qobject_cast<ResourceImage*>(resource);
    // The kinds are tried in turn and the first that fits wins, so at most one of image, tavrel
    // and particles is set. replaceMember relies on this when it tests just the pointer that its
    // holder's class needs.
    if (!d.image && isProceduralGraph(resource))
        d.tavrel = resource;
    if (!d.image && !d.tavrel && hooks.isParticleEffect && hooks.isParticleEffect(resource)) {
        d.particles = resource;
        // Held in a member rather than around each call, because the receiver and attribute hooks
        // are called later, during the walk, and need the effect to be read-locked.
        d.particlesLock = ResourceLockGuard(ResourceLockGuard::Read, resource);
    }
    if (!d.image && !d.tavrel && !d.particles)
        d.fail(UnsupportedResourceType,
            QStringLiteral("Resource type not supported. Only images, particles and tavrels are supported."));
    d.target = resource->resourceUrl().toStdString();
}

ResourceUpdateVisitor::~ResourceUpdateVisitor() = default;

std::optional<ResourceUpdateVisitor::Error> ResourceUpdateVisitor::error() const
{
    return impl_->error;
}

const std::set<QString>& ResourceUpdateVisitor::replacedUrls() const
{
    return impl_->replacedUrls;
}

QList<Object> ResourceUpdateVisitor::stacksToInvalidate() const
{
    return impl_->stacksToInvalidate;
}

bool ResourceUpdateVisitor::filteredBeginMember(const DataMemberType& member)
{
    if (impl_->error)
        return false;
    // The member belongs to the innermost holder. It is only noted here, and its value is not
    // compared with the pattern until that holder is popped.
    if (member.hasFlag(PaintData::FieldFlag_ResourceUrl) && !impl_->holders.empty())
        impl_->holders.back().pending.push_back(&member);
    return true;
}

// The holder is pushed whatever the result, so the matching end call is needed even when this
// returns false; otherwise the stack would never empty and the macro would stay open.
bool ResourceUpdateVisitor::filteredBeginObject(const Object& object)
{
    Impl_& d = *impl_;
    d.pushHolder(object);
    const std::string type = object.isValid() ? object.typeName() : std::string();
    if (type == "DataMaterial")
        d.currentMaterial = object;
    else if (type == "DataMaterialStack")
        d.currentStack = object;
    else if (type == "DataActionFill" && (object.getPrimitive("tags").uint32Value() & kGeneratorTag))
        d.inGenerator = true;
    // Refusing a DataStroke keeps the walk out of its members, so no URL inside it is ever noted.
    return !d.error && type != "DataStroke";
}

void ResourceUpdateVisitor::filteredEndObject(const Object& object)
{
    // The children have been popped by now, so their replacements still saw the material, stack
    // and generator flag that are cleared here.
    Impl_& d = *impl_;
    const std::string type = object.isValid() ? object.typeName() : std::string();
    if (type == "DataMaterial")
        d.currentMaterial = Object();
    else if (type == "DataMaterialStack")
        d.currentStack = Object();
    else if (type == "DataActionFill" && (object.getPrimitive("tags").uint32Value() & kGeneratorTag))
        d.inGenerator = false;
    d.popHolder();
}

bool ResourceUpdateVisitor::filteredBeginStruct(const Struct& value)
{
    impl_->pushHolder(value);
    return !impl_->error;
}

void ResourceUpdateVisitor::filteredEndStruct(const Struct&)
{
    impl_->popHolder();
}

void ResourceUpdateVisitor::Impl_::pushHolder(const Holder& holder)
{
    // The macro is opened even when the constructor has already failed or the root is of the wrong
    // class, so that popHolder has one to abort in every case.
    if (holders.empty()) {
        modifier->startMacro(kMacroText);
        const Object* root = std::get_if<Object>(&holder);
        if (!root || !root->isValid() || root->typeName() != "DataDocument")
            fail(InvalidRoot, QStringLiteral("The visited object must be a DataDocument"));
    }
    holders.push_back({ holder, {} });
}

void ResourceUpdateVisitor::Impl_::popHolder()
{
    // Replaced only now, so the walk never meets a member it changed itself.
    const Entry& top = holders.back();
    for (const DataMemberType* member : top.pending)
        replaceMember(top.holder, *member);
    holders.pop_back();
    if (!holders.empty())
        return;
    // Both result lists are emptied along with the abort, since the replacements they describe
    // have been rolled back.
    if (error) {
        modifier->abortMacro();
        stacksToInvalidate.clear();
        replacedUrls.clear();
    } else {
        modifier->endMacro();
    }
}

// A matching URL held by one of the classes below must be replaceable by the new resource, or the
// whole update fails; it is not skipped. Matching URLs in holders of other classes are left alone
// without an error.
void ResourceUpdateVisitor::Impl_::replaceMember(const Holder& holder, const DataMemberType& member)
{
    const QString current = detail::resourceUrlText(bytesOf(holder, member.name));
    const QString newUrl = QString::fromStdString(target);
    // The match is not anchored: the pattern "wood" also accepts "old_wood_2". A URL that already
    // equals the new one is passed over, so it is neither rebuilt nor recorded.
    if (current.isEmpty() || current == newUrl || !pattern.match(current).hasMatch())
        return;
    const std::string type = classOf(holder);
    const Object* object = std::get_if<Object>(&holder);
    const Struct* structure = std::get_if<Struct>(&holder);
    const Primitive value(target);
    if (type == "DataBitmap" || type == "DataAdditionalMap") {
        if (!image)
            return fail(IncompatibleResource,
                QStringLiteral("%1 was an image and thus can't be replaced by %2").arg(current, newUrl));
        if (object)
            modifier->setPrimitive(*object, QString::fromStdString(member.name), value);
        else
            modifier->setStructPrimitive(*structure, QString::fromStdString(member.name), value);
        recordReplacement(current);
    } else if (type == "DataProcedural") {
        if (!tavrel)
            return fail(IncompatibleResource,
                QStringLiteral("%1 was a tavrel and thus can't be replaced by %2").arg(current, newUrl));
        const ResourceReplacementHooks& hooks = resourceReplacementHooks();
        std::optional<TavrelAir::GraphDesc> graph
            = hooks.graphDescription ? hooks.graphDescription(tavrel) : std::nullopt;
        // Without a description the graph counts as unusable for an effect, and no mapping is
        // built. The mapping is made against the current stack, so the same graph may suit one
        // stack and not another.
        const bool usableAsEffect = graph && ProceduralChannelMapping(tavrel, *graph, currentStack).isValid();
        // Whether the instance serves as an effect or as a source is decided by the class of the
        // object that owns it, not by anything in the instance itself.
        const Object owner = object ? object->parent() : structure->owner();
        const bool isEffect = owner.isValid() && owner.typeName() == "DataActionFilterProcedural";
        if (isEffect && !usableAsEffect)
            return fail(IncompatibleResource,
                QStringLiteral("%1 was a tavrel effect and thus can't be replaced by %2").arg(current, newUrl));
        if (!isEffect && usableAsEffect)
            return fail(IncompatibleResource,
                QStringLiteral("%1 wasn't a tavrel effect and thus can't be replaced by %2").arg(current, newUrl));
        if (!object)
            return fail(StructNotSupported, QStringLiteral("tavrel url update in struct not supported"));
        if (replaceProcedural(*object, member.name))
            recordReplacement(current);
    } else if (type == "DataEmitterPhysics") {
        if (!particles)
            return fail(IncompatibleResource,
                QStringLiteral("%1 was an particle file and thus can't be replaced by %2").arg(current, newUrl));
        const ResourceReplacementHooks& hooks = resourceReplacementHooks();
        // With the hook unset the effect counts as an emitter, so it is accepted for urlEmitter
        // and refused for urlReceiver.
        const bool receiver = hooks.isReceiver && hooks.isReceiver(particles);
        if (member.name == "urlEmitter" && receiver)
            return fail(IncompatibleResource,
                QStringLiteral("%1 which is an emitter can't be replaced by %2 which is a receiver")
                    .arg(current, newUrl));
        if (member.name == "urlReceiver" && !receiver)
            return fail(IncompatibleResource,
                QStringLiteral("%1 which is a receiver can't be replaced by %2 which is an emitter")
                    .arg(current, newUrl));
        if (!object)
            return fail(StructNotSupported, QStringLiteral("particles url update in struct not supported"));
        replaceParticles(*object, member.name, member.name == "urlReceiver" ? "tweaksReceiver" : "tweaksEmitter");
        recordReplacement(current);
    }
}

void ResourceUpdateVisitor::Impl_::addStack(const Object& stack)
{
    if (!stacksToInvalidate.contains(stack))
        stacksToInvalidate.append(stack);
}

// Inside a stack only that stack is listed. Outside both a stack and a material the URL is still
// recorded, but no stack is.
void ResourceUpdateVisitor::Impl_::recordReplacement(const QString& oldUrl)
{
    replacedUrls.insert(oldUrl);
    if (currentStack.isValid()) {
        addStack(currentStack);
        return;
    }
    // Held by the texture set itself (its normal map, an additional map): every stack reads it.
    if (currentMaterial.isValid()) {
        for (const Object& stack : objectsOf(currentMaterial, "stacks"))
            addStack(stack);
    }
}

// Rebuilds the instance by merging a freshly created one into it, then writes the URL last. A
// false result means that mergeProcedural has recorded an error; edits made up to then are undone
// when the macro is aborted.
bool ResourceUpdateVisitor::Impl_::replaceProcedural(const Object& old, const std::string& member)
{
    const ResourceReplacementHooks& hooks = resourceReplacementHooks();
    DataContext* context = old.context();
    const Object parent = old.parent();
    if (parent.isValid() && parent.typeName() == "DataActionFilterProcedural") {
        const Object effect
            = hooks.createProceduralEffect ? hooks.createProceduralEffect(context, tavrel, currentStack) : Object();
        const Object fresh = effect.getObject("procedural");
        if (!mergeProcedural(old, fresh, nullptr))
            return false;
        // An effect's inputs are replaced wholesale, unlike its tweaks: the old ones are removed
        // from the end, then clones of the new effect's inputs are appended in order.
        const std::size_t count = parent.arraySize("inputs");
        for (std::size_t i = 0; i < count; ++i)
            modifier->removeStruct(parent, QStringLiteral("inputs"), -1);
        for (const Struct& input : structsOf(effect, "inputs"))
            modifier->addStruct(parent, QStringLiteral("inputs"), -1, input.clone());
    } else {
        const Object source = hooks.createProceduralSource
            ? hooks.createProceduralSource(context, tavrel, currentStack, inGenerator ? 1 : 0)
            : Object();
        const Object fresh = source.getObject("procedural");
        // Must come before the merge, which clones elements out of the fresh instance and would
        // miss changes made to it later.
        updateLayerMeshMaps(fresh, currentMaterial, nullptr);
        uint32_t channels = 0;
        if (!mergeProcedural(old, fresh, &channels))
            return false;
        // A generator fill carries the union of the channels its outputs drive, so it is rewritten
        // whenever the outputs may have changed.
        if (inGenerator)
            modifier->setPrimitive(parent, QStringLiteral("channelTypes"), Primitive(channels));
    }
    modifier->setPrimitive(old, QString::fromStdString(member), Primitive(target));
    return true;
}

// Rebuilds the array in the new definition's order, reusing the old element wherever the keys
// agree. With old tweaks A and B and new tweaks B and C, the result is the old B followed by a
// clone of the new C, and A is dropped. A tweak that keeps its identifier but changes value type
// has another key and so starts from the new default.
template <typename Key>
void ResourceUpdateVisitor::Impl_::mergeObjectArray(
    const Object& old, const Object& fresh, const std::string& member, const std::function<Key(const Object&)>& key)
{
    std::map<Key, Object> oldMap, freshMap;
    for (const Object& element : objectsOf(old, member))
        oldMap[key(element)] = element;
    const std::vector<Object> freshElements = objectsOf(fresh, member);
    for (const Object& element : freshElements)
        freshMap[key(element)] = element.clone(fresh.context());
    for (auto& [k, element] : freshMap) {
        const auto kept = oldMap.find(k);
        if (kept != oldMap.end())
            element = kept->second; // the user's element survives, with its values and uid
    }
    const QString name = QString::fromStdString(member);
    const std::size_t count = old.arraySize(member);
    // Index -1 removes the last element, so the count read beforehand empties the array without
    // any index shifting. The old elements to be reused are still held by the map.
    for (std::size_t i = 0; i < count; ++i)
        modifier->removeObject(old, name, -1);
    for (const Object& element : freshElements)
        modifier->addObject(old, name, -1, freshMap[key(element)]);
}

// Merges tweaks, then input sources, then outputs. Only the outputs can make it fail, and by then
// the first two have already been edited, so the caller must let the macro be aborted. When
// channels is given, it receives the union of the channels of the outputs that remain.
bool ResourceUpdateVisitor::Impl_::mergeProcedural(const Object& old, const Object& fresh, uint32_t* channels)
{
    mergeObjectArray<TweakKey>(old, fresh, "tweaks", tweakKey);

    std::map<std::string, Object> freshSources;
    for (const Object& source : objectsOf(fresh, "sourcesInputs"))
        freshSources[sourceInputsKey(source)] = source;
    // A matching old source survives the merge below as it is, so the alpha identifier of its
    // first input must be brought up to date here. Sources without a counterpart are skipped,
    // because that merge drops them.
    for (const Object& source : objectsOf(old, "sourcesInputs")) {
        const auto match = freshSources.find(sourceInputsKey(source));
        if (match == freshSources.end() || source.arraySize("inputs") == 0)
            continue;
        const Struct oldFirst = source.getStructAt("inputs", 0);
        const Struct freshFirst = match->second.getStructAt("inputs", 0);
        modifier->setStructPrimitive(
            oldFirst, QStringLiteral("identifierAlpha"), freshFirst.getPrimitive("identifierAlpha"));
        modifier->setStructPrimitive(oldFirst, QStringLiteral("identifier"), freshFirst.getPrimitive("identifier"));
    }
    mergeObjectArray<std::string>(old, fresh, "sourcesInputs", sourceInputsKey);

    std::map<std::string, Struct> oldOut, freshOut;
    const std::vector<Struct> oldOutputs = structsOf(old, "outputs");
    const std::vector<Struct> freshOutputs = structsOf(fresh, "outputs");
    for (const Struct& output : oldOutputs)
        oldOut[identifierOf(output)] = output;
    for (const Struct& output : freshOutputs)
        freshOut[identifierOf(output)] = output.clone(fresh.context());
    // With old output "a" and new output "b", the old struct is filed under "b", so the check for
    // missing outputs passes and the loop over kept outputs gives it the new identifier.
    if (oldOut.size() == 1 && freshOut.size() == 1 && oldOut.begin()->first != freshOut.begin()->first) {
        // A single output survives a rename.
        Struct single = oldOut.begin()->second;
        oldOut.clear();
        oldOut[freshOut.begin()->first] = single;
    }
    QStringList missing;
    // Each old output must exist in the new graph: old "a" and "b" against new "a" alone fails and
    // names "b". Additional new outputs are no obstacle.
    for (const auto& [id, output] : oldOut) {
        if (!freshOut.count(id))
            missing << QString::fromStdString(id);
    }
    if (!missing.isEmpty()) {
        fail(MissingOutputs,
            QStringLiteral("%1 outputs are missing in %2")
                .arg(missing.join(QLatin1Char(',')), QString::fromStdString(target)));
        return false;
    }
    std::map<std::string, Struct> merged;
    uint32_t used = 0;
    // Kept outputs retain their channels and take only the new identifiers. Erasing each one from
    // freshOut leaves just the added outputs for the next loop, and the used mask must be complete
    // before that loop starts.
    for (const auto& [id, output] : oldOut) {
        const Struct& renewed = freshOut[id];
        modifier->setStructPrimitive(
            output, QStringLiteral("identifierAlpha"), renewed.getPrimitive("identifierAlpha"));
        modifier->setStructPrimitive(output, QStringLiteral("identifier"), renewed.getPrimitive("identifier"));
        freshOut.erase(id);
        merged[id] = output;
        used |= channelTypesOf(output);
    }
    // If kept outputs drive mask 3 and a new output asks for 6, it gets 4. These are detached
    // clones, so they are changed directly and not through the modifier.
    for (auto& [id, output] : freshOut) {
        // New outputs never take a channel a kept output already drives.
        output.setPrimitive("channelTypes", Primitive(uint32_t(channelTypesOf(output) & ~used)));
        merged[id] = output;
    }
    // The key is taken from oldOut, which was refiled after a rename, so it also finds the entry
    // in merged when the output's identifier has changed.
    if (oldOutputs.size() == 1 && channelTypesOf(oldOutputs.front()) == 0) {
        // An output assigned to no channel stays alone.
        const std::string kept = oldOut.begin()->first;
        const Struct single = merged[kept];
        merged.clear();
        merged[kept] = single;
    }
    if (channels) {
        *channels = 0;
        for (const auto& [id, output] : merged)
            *channels |= channelTypesOf(output);
    }
    // Kept outputs are removed too and added again below, which puts the array in the new graph's
    // order.
    for (std::size_t i = 0; i < oldOutputs.size(); ++i)
        modifier->removeStruct(old, QStringLiteral("outputs"), -1);
    for (const Struct& output : freshOutputs) {
        const auto entry = merged.find(identifierOf(output));
        // Outputs dropped from merged by the single-output rule are not found here and stay out.
        if (entry != merged.end())
            modifier->addStruct(old, QStringLiteral("outputs"), -1, entry->second);
    }
    return true;
}

// The caller has already checked that the effect's role fits the member; tweakMember must name the
// tweak array of that same role.
bool ResourceUpdateVisitor::Impl_::replaceParticles(
    const Object& holder, const std::string& member, const std::string& tweakMember)
{
    const ResourceReplacementHooks& hooks = resourceReplacementHooks();
    DataContext* context = holder.context();
    // A stand-alone holder for the new tweaks, so that particles can go through the same merge as
    // graphs. Only clones of its tweaks can reach the document.
    Object scratch = context->createObject("DataEmitterPhysics");
    if (hooks.particleAttributes) {
        for (const ParticleAttribute& attribute : hooks.particleAttributes(particles)) {
            // Attributes of a type without a tweak class, or whose default does not fit their
            // type, give a null object and are left out. An old tweak of that name is then dropped
            // by the merge.
            const Object tweak = createParticleTweak(context, attribute);
            if (tweak.isValid())
                scratch.appendObject(tweakMember, tweak);
        }
    }
    // With no attribute hook the scratch object has no tweaks, so the merge empties the holder's
    // array.
    mergeObjectArray<TweakKey>(holder, scratch, tweakMember, tweakKey);
    modifier->setPrimitive(holder, QString::fromStdString(member), Primitive(target));
    return true;
}

} // namespace Qvx
