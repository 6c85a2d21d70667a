// Default layer labels, reference lists and resource labels; the display texts of tools, blending modes, mesh
// maps and viewer settings; preview tooltips (their images decoded by PIL) and source icons.

#include "NamedResources.h"
#include "ToolDocument.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/ResourceLookup.h"
#include "datautils/src/SourceBuilders.h"

#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <set>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// A texture-set stack whose layer list is built from {kind, label} rows, with folders holding the rows of
// their `inside` list.
struct LayerRow
{
    // 0 is a colour layer with an empty action list, 1 the same with a fill action in it, 2 a
    // group and 3 an instance; layer() turns the number into the object.
    int kind;
    const char* label;
    // Read for kind 2 alone; add() ignores rows placed inside the other kinds.
    std::vector<LayerRow> inside = {};
};

// Hangs a stack of its own under the document's material, so that a case decides which layers are
// in it. It keeps a reference to the document, which therefore has to be declared first and
// outlive it.
class LabelledStack
{
public:
    explicit LabelledStack(ToolDocument& doc)
        : doc_(doc)
    {
        stack = doc.append(doc.material, "stacks", "DataMaterialStack");
        stack.setObject("stack", doc.make("DataStackLayers"));
    }

    // Makes a layer without attaching it: add() puts it into a list, while the tests also pass it
    // on as it is, as the new layer that needs a label.
    Object layer(int kind, const std::string& label = std::string())
    {
        // Paint and fill layers share one class, so the class alone can't tell kind 0 from kind 1;
        // the fill action appended below is what sets them apart.
        Object made = doc_.make(kind == 2 ? "DataLayerGroup" : kind == 3 ? "DataLayerInstance" : "DataLayerColor");
        made.setPrimitive("label", Primitive(label));
        if (kind == 2)
            made.setObject("subStack", doc_.make("DataStackLayers"));
        if (kind <= 1) {
            Object actions = doc_.make("DataStackActions");
            made.setObject("actions", actions);
            if (kind == 1)
                doc_.append(actions, "items", "DataActionFill");
        }
        return made;
    }

    // Each layer joins its list before its folder's rows are added, and the recursion goes to any
    // depth: {2, "Folder 3", {{2, "Folder 9", ...}}} gives a group inside the sub-stack of
    // another.
    void add(Object layers, const std::vector<LayerRow>& rows)
    {
        for (const LayerRow& row : rows) {
            Object made = layer(row.kind, row.label);
            layers.appendObject("items", made);
            if (row.kind == 2)
                add(made.getObject("subStack"), row.inside);
        }
    }

    ToolDocument& doc_;
    // The material stack itself; its layer list is one step further down, in the "stack" member.
    Object stack;
};

// Feeds the input to the script's standard input and returns the non-empty lines it prints. A
// timeout or a non-zero exit is recorded as a test failure with the script's error text, and the
// empty result then fails the caller's comparison as well.
QStringList pythonLines(const QString& script, const QByteArray& input)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { script });
    python.write(input);
    // Ends the script's input; a script that reads to the end of its input would otherwise wait
    // until the timeout of one minute.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Width and height are in device pixels, and the ratio only divides the size at which the pixmap
// is shown: 64 x 32 at 2.0 is laid out as 32 x 16.
QPixmap pixmap(int width, int height, qreal ratio)
{
    QPixmap made(width, height);
    made.fill(Qt::red);
    made.setDevicePixelRatio(ratio);
    return made;
}

// Answers with the same icons whatever the object and notes who was asked about, so a test can
// check both the key that was picked and the object that was passed.
class FakePreviews : public IObjectPreviews
{
public:
    QMap<QString, QIcon> objectPreviews(const Object& object) const override
    {
        asked.push_back(object);
        return icons;
    }
    QMap<QString, QIcon> icons;
    // Mutable because the interface's query is const yet has to record its argument.
    mutable std::vector<Object> asked;
};

} // namespace

TEST(LayerLabels, KindLabels)
{
    // The index is the kind; 4 already has no label of its own and gets the fallback, as do the
    // values on either side of the range checked below.
    const char* expected[] = { "Layer", "Fill layer", "Folder", "Instance layer", "Unknown layer" };
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(layerKindLabel(kind), expected[kind]);
    EXPECT_EQ(layerKindLabel(-1), "Unknown layer");
    EXPECT_EQ(layerKindLabel(9), "Unknown layer");
}

