/*
 * Checks the visitor that swaps resource references throughout a document, and the one that lists
 * the URLs a document uses. A test puts references into a small document, then runs the
 * replacement with an old URL and a new resource. The visitor learns about graphs and particle
 * effects through global hooks, which here answer from FakeResource objects. The tests then read
 * the document, the replaced URLs, the stacks to invalidate, the error and the undo stack. Setup
 * edits bypass the undo stack, so its count reflects the replacement alone.
 */
#include "datautils/src/ResourceUpdateVisitor.h"

#include "DocumentFixture.h"
#include "NamedResources.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "datautils/src/ResourceUrlListVisitor.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"
#include "tavrelair/src/InputDescImage.h"

#include <QRegularExpression>
#include <QUndoStack>

namespace DataUtilsTest {
namespace {

using Qvx::AbstractResource;
using Qvx::ResourceUpdateVisitor;
using Qvx::ResourceUrlListVisitor;

// A graph or particle effect as the replacement sees it through its hooks.
class FakeResource : public NamedResource
{
public:
    // The kind drives the answers of the hooks: the first two values make a procedural graph, the
    // last two a particle effect.
    enum Kind
    {
        SourceGraph,
        EffectGraph,
        Emitter,
        Receiver,
    };
    struct Output
    {
        std::string identifier;
        // A bit mask of the channels that the output drives; 0 means none.
        uint32_t channelTypes;
    };
    FakeResource(const QString& name, Qvx::ResourceContext* context, Kind kind)
        : NamedResource(name, context, name)
        , kind(kind)
    {
    }

    Kind kind;
    // The second string is the class name the tweak object is created with, so changing it between
    // two definitions simulates a parameter whose type changed.
    std::vector<std::pair<std::string, std::string>> tweaks; // identifier, class
    std::vector<std::string> sourceInputs;
    std::vector<Output> outputs;
    std::vector<Qvx::ParticleAttribute> attributes;
};

// Gives null for other resources, such as the image. Hooks that use the result unchecked rely on
// being asked only about resources that a predicate hook has accepted.
FakeResource* fake(AbstractResource* resource)
{
    return dynamic_cast<FakeResource*>(resource);
}

// Builds the instance a graph would have right after being inserted. The fixture uses it for the
// old state in the document and the hooks use it for the new one, so both sides have the same
// shape. No URL is set, and tweaks keep their default value.
Object freshProcedural(DataContext* context, const FakeResource& graph)
{
    Object procedural = context->createObject("DataProcedural");
    for (const auto& [identifier, type] : graph.tweaks) {
        Object tweak = context->createObject(type);
        tweak.setPrimitive("identifier", Primitive(identifier));
        procedural.appendObject("tweaks", tweak);
    }
    // Every input gets a source object of its own with one entry, and the alpha name is derived
    // from it: "mask" gives "mask_a". That lets a test check that an entry was carried over whole.
    for (const std::string& input : graph.sourceInputs) {
        Object source = context->createObject("DataProceduralInputsSource");
        Struct first = context->createStruct("DataProceduralInput");
        first.setPrimitive("identifier", Primitive(input));
        first.setPrimitive("identifierAlpha", Primitive(input + "_a"));
        source.appendStruct("inputs", first);
        procedural.appendObject("sourcesInputs", source);
    }
    for (const FakeResource::Output& output : graph.outputs) {
        Struct s = context->createStruct("DataProceduralOutput");
        s.setPrimitive("identifier", Primitive(output.identifier));
        s.setPrimitive("identifierAlpha", Primitive(output.identifier + "_alpha"));
        s.setPrimitive("channelTypes", Primitive(output.channelTypes));
        procedural.appendStruct("outputs", s);
    }
    return procedural;
}

// Installs the global hooks. The lambdas capture nothing from this function, so they stay usable
// after it returns.
void installHooks()
{
    Qvx::ResourceReplacementHooks hooks;
    hooks.isProceduralGraph = [](const AbstractResource* r) {
        auto* f = dynamic_cast<const FakeResource*>(r);
        return f && (f->kind == FakeResource::SourceGraph || f->kind == FakeResource::EffectGraph);
    };
    // This description separates the two kinds of graph. An effect graph has an image "input" and
    // an "output", the generic pair; a source graph has no input and a "basecolor" output, so it
    // can't serve as an effect.
    hooks.graphDescription = [](AbstractResource* r) {
        TavrelAir::GraphDesc graph;
        auto addImageInput = [&graph](const char* id) {
            auto* input = TavrelAir::frameworkNew<TavrelAir::InputDescImage>();
            input->identifier = id;
            graph.inputs.emplace_back(input);
        };
        TavrelAir::OutputDesc out;
        if (fake(r)->kind == FakeResource::EffectGraph) {
            addImageInput("input");
            out.identifier = "output";
        } else {
            out.identifier = "basecolor";
        }
        graph.outputs.push_back(out);
        return std::optional<TavrelAir::GraphDesc>(graph);
    };
    hooks.createProceduralSource = [](DataContext* context, AbstractResource* r, const Object&, int) {
        Object source = context->createObject("DataSourceProcedural");
        source.setObject("procedural", freshProcedural(context, *fake(r)));
        return source;
    };
    // Unlike a source, the effect carries an input list of its own beside the procedural. Its
    // single entry "input" is what a replaced effect must end up with.
    hooks.createProceduralEffect = [](DataContext* context, AbstractResource* r, const Object&) {
        Object effect = context->createObject("DataActionFilterProcedural");
        effect.setObject("procedural", freshProcedural(context, *fake(r)));
        Struct input = context->createStruct("DataProceduralInput");
        input.setPrimitive("identifier", Primitive(std::string("input")));
        effect.appendStruct("inputs", input);
        return effect;
    };
    hooks.isParticleEffect = [](const AbstractResource* r) {
        auto* f = dynamic_cast<const FakeResource*>(r);
        return f && (f->kind == FakeResource::Emitter || f->kind == FakeResource::Receiver);
    };
    // No check for null is needed as long as this is asked after isParticleEffect has said yes.
    hooks.isReceiver = [](AbstractResource* r) { return fake(r)->kind == FakeResource::Receiver; };
    hooks.particleAttributes = [](AbstractResource* r) { return fake(r)->attributes; };
    Qvx::setResourceReplacementHooks(hooks);
}

// Owns one document, a shelf and an undo stack, offers helpers that plant a reference of a given
// sort, and runs the visitor over the result.
struct UpdateFixture : ::testing::Test
{
    UpdateFixture()
        : registry(std::make_unique<Qvx::ResourcesManager_>())
    {
        // The hooks are set before a test body can run the visitor, which depends on them for
        // everything except images.
        installHooks();
        shelf = registry->createContext(QStringLiteral("shelf"), nullptr);
        image = std::make_unique<Qvx::ResourceImage>(QStringLiteral("new.png"), QUrl(), shelf, "9");
        reset();
    }
    ~UpdateFixture() override { Qvx::setResourceReplacementHooks({}); }

