/*
 * Gives the layer-stack states their stored version and upgrades older trees one version at a
 * time, while they are still plain dynamic values. A version 0 tree passes through both steps, a
 * version 1 tree through the second alone.
 */
#include "painteditor/src/LayersStackStateSerializer.h"

#include "data/src/DynamicValue.h"

namespace Qvx {

namespace {
// One more than the sourceVersion() of the last step; a new format needs both a new step and a
// higher number here.
constexpr uint32_t kLayersStackStateVersion = 2;

// Skips whatever does not have the expected shape, so a damaged tree passes through unchanged
// instead of failing here.
template <typename Action> void forEachState(DynamicValue& root, Action action)
{
    DynamicValue* states = root.isDictionary() ? root.findMember("states") : nullptr;
    if (!states || !states->isArray())
        return;
    for (DynamicValue& state : *states->array())
        if (state.isDictionary())
            action(state);
}
} // namespace

LayersStackStateSerializer& LayersStackStateSerializer::instance()
{
    static LayersStackStateSerializer serializer;
    return serializer;
}

uint32_t LayersStackStateSerializer::version() const
{
    return kLayersStackStateVersion;
}

void _LayersStackStateSerializer_0::update(DynamicValue& root, DataSerializerUserData*)
{
    forEachState(root, [](DynamicValue& state) { state.member("editionTargetUid") = DynamicValue::fromUInt64(0); });
}

void _LayersStackStateSerializer_1::update(DynamicValue& root, DataSerializerUserData*)
{
    forEachState(root, [](DynamicValue& state) {
        // The value is copied out first because `material` points into the dictionary that
        // member("stackUid") is about to extend. A state without "materialUid" stays as it is.
        if (const DynamicValue* material = state.findMember("materialUid")) {
            DynamicValue stack = *material;
            state.member("stackUid") = std::move(stack);
            state.removeMember("materialUid");
        }
    });
}

// Here, beside the serializer, so that the linker keeps them whenever the serializer is used.
static const DataUpdaterRegistration<_LayersStackStateSerializer_0> layersStackStateStep0(
    LayersStackStateSerializer::instance());
static const DataUpdaterRegistration<_LayersStackStateSerializer_1> layersStackStateStep1(
    LayersStackStateSerializer::instance());

} // namespace Qvx