// A new layer gets its kind's text plus one more than the highest number found on layers of that
// kind, folders included. In the first case the paint layers carry 1, 3 and 12, the last inside a
// folder, so the next is "Layer 13"; the one folder gives "Folder 2", and with no fill layer the
// count starts at "Fill layer 1".
TEST(LayerLabels, OnePastTheHighestNumberOfTheKind)
{
    const struct
    {
        const char* name;
        std::vector<LayerRow> rows;
        // Expected labels for a new layer of kind 0, 2 and 1, in that order. The rest after the
        // kind's text must be a plain number: "Layer 10b", "Layer -2" and "layer 9" count for
        // nothing, while the two spaces in "Layer  4" do no harm and lead to "Layer 5".
        const char *paint, *folder, *fill;
    } cases[] = {
        { "folders are descended", { { 0, "Layer 1" }, { 0, "Layer 3" }, { 2, "Folder 1", { { 0, "Layer 12" } } } },
            "Layer 13", "Folder 2", "Fill layer 1" },
        { "gaps are not filled", { { 0, "Layer 7" }, { 0, "Layer 1" } }, "Layer 8", "Folder 1", "Fill layer 1" },
        { "per kind", { { 1, "Fill layer 2" }, { 0, "Layer 10b" } }, "Layer 1", "Folder 1", "Fill layer 3" },
        { "a fill label on a paint layer", { { 0, "Fill layer 5" } }, "Layer 1", "Folder 1", "Fill layer 1" },
        { "unnumbered", { { 0, "Layer" }, { 0, "Layer x" }, { 0, "Layer -2" }, { 0, "layer 9" } }, "Layer 1",
            "Folder 1", "Fill layer 1" },
        { "white space around the number", { { 0, "Layer  4" }, { 0, "Layer 2 " } }, "Layer 5", "Folder 1",
            "Fill layer 1" },
        { "nested folders", { { 2, "Folder 3", { { 2, "Folder 9", { { 0, "Layer 2" } } } } } }, "Layer 3", "Folder 10",
            "Fill layer 1" },
        { "empty", {}, "Layer 1", "Folder 1", "Fill layer 1" },
    };
    // A fresh document for each case keeps the numbers of one case from raising those of the next.
    // The layers being labelled are never added to the stack, so the three questions don't affect
    // each other.
    for (const auto& c : cases) {
        ToolDocument doc;
        LabelledStack built(doc);
        built.add(built.stack.getObject("stack"), c.rows);
        EXPECT_EQ(defaultLayerLabel(built.stack, built.layer(0)), c.paint) << c.name;
        EXPECT_EQ(defaultLayerLabel(built.stack, built.layer(2)), c.folder) << c.name;
        EXPECT_EQ(defaultLayerLabel(built.stack, built.layer(1)), c.fill) << c.name;
    }

    // No stack: every kind starts at 1.
    ToolDocument doc;
    LabelledStack built(doc);
    EXPECT_EQ(defaultLayerLabel(Object(), built.layer(3)), "Instance layer 1");
    EXPECT_EQ(defaultLayerLabel(Object(), Object()), "Unknown layer 1");
}

// The label goes straight onto the object, with no modifier or undo stack involved; "Layer 2" in
// the stack makes the fresh paint layer "Layer 3".
TEST(LayerLabels, StoredWithoutUndo)
{
    ToolDocument doc;
    LabelledStack built(doc);
    built.add(built.stack.getObject("stack"), { { 0, "Layer 2" } });
    Object fresh = built.layer(0);
    setDefaultLayerLabel(built.stack, fresh);
    EXPECT_EQ(fresh.getByteArray("label"), "Layer 3");

    // Not a layer: logged on the helpers' channel, nothing stored.
    LogCapture log;
    setDefaultLayerLabel(built.stack, doc.make("DataActionPaint"));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("\"[DBG ERROR][Data helpers]\" LayerLabels.cpp")) << lines[0].toStdString();
}