    // Starts over with an empty document. The undo stack is cleared first because its commands
    // belong to the document about to go; object handles taken earlier belong to that one too.
    void reset()
    {
        undo.clear();
        doc = std::make_unique<PaintDocument>();
    }
    // Adds a bitmap source to the fill of the given layer. It returns the bitmap, not the source,
    // since the bitmap holds the URL that tests read back.
    Object bitmapIn(int layer, const std::string& url)
    {
        Object source = doc->append(doc->fill(layer), "sources", "DataSourceBitmap");
        Object bitmap = doc->context.createObject("DataBitmap");
        bitmap.setPrimitive("urlToBitmapRes", Primitive(url));
        source.setObject("bitmap", bitmap);
        return bitmap;
    }
    // The definition describes the instance before the replacement. Tests reach the source that
    // holds the channel mask through the parent of the returned object.
    Object proceduralSource(int layer, const std::string& url, const FakeResource& definition)
    {
        Object source = doc->append(doc->fill(layer), "sources", "DataSourceProcedural");
        Object procedural = freshProcedural(&doc->context, definition);
        procedural.setPrimitive("urlToTvsRes", Primitive(url));
        source.setObject("procedural", procedural);
        return procedural;
    }
    // Same as proceduralSource, except that the instance hangs on a filter action of the layer.
    // That position is what makes it an effect reference.
    Object proceduralEffect(int layer, const std::string& url, const FakeResource& definition)
    {
        Object effect = doc->append(doc->layer(layer).getObject("actions"), "items", "DataActionFilterProcedural");
        Object procedural = freshProcedural(&doc->context, definition);
        procedural.setPrimitive("urlToTvsRes", Primitive(url));
        effect.setObject("procedural", procedural);
        return procedural;
    }
    // One object holds both particle URLs. Tests pass an empty text for the side they don't use,
    // so that only the other one can match.
    Object particleBrush(int layer, const std::string& emitter, const std::string& receiver)
    {
        Object paint = doc->append(doc->layer(layer).getObject("actions"), "items", "DataActionPaint");
        Object brush = doc->context.createObject("DataBrush");
        paint.setObject("brush", brush);
        Object physics = doc->context.createObject("DataEmitterPhysics");
        physics.setPrimitive("urlEmitter", Primitive(emitter));
        physics.setPrimitive("urlReceiver", Primitive(receiver));
        brush.setObject("stampsEmitter", physics);
        return physics;
    }
    // Walks the document replacing `old` by `resource`, as the script interface does.
    std::optional<ResourceUpdateVisitor::Error> replace(const std::string& old, AbstractResource* resource,
        std::set<QString>* replaced = nullptr, QList<Object>* stacks = nullptr, const Object* root = nullptr)
    {
        // The modifier writes to the fixture's undo stack and ends with this call, so the results
        // are copied out before returning.
        Qvx::DataModifier modifier(&undo);
        // The visitor takes a regular expression, and URLs contain characters with a meaning
        // there. Unescaped, the "?" in "old.png?version=0" would make the "g" optional and the
        // text wouldn't match itself.
        ResourceUpdateVisitor visitor(QRegularExpression::escape(QString::fromStdString(old)), resource, &modifier);
        (root ? *root : doc->document).accept(visitor);
        if (replaced)
            *replaced = visitor.replacedUrls();
        if (stacks)
            *stacks = visitor.stacksToInvalidate();
        return visitor.error();
    }
    // Takes the expected text from the resource itself, so the tests don't repeat how such a URL
    // is composed.
    static std::string urlOf(AbstractResource* resource) { return resource->resourceUrl().toStdString(); }

