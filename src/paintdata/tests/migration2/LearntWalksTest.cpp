// The chain lifted in one go, where the walks of later steps pass over what earlier walks learnt holds none
// of their classes, gives what lifting step by step from fresh copies (nothing learnt) gives.

#include "StoredTrees.h"
#include "paintdata/src/PaintDataSerializer.h"

using namespace StoredTrees;

namespace {

// A deep copy built value by value: nothing of what walks learnt about the original comes with it.
DynamicValue freshCopy(const DynamicValue& value)
{
    if (const Qvx::Primitive* primitive = value.primitive())
        return DynamicValue(*primitive);
    if (const DynamicValue::Array* elements = value.array()) {
        DynamicValue copy = DynamicValue::emptyArray();
        for (const DynamicValue& element : *elements)
            copy.array()->push_back(freshCopy(element));
        return copy;
    }
    if (!value.isDictionary())
        return DynamicValue();
    DynamicValue copy = DynamicValue::emptyDictionary();
    copy.setTypeNameId(value.typeNameId());
    for (const auto& [id, member] : value.dictionary().members)
        copy.member(id) = freshCopy(member);
    return copy;
}

// A version-0 document with most kinds of stored objects: colour and group layers, paint, fill, levels and
// procedural filter actions, procedural, bitmap and uniform sources, stroke and physics emitters, selections.
DynamicValue richDocument()
{
    const DynamicValue procedural = dict("DataProcedural",
        { { "uid", u64(60) }, { "urlToTvsRes", bytes("resource://shelf/noise.tvs") },
            { "tweaks", list({ dict("DataTweakFloat", { { "identifier", bytes("scale") }, { "value", f(2) } }) }) } });
    const DynamicValue physics = dict("DataEmitterPhysics",
        { { "uid", u64(61) }, { "urlEmitter", bytes("resource://shelf/rain.pkfx") },
            { "tweaks", list({ dict("DataTweakFloat", { { "uid", u64(62) }, { "identifier", bytes("rate") } }) }) } });
    const DynamicValue paint = dict("DataActionPaint",
        { { "uid", u64(30) },
            { "brush",
                dict("DataBrush", { { "uid", u64(31) }, { "opacity", f(0.25f) }, { "stampsEmitter", physics } }) },
            { "strokes", list({ dict("DataStroke", { { "uid", u64(32) } }) }) },
            { "sourceColor",
                list({ dict("DataSourceProcedural", { { "uid", u64(33) }, { "procedural", procedural } }),
                    dict("DataSourceUniform", { { "uid", u64(34) }, { "color", f3(0, 1, 0) } }) }) } });
    const float scale[9] = { 2, 0, 0, 0, 4, 0, 0, 0, 1 };
    const DynamicValue fill = dict("DataActionFill",
        { { "uid", u64(35) }, { "matrix", DynamicValue::fromMatrix3(scale) },
            { "sources",
                list({ dict("DataSourceBitmap",
                    { { "uid", u64(36) },
                        { "bitmap",
                            dict("DataBitmap",
                                { { "uid", u64(37) }, { "urlToBitmapRes", bytes("resource://a.png") } }) } }) }) } });
    const DynamicValue filters = dict("DataStackActions",
        { { "uid", u64(38) },
            { "items",
                list({ dict("DataActionFilterLevels", { { "uid", u64(39) }, { "gamma", f3(1, 1, 1) } }),
                    dict("DataActionFilterProcedural", { { "uid", u64(40) }, { "procedural", procedural } }) }) } });
    const DynamicValue colour = dict("DataLayerColor",
        { { "uid", u64(20) }, { "label", bytes("Paint") },
            { "actions", dict("DataStackActions", { { "uid", u64(21) }, { "items", list({ paint, fill }) } }) },
            { "maskActions", filters } });
    const DynamicValue folder = dict("DataLayerGroup",
        { { "uid", u64(22) },
            { "subStack", dict("DataStackLayers", { { "uid", u64(23) }, { "items", list({ colour }) } }) } });
    return dict("DataDocument",
        { { "uid", u64(1) }, { "resolutionLog2", DynamicValue::fromInt2(10, 10) },
            { "channels",
                list({ dict("DataChannel", { { "uid", u64(2) }, { "type", e(0x1) } }),
                    dict(
                        "DataChannel", { { "uid", u64(3) }, { "type", e(0x8000) }, { "userName", bytes("Wet") } }) }) },
            { "selections", list({ dict("DataSelectionNode", { { "uid", u64(5) } }) }) },
            { "stack", dict("DataStackLayers", { { "uid", u64(10) }, { "items", list({ colour, folder }) } }) } });
}

} // namespace

TEST(LearntWalks, ChainInOneGoEqualsStepByStepFromFreshCopies)
{
    const Qvx::PaintDataSerializer& serializer = Qvx::PaintDataSerializer::instance();
    DynamicValue inOneGo = richDocument();
    serializer.updateData(inOneGo, 0, nullptr);

    DynamicValue stepwise = richDocument();
    for (std::uint32_t v = 0; v < serializer.version(); ++v) {
        stepwise = freshCopy(stepwise);
        runStep(v, stepwise);
    }
    EXPECT_TRUE(sameTree(inOneGo, stepwise));
    // Not a vacuous comparison: the chain did reach the deep objects.
    EXPECT_NE(dump(inOneGo).find("monoChannelOutputIndex"), std::string::npos);
    EXPECT_NE(dump(inOneGo).find("backfaceCulling"), std::string::npos);
}