TEST(ReferencesList, OrderAndWhatIsSearched)
{
    ToolDocument doc;
    // A source whose "reference" member is filled; the bare one made further down lacks it, and
    // the two search paths treat that one differently.
    const auto referenceSource = [&] {
        Object source = doc.make("DataSourceReference");
        source.setObject("reference", doc.make("DataReference"));
        return source;
    };
    // In a paint action's sources: not searched. In an eraser's brush alpha: found.
    Object paint = doc.brushTool("DataActionPaint");
    paint.appendObject("sourceColor", referenceSource());
    EXPECT_TRUE(referencesList(paint).isEmpty());
    Object eraser = doc.brushTool("DataActionEraser");
    const Object alpha = referenceSource();
    eraser.appendObject("sourceTransparent", alpha);
    EXPECT_EQ(referencesList(eraser), QVector<Object> { alpha });
    EXPECT_TRUE(referencesList(Object()).isEmpty());

    // A stack through the document's reference analysis: last layer first, fills and effects only.
    Object lowFill = doc.fill(0);
    const Object low = referenceSource();
    lowFill.appendObject("sources", low);
    const Object high = referenceSource();
    doc.fill(2).appendObject("sources", high);
    // Puts the brush alpha's reference into the middle layer, where the search of the whole stack
    // must pass over it but a search of that layer alone must find it.
    doc.layer(1).getObject("actions").appendObject("items", eraser);
    const Object withoutTarget = doc.make("DataSourceReference"); // holds no reference: contributes nothing
    lowFill.appendObject("sources", withoutTarget);
    EXPECT_EQ(referencesList(doc.stack), (QVector<Object> { high, low }));
    EXPECT_EQ(referencesList(doc.layers), (QVector<Object> { high, low }));
    // Any other object by the visitor, in visiting order, brush actions included.
    EXPECT_EQ(referencesList(doc.layer(1)), QVector<Object> { alpha });
    EXPECT_EQ(referencesList(lowFill), (QVector<Object> { low, withoutTarget }));
}

// The sources bound to one anchor, in the same order; a stack skips the others before making their handles,
// anything else goes through the visitor.
TEST(ReferencesList, OnlyTheSourcesBoundToTheTarget)
{
    // Two anchors in the bottom layer, with sources bound to them in two fills: the lower fill
    // refers to both, the upper one to the first anchor only.
    ToolDocument doc;
    Object actions = doc.layer(0).getObject("actions");
    const Object anchor = doc.append(actions, "items", "DataActionAnchor");
    const Object other = doc.append(actions, "items", "DataActionAnchor");
    // The filter compares uids, so the counts below would mean nothing if the two anchors shared
    // one.
    ASSERT_NE(anchor.uid(), other.uid());
    Object lowFill = doc.fill(0);
    const Object low = createReferenceSource(doc.context, anchor);
    lowFill.appendObject("sources", low);
    lowFill.appendObject("sources", createReferenceSource(doc.context, other));
    const Object high = createReferenceSource(doc.context, anchor);
    doc.fill(2).appendObject("sources", high);
    // Unfiltered, all three sources come back; filtering by the first anchor leaves two and by the
    // other anchor one.
    EXPECT_EQ(referencesList(doc.stack).size(), 3);
    EXPECT_EQ(referencesList(doc.stack, anchor.uid()), (QVector<Object> { high, low }));
    EXPECT_EQ(referencesList(doc.layers, anchor.uid()), (QVector<Object> { high, low }));
    EXPECT_EQ(referencesList(lowFill, anchor.uid()), QVector<Object> { low });
    EXPECT_EQ(referencesList(doc.stack, other.uid()).size(), 1);
    EXPECT_TRUE(referencesList(Object(), anchor.uid()).isEmpty());
}