    // Members are destroyed from the bottom up: undo commands before the document they act on, and
    // the image before the registry that created its shelf.
    std::unique_ptr<Qvx::ResourcesManager_> registry;
    Qvx::ResourceContext* shelf = nullptr;
    std::unique_ptr<Qvx::ResourceImage> image;
    std::unique_ptr<PaintDocument> doc;
    QUndoStack undo;
};

// Tries every pairing of five sorts of reference with five sorts of new resource, and compares
// both the document and the message.
TEST_F(UpdateFixture, WhichResourceMayReplaceWhichReference)
{
    FakeResource effectGraph(QStringLiteral("fx.tvar"), shelf, FakeResource::EffectGraph);
    effectGraph.outputs = { { "output", 1 } };
    FakeResource sourceGraph(QStringLiteral("src.tvar"), shelf, FakeResource::SourceGraph);
    sourceGraph.outputs = { { "basecolor", 1 } };
    FakeResource emitter(QStringLiteral("rain.fx"), shelf, FakeResource::Emitter);
    FakeResource receiver(QStringLiteral("puddle.fx"), shelf, FakeResource::Receiver);
    // The order has to match the columns of the table below, because the loop uses the same index
    // for both.
    AbstractResource* const newKinds[] = { image.get(), &effectGraph, &sourceGraph, &emitter, &receiver };
    const char* const imageText = "%1 was an image and thus can't be replaced by %2";
    const char* const tavrelText = "%1 was a tavrel and thus can't be replaced by %2";
    const char* const particleText = "%1 was an particle file and thus can't be replaced by %2";
    // Per reference (image, source graph, effect graph, emitter, receiver) and new kind (image, graph usable as an
    // effect, other graph, emitter, receiver): the failure text, or null when the reference is replaced.
    const char* const expected[5][5] = {
        { nullptr, imageText, imageText, imageText, imageText },
        { tavrelText, "%1 wasn't a tavrel effect and thus can't be replaced by %2", nullptr, tavrelText, tavrelText },
        { tavrelText, nullptr, "%1 was a tavrel effect and thus can't be replaced by %2", tavrelText, tavrelText },
        { particleText, particleText, particleText, nullptr,
            "%1 which is an emitter can't be replaced by %2 which is a receiver" },
        { particleText, particleText, particleText,
            "%1 which is a receiver can't be replaced by %2 which is an emitter", nullptr },
    };
    // The same ".png" text serves for all five references, which shows that the object holding the
    // URL decides what it refers to, not the file extension.
    const std::string old = "resource://shelf/old.png?version=0";
    for (int reference = 0; reference < 5; ++reference) {
        for (int kind = 0; kind < 5; ++kind) {
            // A successful replacement changes the document, so each pairing needs a new one;
            // otherwise the next reference would join leftovers.
            reset();
            Object holder;
            std::string member;
            switch (reference) {
            case 0:
                holder = bitmapIn(0, old), member = "urlToBitmapRes";
                break;
            case 1:
                holder = proceduralSource(0, old, sourceGraph), member = "urlToTvsRes";
                break;
            case 2:
                holder = proceduralEffect(0, old, effectGraph), member = "urlToTvsRes";
                break;
            case 3:
                holder = particleBrush(0, old, ""), member = "urlEmitter";
                break;
            default:
                holder = particleBrush(0, "", old), member = "urlReceiver";
                break;
            }
            std::set<QString> replaced;
            const auto error = replace(old, newKinds[kind], &replaced);
            const std::string now = holder.getByteArray(member);
            // For example, row 3 and column 4 put a receiver where an emitter was, giving "%1
            // which is an emitter can't be replaced by %2 which is a receiver". The opposite case
            // is row 4, column 3.
            const char* text = expected[reference][kind];
            if (!text) {
                EXPECT_FALSE(error) << reference << "/" << kind << ": " << error->message.toStdString();
                EXPECT_EQ(now, urlOf(newKinds[kind])) << reference << "/" << kind;
                // The set holds the old URL, not the one that took its place.
                EXPECT_EQ(replaced, std::set<QString>({ QString::fromStdString(old) }));
            } else {
                ASSERT_TRUE(error) << reference << "/" << kind;
                EXPECT_EQ(error->code, ResourceUpdateVisitor::IncompatibleResource);
                // Both texts go into a single arg call, which fills the two markers in one pass.
                // Chained calls could mistake a percent sign in the first URL for a marker.
                EXPECT_EQ(error->message,
                    QString::fromLatin1(text).arg(
                        QString::fromStdString(old), QString::fromStdString(urlOf(newKinds[kind]))));
                EXPECT_EQ(now, old) << "unchanged";
                EXPECT_TRUE(replaced.empty());
            }
        }
    }
}

// Plants the same URL in several places, with near misses beside it, and checks which references
// change, which stacks are reported and that one undo step covers it all.
TEST_F(UpdateFixture, OnlyMatchingReferencesChangeAndTheirStacksAreInvalidated)
{
    // This stack holds no reference of its own, so it can be reported only because of the texture
    // set's maps.
    Object second = doc->append(doc->material, "stacks", "DataMaterialStack");
    const std::string old = "resource://shelf/dirt.png?version=1";
    Object inStack = bitmapIn(0, old);
    Object alsoInStack = bitmapIn(1, old);
    Object longer = bitmapIn(2, "resource://shelf/dirt.png?version=12"); // the pattern is a substring search
    Object other = bitmapIn(2, "resource://shelf/clean.png?version=1");
    Object normal = doc->context.createObject("DataBitmap");
    normal.setPrimitive("urlToBitmapRes", Primitive(old));
    doc->material.setObject("normalMapBitmap", normal);
    Struct additional = doc->context.createStruct("DataAdditionalMap");
    additional.setPrimitive("urlToBitmapRes", Primitive(old));
    doc->material.appendStruct("additionalMaps", additional);
    // The procedural has an empty URL, so the tweak's value is the one text in this instance that
    // could match.
    Object tweak = doc->append(proceduralSource(1, "", FakeResource(QString(), shelf, FakeResource::SourceGraph)),
        "tweaks", "DataTweakResourceUrl");
    tweak.setPrimitive("value", Primitive(old));

    std::set<QString> replaced;
    QList<Object> stacks;
    ASSERT_FALSE(replace(old, image.get(), &replaced, &stacks));
    const std::string target = urlOf(image.get());
    EXPECT_EQ(inStack.getByteArray("urlToBitmapRes"), target);
    EXPECT_EQ(alsoInStack.getByteArray("urlToBitmapRes"), target);
    // The whole URL is replaced, not just the part that matched; otherwise the last "2" of
    // "version=12" would be left at the end.
    EXPECT_EQ(longer.getByteArray("urlToBitmapRes"), target);
    EXPECT_EQ(other.getByteArray("urlToBitmapRes"), "resource://shelf/clean.png?version=1");
    EXPECT_EQ(doc->material.getObject("normalMapBitmap").getByteArray("urlToBitmapRes"), target);
    EXPECT_EQ(doc->material.getStructAt("additionalMaps", 0).getPrimitive("urlToBitmapRes").stringValue(), target);
    // A URL held as a tweak value isn't among the references the visitor follows, so it stays
    // although the text is the same.
    EXPECT_EQ(tweak.getByteArray("value"), old);
    // Five references changed but only two texts are listed, since four of them shared the same
    // URL.
    EXPECT_EQ(replaced, std::set<QString>({ QString::fromStdString(old), "resource://shelf/dirt.png?version=12" }));
    // The stack's own references put it in once; the texture set's maps add every stack of the texture set.
    EXPECT_EQ(stacks, QList<Object>({ doc->stack, second }));

    // One undo step restores every reference.
    EXPECT_EQ(undo.count(), 1);
    // This takes back changes made to stack sources, the normal map and the additional map alike,
    // since they share one step.
    undo.undo();
    EXPECT_EQ(inStack.getByteArray("urlToBitmapRes"), old);
    EXPECT_EQ(longer.getByteArray("urlToBitmapRes"), "resource://shelf/dirt.png?version=12");
    EXPECT_EQ(doc->material.getObject("normalMapBitmap").getByteArray("urlToBitmapRes"), old);
    EXPECT_EQ(doc->material.getStructAt("additionalMaps", 0).getPrimitive("urlToBitmapRes").stringValue(), old);

    // Nothing to do: an empty, equal or unmatched reference changes nothing.
    reset();
    Object same = bitmapIn(0, target);
    Object empty = bitmapIn(1, "");
    // The two result variables still hold the values of the first run, so finding them empty shows
    // that this run reported nothing.
    ASSERT_FALSE(replace("resource://shelf/none.png", image.get(), &replaced, &stacks));
    EXPECT_TRUE(replaced.empty());
    EXPECT_TRUE(stacks.isEmpty());
    EXPECT_EQ(same.getByteArray("urlToBitmapRes"), target);
    EXPECT_EQ(empty.getByteArray("urlToBitmapRes"), "");
}

// Each case must stop with its own code and message, leaving the document, the replaced set and
// the undo stack untouched. That is why one document can serve for all cases.
TEST_F(UpdateFixture, FailuresAreRecordedAndChangeNothing)
{
    const std::string old = "resource://shelf/dirt.png?version=1";
    Object bitmap = bitmapIn(0, old);
    FakeResource unsupported(QStringLiteral("odd"), shelf, FakeResource::SourceGraph);
    // Clears what the fixture installed, so the resource that would otherwise pass as a source
    // graph is no longer recognised.
    Qvx::setResourceReplacementHooks({}); // no kind but images is known now
    struct Case
    {
        QString pattern;
        AbstractResource* resource;
        bool fromTextureSet;
        int code;
        QString message;
    };
    // The rows also fix the order of the checks. "dirt(" has an unclosed group and is invalid by
    // itself, but with a null resource the null is reported, and with a wrong starting object the
    // wrong root is reported.
    const Case cases[] = {
        { "dirt(", image.get(), false, ResourceUpdateVisitor::InvalidPattern,
            "dirt( isn't a valid regular expression" },
        { "dirt(", nullptr, false, ResourceUpdateVisitor::NullResource, "new resource can't be null" },
        { "dirt", &unsupported, false, ResourceUpdateVisitor::UnsupportedResourceType,
            "Resource type not supported. Only images, particles and tavrels are supported." },
        { "dirt", image.get(), true, ResourceUpdateVisitor::InvalidRoot, "The visited object must be a DataDocument" },
        { "dirt(", image.get(), true, ResourceUpdateVisitor::InvalidRoot, "The visited object must be a DataDocument" },
    };
    for (const Case& c : cases) {
        Qvx::DataModifier modifier(&undo);
        // The visitor is built directly here because the replace helper escapes its pattern, which
        // would turn "dirt(" into a valid expression.
        ResourceUpdateVisitor visitor(c.pattern, c.resource, &modifier);
        (c.fromTextureSet ? doc->material : doc->document).accept(visitor);
        ASSERT_TRUE(visitor.error()) << c.message.toStdString();
        EXPECT_EQ(visitor.error()->code, c.code);
        EXPECT_EQ(visitor.error()->message, c.message);
        EXPECT_TRUE(visitor.replacedUrls().empty());
        EXPECT_EQ(bitmap.getByteArray("urlToBitmapRes"), old);
        EXPECT_EQ(undo.count(), 0);
    }
}

// Replaces one graph by another that shares some parameters, inputs and outputs with it. What
// matches is carried over, the rest comes from the new definition, and the order is that of the
// new graph.
TEST_F(UpdateFixture, AProceduralSourceIsRebuiltKeepingWhatTheUserSet)
{
    FakeResource before(QStringLiteral("old.tvar"), shelf, FakeResource::SourceGraph);
    before.tweaks = { { "scale", "DataTweakFloat" }, { "seed", "DataTweakInt" }, { "gone", "DataTweakFloat" } };
    before.sourceInputs = { "mask", "dropped" };
    before.outputs = { { "basecolor", 0x1 }, { "height", 0x4 } };
    const std::string old = "resource://shelf/old.tvar?version=1";
    doc->fill(0).setPrimitive("tags", Primitive(uint32_t(4))); // a fill acting as a generator
    Object procedural = proceduralSource(0, old, before);
    // Same URL and same definition on a layer without the tag, so one run covers both cases and
    // the difference lies in how the source's mask is treated.
    Object plain = proceduralSource(1, old, before);
    plain.parent().setPrimitive("channelTypes", Primitive(uint32_t(0x40)));
    // What the user set.
    procedural.getObjectAt("tweaks", 0).setPrimitive("value", Primitive(2.5f));
    procedural.getObjectAt("tweaks", 1).setPrimitive("value", Primitive(int32_t(7)));
    // The uid identifies the object, so comparing it later tells whether the input source was kept
    // or merely recreated with equal content.
    const uint64_t keptSourceUid = procedural.getObjectAt("sourcesInputs", 0).as<Qvx::PaintData::DataObjectBase>()->uid;
    // The user's mask 0x6 differs from the graph's own 0x4 for "height", so the test can tell
    // which of the two survives.
    procedural.getStructAt("outputs", 1).setPrimitive("channelTypes", Primitive(uint32_t(0x6)));

    FakeResource after(QStringLiteral("new.tvar"), shelf, FakeResource::SourceGraph);
    // "seed" changes type, "gone" disappears, "extra" is new; the order follows the new graph.
    after.tweaks = { { "extra", "DataTweakFloat" }, { "seed", "DataTweakFloat" }, { "scale", "DataTweakFloat" } };
    after.sourceInputs = { "fresh", "mask" };
    after.outputs = { { "roughness", 0xA }, { "height", 0x4 }, { "basecolor", 0x1 } };
    ASSERT_FALSE(replace(old, &after));

    // The same handle is read after the replacement, because the instance is updated in place.
    EXPECT_EQ(procedural.getByteArray("urlToTvsRes"), urlOf(&after));
    ASSERT_EQ(procedural.arraySize("tweaks"), 3u);
    EXPECT_EQ(procedural.getObjectAt("tweaks", 0).getByteArray("identifier"), "extra");
    // "seed" held the integer 7. The name still matches but the class is now float, so the old
    // value isn't converted.
    EXPECT_EQ(procedural.getObjectAt("tweaks", 1).getPrimitive("value").floatValue(), 0.f); // new type, new default
    // "scale" moved from index 0 to index 2 and took its value along, so tweaks are matched by
    // identifier and not by position.
    EXPECT_EQ(procedural.getObjectAt("tweaks", 2).getPrimitive("value").floatValue(), 2.5f);
    ASSERT_EQ(procedural.arraySize("sourcesInputs"), 2u);
    // "mask" moved from index 0 to 1 as the very same object; "dropped" is gone and "fresh" takes
    // the first place.
    EXPECT_EQ(procedural.getObjectAt("sourcesInputs", 1).as<Qvx::PaintData::DataObjectBase>()->uid, keptSourceUid);
    EXPECT_EQ(procedural.getObjectAt("sourcesInputs", 1)
                  .getStructAt("inputs", 0)
                  .getPrimitive("identifierAlpha")
                  .stringValue(),
        "mask_a");
    std::vector<std::pair<std::string, uint32_t>> outputs;
    for (std::size_t i = 0; i < procedural.arraySize("outputs"); ++i) {
        const Struct s = procedural.getStructAt("outputs", int32_t(i));
        outputs.emplace_back(s.getPrimitive("identifier").stringValue(), s.getPrimitive("channelTypes").uint32Value());
    }
    // Kept outputs keep their channels; the new one loses the channels they drive (0x2 of 0xA).
    EXPECT_EQ(outputs,
        (std::vector<std::pair<std::string, uint32_t>> {
            { "roughness", 0x8 }, { "height", 0x6 }, { "basecolor", 0x1 } }));

    // The generator's source drives what its kept outputs drive; another source keeps its own mask.
    EXPECT_EQ(procedural.parent().getPrimitive("channelTypes").uint32Value(), 0xFu);
    EXPECT_EQ(plain.parent().getPrimitive("channelTypes").uint32Value(), 0x40u);

    // One undo brings the old instance back whole.
    undo.undo();
    EXPECT_EQ(procedural.getByteArray("urlToTvsRes"), old);
    ASSERT_EQ(procedural.arraySize("tweaks"), 3u);
    EXPECT_EQ(procedural.getObjectAt("tweaks", 2).getByteArray("identifier"), "gone");
    EXPECT_EQ(procedural.arraySize("outputs"), 2u);
    // The mask returns to the user's 0x6, not to the graph's 0x4, because the undo goes back to
    // the state just before the replacement.
    EXPECT_EQ(procedural.getStructAt("outputs", 1).getPrimitive("channelTypes").uint32Value(), 0x6u);
}

// Covers three cases: several outputs of which none exists in the new graph, a single output
// replaced by a single one, and a single output facing a graph with two.
TEST_F(UpdateFixture, OutputsFollowTheRenameAndMissingRules)
{
    const std::string old = "resource://shelf/old.tvar?version=1";
    FakeResource two(QStringLiteral("two.tvar"), shelf, FakeResource::SourceGraph);
    two.outputs = { { "a", 1 }, { "b", 2 } };
    two.tweaks = { { "t1", "DataTweakFloat" } };
    FakeResource lacking(QStringLiteral("lacking.tvar"), shelf, FakeResource::SourceGraph);
    lacking.outputs = { { "c", 4 } };
    lacking.tweaks = { { "t2", "DataTweakFloat" } };
    FakeResource renamed(QStringLiteral("renamed.tvar"), shelf, FakeResource::SourceGraph);
    renamed.outputs = { { "z", 4 } };
    FakeResource many(QStringLiteral("many.tvar"), shelf, FakeResource::SourceGraph);
    many.outputs = { { "x", 1 }, { "y", 2 } };

    // The instance has "a" and "b" while the new graph offers only "c", so there is nothing to
    // tell which output should continue, and the replacement fails.
    Object twoOutputs = proceduralSource(0, old, two);
    const auto missing = replace(old, &lacking);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, ResourceUpdateVisitor::MissingOutputs);
    // The first word of the message is the list of missing names. Both orders are accepted, so the
    // test doesn't depend on how the names are collected.
    const QString listed = missing->message.section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(listed == "a,b" || listed == "b,a") << missing->message.toStdString();
    EXPECT_TRUE(missing->message.endsWith(
        QStringLiteral(" outputs are missing in ") + QString::fromStdString(urlOf(&lacking))));
    EXPECT_EQ(twoOutputs.getByteArray("urlToTvsRes"), old);
    EXPECT_EQ(twoOutputs.arraySize("outputs"), 2u);
    // The parameters merged before the failure are discarded with the macro.
    ASSERT_EQ(twoOutputs.arraySize("tweaks"), 1u);
    EXPECT_EQ(twoOutputs.getObjectAt("tweaks", 0).getByteArray("identifier"), "t1");
    // A failed replacement leaves no step behind, so the user has nothing to undo.
    EXPECT_EQ(undo.count(), 0);