TEST(ResourceLabels, AliasesResourcesAndPaths)
{
    NamedResources resources;
    resources.add(QStringLiteral("materials/rust.tvs"), QStringLiteral("Rust"));
    // Added without a label, so it is shown by the last part of its name, "hard".
    AbstractResource* hard = resources.add(QStringLiteral("brushes/hard"));
    // A known alias has a text of its own, with or without the leading slash, and an unknown one
    // falls back to the last part of its path. A registered resource gives its label, "Rust"
    // rather than "rust.tvs"; one that isn't registered gives the last part of its URL, and a text
    // without a scheme comes back whole.
    const struct
    {
        const char* url;
        const char* label;
    } rows[] = {
        { "resourcealias:AmbientOcclusion", "Ambient occlusion" },
        { "resourcealias:/NormalWorldSpace", "World space normal" },
        { "resourcealias:Unknown/map", "map" },
        { "resource://shelf/materials/rust.tvs", "Rust" },
        { "resource://shelf/brushes/hard", "hard" },
        { "resource://lib/shelf/brushes/soft", "soft" },
        { "plain", "plain" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(resourceUrlLabel(QUrl(row.url)), row.label) << row.url;

    // The registry's lookup behind the texture-set presenter's interface: relative to the given context.
    const IResourceLookup* lookup = registryResourceLookup();
    // The leading slash makes no difference within the context, and a name that isn't there gives
    // null rather than a placeholder.
    EXPECT_EQ(lookup->findResourceByUrl("/brushes/hard", resources.shelf, 1), hard);
    EXPECT_EQ(lookup->findResourceByUrl("brushes/hard", resources.shelf, 1), hard);
    EXPECT_EQ(lookup->findResourceByUrl("/brushes/soft", resources.shelf, 1), nullptr);
}

TEST(ResourceLabels, SourceUrlsAndDroppedResources)
{
    ToolDocument doc;
    // The byte e9 is an accented e in Latin-1 but not valid alone in UTF-8, so this row fails if
    // the stored URL is decoded as UTF-8.
    const Object procedural = doc.procedural(0x1, 0, 0, {}, "resource://shelf/caf\xe9");
    EXPECT_EQ(sourceResourceUrl(procedural), QString::fromLatin1("resource://shelf/caf\xe9"));
    EXPECT_EQ(sourceResourceUrl(doc.bitmap(0x1, "/a.png")), "/a.png");
    EXPECT_EQ(sourceResourceUrl(doc.uniform(0x1)), QString());
    EXPECT_EQ(sourceResourceUrl(Object()), QString());
    LogCapture log;
    EXPECT_EQ(sourceResourceUrl(doc.make("DataSourceProcedural")), QString()); // no procedural object
    EXPECT_EQ(log.lines().size(), 1);

    NamedResources resources;
    AbstractResource* rust = resources.add(QStringLiteral("materials/rust.tvs"));
    QMimeData mime;
    EXPECT_TRUE(resourcesFromMimeData(&mime).isEmpty());
    // Three URLs give two entries: the web address is dropped, while the shelf URL that resolves
    // to nothing stays as a null pointer. Whoever walks the list has to check each entry.
    mime.setUrls({ QUrl("resource://shelf/materials/rust.tvs"), QUrl("https://example.org/x.png"),
        QUrl("resource://shelf/missing.tvs") });
    EXPECT_EQ(resourcesFromMimeData(&mime), (QList<AbstractResource*> { rust, nullptr }));
    EXPECT_TRUE(resourcesFromMimeData(nullptr).isEmpty());
}

TEST(DisplayTexts, BlendingModes)
{
    EXPECT_EQ(blendingModeLabel(0), "Disable");
    EXPECT_EQ(blendingModeShortLabel(3), "Drk");
    EXPECT_EQ(blendingModeLabel(10), "Linear dodge (Add)");
    EXPECT_EQ(blendingModeShortLabel(31), "Sadd");
    EXPECT_EQ(blendingModeLabel(32), QString());
    EXPECT_EQ(blendingModeShortLabel(-1), QString());

    const auto [begin, end] = blendingModeMenuOrder();
    // 32 modes and 6 separators; the multiset below then proves that no mode is missing or listed
    // twice.
    ASSERT_EQ(end - begin, 38);
    std::multiset<int> seen(begin, end);
    EXPECT_EQ(seen.count(kBlendingModeMenuSeparator), 6u);
    for (int mode = 0; mode < 32; ++mode)
        EXPECT_EQ(seen.count(mode), 1u) << mode;
    QStringList firstGroup;
    // Has no check against the end, so it relies on a separator following the first group.
    for (const int* it = begin; *it != kBlendingModeMenuSeparator; ++it)
        firstGroup << blendingModeLabel(*it);
    EXPECT_EQ(firstGroup, QStringList({ "Normal", "Passthrough", "Disable", "Replace" }));
}

TEST(DisplayTexts, MeshMapsAndViewerSettings)
{
    // The flag asks for a lower-case first letter, for use within a sentence.
    EXPECT_EQ(meshMapUsageLabel(MeshMapUsage_NormalWorldSpace, true), "world space normal");
    EXPECT_EQ(meshMapUsageLabel(MeshMapUsage_NormalWorldSpace, false), "World space normal");
    // 7 still has an entry, "UNKNOWN", whereas 8 lies past the table and gives an empty string.
    EXPECT_EQ(meshMapUsageLabel(static_cast<MeshMapUsage>(7), false), "UNKNOWN");
    EXPECT_EQ(meshMapUsageLabel(static_cast<MeshMapUsage>(8), false), QString());
    const MeshMapUsage* order = meshMapUsages();
    // The order holds the seven usages 0 to 6 once each, so the one labelled "UNKNOWN" is not
    // offered.
    EXPECT_EQ(std::vector<int>(order, order + 7), (std::vector<int> { 6, 3, 0, 1, 2, 4, 5 }));

    EXPECT_EQ(shadowModeLabel(2), "Lightweight");
    EXPECT_EQ(shadowModeLabel(3), QString());
    EXPECT_EQ(anisotropySamplingLabel(4), "Very High (16spp)");
    EXPECT_EQ(mipmapBiasLabel(3), "3 - Very Sharp (Intensive Performance)");
    EXPECT_EQ(viewModeLabel(1), "Mesh map");
    EXPECT_EQ(viewModeLabel(-1), QString());
    // The key is the channel's bit value written in decimal, not the position of the bit: 0x800
    // gives "2048".
    EXPECT_EQ(channelPreviewKey(0x800), "2048");
    EXPECT_EQ(channelPreviewKey(0x1), "1");
}

TEST(PreviewTooltips, ImagesAndTemplates)
{
    // The tag carries the layout size, so 64 x 32 device pixels at ratio 2 must be written as 32 x
    // 16.
    const QString half = previewImageHtml(pixmap(64, 32, 2.0));
    EXPECT_TRUE(half.startsWith("<img src=\"data:image/png;base64,"));
    EXPECT_TRUE(half.endsWith("\" width=\"32\" height=\"16\">")) << half.right(40).toStdString();
    // 128 / 1.5 is not a whole number, and the size is written with its fraction instead of being
    // rounded to a pixel.
    const QString third = previewImageHtml(pixmap(128, 128, 1.5));
    EXPECT_TRUE(third.endsWith("\" width=\"85.3333\" height=\"85.3333\">")) << third.right(40).toStdString();

    const QPixmap main = pixmap(48, 40, 1.0);
    // The text goes in as markup, so its bold tag survives unescaped.
    const QString single = previewTooltipHtml(main, "<b>Rust</b>");
    EXPECT_EQ(single,
        "<div style=\"margin-right: 2px;\" align=\"center\">" + previewImageHtml(main) + "<br/><b>Rust</b></div>");

    // A "%1" inside a text or a file name stays as written.
    const QPixmap second = pixmap(20, 10, 2.0);
    // Filling a template by chained arg() calls would let a later value replace a marker brought
    // in by an earlier text. The second pixmap is laid out at 10 x 5, yet its PNG keeps all 20 x
    // 10 pixels, as the script confirms at the end.
    const QString pair = previewTooltipHtml(main, "100%1 rust", second, "%2 %1.png");
    EXPECT_EQ(pair,
        "<div style=\"margin-right: 2px;\" align=\"center\">" + previewImageHtml(main)
            + "<br/>100%1 rust<table style=\"margin: 0px auto;\"><tr valign=\"middle\" align=\"center\">"
              "<td valign=\"middle\" align=\"center\">"
            + previewImageHtml(second)
            + "</td><td valign=\"middle\" align=\"center\"><span>%2 %1.png</span></td></tr></table></div>");

    // The images are real PNGs of the pixmaps' pixel sizes.
    EXPECT_EQ(pythonLines(LIMNEX_TEST_DATA_DIR "/tooltip_images.py", pair.toUtf8()),
        QStringList({ "PNG 48x40", "PNG 20x10" }));
}

TEST(SourceIcons, PreviewKeyOfTheMatchingOutput)
{
    ToolDocument doc;
    FakePreviews previews;
    // One colour for each key, so that a single pixel tells which preview was chosen.
    QPixmap red(4, 4), blue(4, 4), grey(4, 4);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    grey.fill(Qt::gray);
    previews.icons.insert("baseColor", QIcon(red));
    previews.icons.insert("height", QIcon(blue));
    previews.icons.insert(kDefaultPreviewKey, QIcon(grey));
    // The provider is registered for the whole program through a plain pointer to a local object,
    // so it has to be taken out again before this test returns.
    setObjectPreviews(&previews);

    const Object source = doc.procedural(0x1 | 0x2);
    Object material = source.getObject("procedural");
    for (const auto& [identifier, channels] : { std::pair<const char*, uint32_t>("baseColor", 0x1),
             std::pair<const char*, uint32_t>("height", 0x2), std::pair<const char*, uint32_t>("rough", 0x100) }) {
        // Three outputs feeding the channels 0x1, 0x2 and 0x100; "rough" has no icon among the
        // previews and so leads to the default one.
        Struct output = doc.context.createStruct("DataProceduralOutput");
        output.setPrimitive("identifier", Primitive(std::string(identifier)));
        output.setPrimitive("channelTypes", Primitive(channels));
        material.appendStruct("outputs", output);
    }
    const auto colourOf = [](const QIcon& icon) { return icon.pixmap(4, 4).toImage().pixelColor(1, 1); };

    LogCapture log;
    // The key's channel 0x2 picks the output "height", and that identifier is the preview key,
    // hence blue.
    EXPECT_EQ(colourOf(sourcePreviewIcon(UniformValue::channelDefault(0x2), source)), QColor(Qt::blue));
    EXPECT_EQ(colourOf(sourcePreviewIcon(stencilSourceKey, source)), QColor(Qt::red)); // all bits: the first output
    // An output whose identifier has no preview: the default one.
    EXPECT_EQ(colourOf(sourcePreviewIcon(UniformValue::channelDefault(0x100), source)), QColor(Qt::gray));
    EXPECT_EQ(previews.asked.front(), source);
    // A uniform source by its own channels.
    const Object uniform = doc.uniform(0x1);
    // Grey and not red: a uniform source has no output identifier to look up, so a channel it does
    // feed still gives the default preview.
    EXPECT_EQ(colourOf(sourcePreviewIcon(UniformValue::channelDefault(0x1), uniform)), QColor(Qt::gray));
    EXPECT_TRUE(log.lines().isEmpty());

    const struct
    {
        const char* name;
        UniformValue key;
        Object source;
        // Number of lines logged; a null source logs one more before the common last line.
        int lines;
    } misses[] = {
        { "uniform lacking the channel", UniformValue::channelDefault(0x2), uniform, 1 },
        { "no output feeds it", UniformValue::channelDefault(0x8), source, 1 },
        { "null source", UniformValue::channelDefault(0x1), Object(), 2 },
    };
    for (const auto& miss : misses) {
        LogCapture missLog;
        EXPECT_TRUE(sourcePreviewIcon(miss.key, miss.source).isNull()) << miss.name;
        const QStringList lines = missLog.lines();
        // Has to be an ASSERT, since first() and last() below need a list that isn't empty.
        ASSERT_EQ(lines.size(), miss.lines) << miss.name << " " << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.last().endsWith("No matching output found!")) << lines.last().toStdString();
        EXPECT_TRUE(lines.first().contains("Previews Utils")) << lines.first().toStdString();
    }
    setObjectPreviews(nullptr);
    // With no provider set, even the source and key that gave blue above yield a null icon.
    EXPECT_TRUE(sourcePreviewIcon(UniformValue::channelDefault(0x2), source).isNull());
}