    reset();
    FakeResource one(QStringLiteral("one.tvar"), shelf, FakeResource::SourceGraph);
    // One output on each side counts as a rename: "only" becomes "z" and keeps the mask 3 instead
    // of taking the 4 that the new graph declares.
    one.outputs = { { "only", 3 } };
    Object single = proceduralSource(0, old, one);
    ASSERT_FALSE(replace(old, &renamed));
    ASSERT_EQ(single.arraySize("outputs"), 1u);
    EXPECT_EQ(single.getStructAt("outputs", 0).getPrimitive("identifier").stringValue(), "z");
    EXPECT_EQ(single.getStructAt("outputs", 0).getPrimitive("channelTypes").uint32Value(), 3u);

    reset();
    FakeResource unassigned(QStringLiteral("u.tvar"), shelf, FakeResource::SourceGraph);
    // The output starts without channels, mask 0. The new graph has "x" and "y", yet the instance
    // keeps its single output and "y" isn't added.
    unassigned.outputs = { { "x", 0 } };
    Object alone = proceduralSource(0, old, unassigned);
    ASSERT_FALSE(replace(old, &many));
    ASSERT_EQ(alone.arraySize("outputs"), 1u);
    EXPECT_EQ(alone.getStructAt("outputs", 0).getPrimitive("identifier").stringValue(), "x");
}

// Checks the parts that differ from a plain source: the filter's own input list, and the tweaks of
// a particle brush, which are built from attributes.
TEST_F(UpdateFixture, AnEffectTakesTheNewInputsAndAParticleBrushKeepsItsValues)
{
    FakeResource oldEffect(QStringLiteral("fx1.tvar"), shelf, FakeResource::EffectGraph);
    oldEffect.outputs = { { "output", 1 } };
    FakeResource newEffect(QStringLiteral("fx2.tvar"), shelf, FakeResource::EffectGraph);
    newEffect.outputs = { { "output", 1 } };
    const std::string old = "resource://shelf/fx1.tvar?version=1";
    Object procedural = proceduralEffect(0, old, oldEffect);
    Object filter = procedural.parent();
    // Two stale entries make the case clear: the list must be replaced as a whole, since adding
    // would give three entries and matching by name would find none.
    for (const char* stale : { "a", "b" }) {
        Struct input = doc->context.createStruct("DataProceduralInput");
        input.setPrimitive("identifier", Primitive(std::string(stale)));
        filter.appendStruct("inputs", input);
    }
    ASSERT_FALSE(replace(old, &newEffect));
    // The filter still points to the same procedural object, so only its content was changed.
    EXPECT_EQ(filter.getObject("procedural"), procedural);
    ASSERT_EQ(filter.arraySize("inputs"), 1u);
    EXPECT_EQ(filter.getStructAt("inputs", 0).getPrimitive("identifier").stringValue(), "input");

    reset();
    FakeResource rain(QStringLiteral("rain.fx"), shelf, FakeResource::Emitter);
    const std::string oldFx = "resource://shelf/drizzle.fx?version=1";
    Object physics = particleBrush(0, oldFx, "");
    // These are the values the user had on the old emitter. Both are floats, which matters for
    // "size" below.
    for (const auto& [name, value] : std::vector<std::pair<std::string, float>> { { "size", 3.f }, { "speed", 9.f } }) {
        Object tweak = doc->context.createObject("DataTweakFloat");
        tweak.setPrimitive("identifier", Primitive(name));
        tweak.setPrimitive("value", Primitive(value));
        physics.appendObject("tweaksEmitter", tweak);
    }
    // The attributes are in a different order from the old tweaks, and the result follows them.
    // "label" has a string value and gets no tweak, so four attributes leave three.
    rain.attributes = { { "speed", 0, Primitive(1.f) }, { "count", 4, Primitive(int32_t(10)) },
        { "size", 4, Primitive(int32_t(2)) }, { "label", 9, Primitive(std::string("x")) } };
    ASSERT_FALSE(replace(oldFx, &rain));
    EXPECT_EQ(physics.getByteArray("urlEmitter"), urlOf(&rain));
    ASSERT_EQ(physics.arraySize("tweaksEmitter"), 3u);
    EXPECT_EQ(physics.getObjectAt("tweaksEmitter", 0).getPrimitive("value").floatValue(), 9.f); // kept
    EXPECT_EQ(physics.getObjectAt("tweaksEmitter", 1).getPrimitive("value").intValue(), 10); // new
    // The old "size" was the float 3. The new one is an integer, so the attribute's default 2 is
    // used instead of the user's value.
    EXPECT_EQ(physics.getObjectAt("tweaksEmitter", 2).getPrimitive("value").intValue(), 2); // type changed
}

// Checks which URL texts are collected under each combination of options. It needs no fixture,
// since the listing works without the replacement hooks.
TEST(ResourceUrlList, ListsEachTextOnceByTheOptionsAndNeverEntersStrokes)
{
    PaintDocument doc;
    auto bitmap = [&doc](int layer, const std::string& url) {
        Object source = doc.append(doc.fill(layer), "sources", "DataSourceBitmap");
        Object b = doc.context.createObject("DataBitmap");
        b.setPrimitive("urlToBitmapRes", Primitive(url));
        source.setObject("bitmap", b);
    };
    // The texts are chosen to separate the rules: "b.png" appears twice, one is empty, one is an
    // alias and one isn't a URL. The empty one is missing from every expected set.
    bitmap(0, "resource://shelf/b.png");
    bitmap(1, "resource://shelf/a.png?version=1");
    bitmap(2, "resource://shelf/b.png");
    bitmap(2, "");
    bitmap(2, "resourcealias://mesh/normal");
    bitmap(2, "not a url at all");
    Struct additional = doc.context.createStruct("DataAdditionalMap");
    // A map that belongs to the texture set, so the listing must reach beyond the sources of the
    // layers.
    additional.setPrimitive("urlToBitmapRes", Primitive(std::string("resource://shelf/c.png")));
    doc.material.appendStruct("additionalMaps", additional);
    Object paint = doc.append(doc.layer(0).getObject("actions"), "items", "DataActionPaint");
    Object stroke = doc.append(paint, "strokes", "DataStroke");
    // The stroke gets one point, so a visitor that entered it would be counted at least once
    // below.
    stroke.appendStruct("points", doc.context.createStruct("DataStrokeKey"));

    // Counts stroke points and then passes the call on to the base class, so the walk itself is
    // the one under test.
    struct CountingVisitor : ResourceUrlListVisitor
    {
        using ResourceUrlListVisitor::ResourceUrlListVisitor;
        bool filteredBeginStruct(const Struct& value) override
        {
            if (value.typeName() == "DataStrokeKey")
                ++strokeKeys;
            return ResourceUrlListVisitor::filteredBeginStruct(value);
        }
        int strokeKeys = 0;
    };
    struct Case
    {
        int32_t options;
        std::set<QString> urls;
    };
    // The options remove texts independently: one drops the alias, the other the text that isn't a
    // URL, and the row with 3 drops both.
    const Case cases[] = {
        { 0,
            { "not a url at all", "resource://shelf/a.png?version=1", "resource://shelf/b.png",
                "resource://shelf/c.png", "resourcealias://mesh/normal" } },
        { ResourceUrlListVisitor::SkipAliases,
            { "not a url at all", "resource://shelf/a.png?version=1", "resource://shelf/b.png",
                "resource://shelf/c.png" } },
        { ResourceUrlListVisitor::ValidOnly,
            { "resource://shelf/a.png?version=1", "resource://shelf/b.png", "resource://shelf/c.png",
                "resourcealias://mesh/normal" } },
        { 3, { "resource://shelf/a.png?version=1", "resource://shelf/b.png", "resource://shelf/c.png" } },
    };
    for (const Case& c : cases) {
        // A new visitor for each row, because the collected set and the counter belong to the
        // visitor and would otherwise carry over.
        CountingVisitor visitor(c.options);
        doc.document.accept(visitor);
        EXPECT_EQ(visitor.urls(), c.urls) << "options " << c.options;
        EXPECT_EQ(visitor.strokeKeys, 0);
    }
}

} // namespace
} // namespace DataUtilsTest
