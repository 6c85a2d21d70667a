/*
 * Turns a compiled package into a readable description. The linker takes the package apart and
 * hands its text, assembly and files to callbacks, which store them in a collector on the
 * constructor's stack; the other constructors start from text they are given. All three then go
 * through read, which parses the XML into graphs and afterwards applies the format options to the
 * image outputs. Icons have to be in place before that, because parsing copies each graph's icon
 * out of them.
 */
#include "tavrelair/src/PackageDesc.h"

#include "engines/materialengine/src/TavrelLinker.h"
#include "tavrelair/src/DescriptionReaders.h"
#include "tavrelair/src/TextEncoding.h"
#include "tavrelair/src/ValueTraits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tinyxml.h>

namespace TavrelAir {
namespace {

// One row of the format table. Formats within a class count as interchangeable for the policy: an
// allowed class keeps the exact code, and a replaced one gets the canonical code of its
// substitute. The alternatives are row indices into formatClasses, not format codes, so the order
// of the rows must match the bits of allowedFormatClasses.
struct FormatClass
{
    std::int32_t codes[3];
    // Only this many codes are valid. The remaining slots are zero, and 0 is itself a format code,
    // so a search must stop here.
    int codeCount;
    std::int32_t canonical;
    int alternatives[10];
};

// The engine's pixel formats by class, with the classes to fall back on in order of preference.
const FormatClass formatClasses[11] = {
    { { 0, 4, 8 }, 3, 0, { 6, 5, 4, 2, 7, 9, 1, 3, 8, 10 } },
    { { 12 }, 1, 12, { 0, 3, 8, 10, 4, 6, 5, 2, 7, 9 } },
    { { 16, 20, 24 }, 3, 16, { 9, 7, 0, 6, 5, 4, 3, 10, 8, 1 } },
    { { 28 }, 1, 28, { 10, 8, 2, 9, 7, 1, 0, 4, 6, 5 } },
    { { 1 }, 1, 1, { 6, 5, 0, 2, 7, 9, 1, 3, 8, 10 } },
    { { 5, 9 }, 2, 9, { 6, 4, 0, 2, 7, 9, 1, 3, 8, 10 } },
    { { 13, 17 }, 2, 17, { 5, 4, 0, 2, 7, 9, 1, 3, 8, 10 } },
    { { 80, 84, 88 }, 3, 80, { 9, 2, 0, 6, 5, 4, 8, 10, 3, 1 } },
    { { 92 }, 1, 92, { 10, 7, 9, 3, 2, 1, 0, 4, 6, 5 } },
    { { 64, 68, 72 }, 3, 64, { 7, 2, 0, 6, 5, 4, 10, 8, 3, 1 } },
    { { 76 }, 1, 76, { 9, 8, 7, 3, 2, 1, 0, 4, 6, 5 } },
};

int formatClassOf(std::int32_t format)
{
    for (int c = 0; c < 11; ++c) {
        const FormatClass& entry = formatClasses[c];
        if (std::find(entry.codes, entry.codes + entry.codeCount, format) != entry.codes + entry.codeCount)
            return c;
    }
    // A format outside the table has no class, and applyOptions leaves it as it is.
    return -1;
}

std::size_t childCount(const TiXmlElement* parent, const char* name)
{
    std::size_t count = 0;
    for (const TiXmlElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name))
        ++count;
    return count;
}

// Room for the "count" hint (plus `extra`), but never for more than the children present: the hint is
// outside input.
template <class Vector> void reserveFor(Vector& list, const TiXmlElement* parent, const char* name, int extra)
{
    // The sum is made in 64 bits, so a huge hint plus extra cannot overflow, and a negative one
    // ends as 0. A count of 1000000 over 3 children in an empty list reserves 3. Elements already
    // in the list are added to the limit because reserve takes a total capacity: with 2 global
    // inputs present, 5 children and a count of 5, both sides give 7.
    const std::int64_t hint = std::int64_t(readXmlInteger(parent, "count", 0)) + extra;
    const std::size_t present = childCount(parent, name) + list.size();
    list.reserve(std::min<std::size_t>(std::size_t(std::max<std::int64_t>(hint, 0)), present));
}

// "%f,%f,%f" in the classic locale: components not read stay 0.
void readPhysicalSize(const char* text, float (&size)[3])
{
    size[0] = size[1] = size[2] = 0.f;
    if (!text)
        return;
    istringstream stream { string(text) };
    classicStream(stream);
    for (int i = 0; i < 3; ++i) {
        // Reading stops at the first thing that is not a comma directly after a number: "10,20"
        // gives 10, 20, 0 and "10;20" gives 10, 0, 0.
        if (i > 0 && stream.get() != ',')
            return;
        float value = 0.f;
        if (!(stream >> value))
            return;
        size[i] = value;
    }
}

// What a package push hands back: the description, the assembly and the embedded PNG files.
struct PackageCollector
{
    string xml;
    string assembly;
    PackageDesc::Icons icons;
};

PackageCollector* collectorOf(TavrelLinkerHandle* handle)
{
    // Valid only after the constructor has attached its collector to the handle, which it does
    // before pushing the package.
    void* userData = nullptr;
    tavrelLinkerHandleGetUserData(handle, &userData);
    return static_cast<PackageCollector*>(userData);
}

void collectDescription(TavrelLinkerHandle* handle, const char* xmlText)
{
    collectorOf(handle)->xml = xmlText ? xmlText : "";
}

void collectAssembly(TavrelLinkerHandle* handle, const void* data, size_t size)
{
    collectorOf(handle)->assembly.assign(static_cast<const char*>(data), size);
}

void collectFile(TavrelLinkerHandle* handle, const char16_t* name, const void* data, size_t size)
{
    const std::u16string fileName(name ? name : u"");
    const std::u16string png = u".png";
    // Keeps only names that end in lower-case ".png" with something before it. The full name is
    // the key, since a graph's icon attribute is looked up by it unchanged.
    if (fileName.size() <= png.size() || fileName.compare(fileName.size() - png.size(), png.size(), png) != 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    collectorOf(handle)->icons[fileName].assign(bytes, bytes + size);
}

bool isGlobalInput(const TiXmlElement* input)
{
    const char* identifier = input->Attribute("identifier");
    return identifier && (std::strcmp(identifier, "$time") == 0 || std::strcmp(identifier, "$normalformat") == 0);
}

} // namespace

PackageDesc::PackageDesc() = default;

PackageDesc::PackageDesc(const void* packageBytes, std::size_t size, FormatOptions options)
{
    PackageCollector collector;
    TavrelLinkerContext* context = nullptr;
    TavrelLinkerHandle* handle = nullptr;
    if (tavrelLinkerContextInit(&context, 0x10002, 0) == 0 && context) {
        tavrelLinkerContextSetCallback(
            context, TAVREL_LINKER_CALLBACK_DESCRIPTION, reinterpret_cast<TavrelCallback>(&collectDescription));
        tavrelLinkerContextSetCallback(
            context, TAVREL_LINKER_CALLBACK_ASSEMBLY, reinterpret_cast<TavrelCallback>(&collectAssembly));
        tavrelLinkerContextSetCallback(
            context, TAVREL_LINKER_CALLBACK_FILE, reinterpret_cast<TavrelCallback>(&collectFile));
        if (tavrelLinkerHandleInit(&handle, context) == 0 && handle) {
            tavrelLinkerHandleSetUserData(handle, &collector);
            // The callbacks fill the collector during this push, so its assembly can be moved into
            // the link data right after success. On failure linkData stays null and whatever was
            // collected is dropped.
            if (tavrelLinkerHandlePushAssemblyMemory(handle, packageBytes, size) == 0)
                linkData = frameworkMakeShared<Details::LinkDataAssembly>(std::move(collector.assembly));
            tavrelLinkerHandleRelease(handle);
        }
        tavrelLinkerContextRelease(context);
    }
    // Without link data or a description text there is nothing to parse, and the object keeps its
    // empty graph list.
    if (!linkData || collector.xml.empty())
        return;
    icons = std::move(collector.icons);
    xmlDescription = std::move(collector.xml);
    read(options);
}

PackageDesc::PackageDesc(const void* assemblyBytes, std::size_t size, const char* xmlText, FormatOptions options)
    : xmlDescription(xmlText ? xmlText : "")
    , linkData(frameworkMakeShared<Details::LinkDataAssembly>(assemblyBytes, size))
{
    read(options);
}

// Parses the text again instead of copying the graphs: those of the other description may already
// hold substituted formats, and their parent pointers lead to the other object. The link data is
// shared, not duplicated.
PackageDesc::PackageDesc(const PackageDesc& other, FormatOptions options)
    : xmlDescription(other.xmlDescription)
    , linkData(other.linkData)
    , icons(other.icons)
{
    read(options);
}

PackageDesc::~PackageDesc() = default;

void PackageDesc::read(FormatOptions options)
{
    if (readXml())
        applyOptions(options);
    else
        graphs.clear();
}

void PackageDesc::instantiate(vector<GraphInstance::SPtr>& instances) const
{
    for (const GraphDesc& graph : graphs)
        instances.push_back(GraphInstance::create(&graph));
}

// Fails on malformed XML or when the root, its asmuid or the graphs element is missing. Anything
// else that is absent, such as inputs, groups or presets, just leaves that part of the graph
// empty.
bool PackageDesc::readXml()
{
    graphs.clear();
    TiXmlDocument document;
    document.Parse(xmlDescription.c_str());
    if (document.Error())
        return false;
    const TiXmlElement* root = document.FirstChildElement("tvsdescription");
    if (!root || !root->Attribute("asmuid"))
        return false;
    assetUid = parseUnsigned(root->Attribute("asmuid"));
    const TiXmlElement* graphsElement = root->FirstChildElement("graphs");
    if (!graphsElement)
        return false;

    // These pointers lead into the local document and are valid only within this call. The
    // elements are gathered once but parsed anew for each graph, so every graph gets input objects
    // of its own.
    std::vector<const TiXmlElement*> globals;
    if (const TiXmlElement* global = root->FirstChildElement("global")) {
        if (const TiXmlElement* inputs = global->FirstChildElement("inputs")) {
            for (const TiXmlElement* e = inputs->FirstChildElement("input"); e; e = e->NextSiblingElement("input")) {
                if (isGlobalInput(e))
                    globals.push_back(e);
            }
        }
    }

    reserveFor(graphs, graphsElement, "graph", 0);
    for (const TiXmlElement* element = graphsElement->FirstChildElement("graph"); element;
         element = element->NextSiblingElement("graph")) {
        graphs.emplace_back();
        GraphDesc& graph = graphs.back();
        readAttribute(graph.packageUrl, element, "pkgurl");
        readAttribute(graph.label, element, "label");
        readAttribute(graph.description, element, "description");
        readAttribute(graph.category, element, "category");
        readAttribute(graph.keywords, element, "keywords");
        readAttribute(graph.author, element, "author");
        readAttribute(graph.authorUrl, element, "authorurl");
        readAttribute(graph.userTag, element, "usertag");
        readPhysicalSize(element->Attribute("physicalSize"), graph.physicalSize);
        if (const char* icon = element->Attribute("icon")) {
            try {
                auto it = icons.find(utf8ToWide(icon));
                if (*icon && it != icons.end())
                    graph.iconData = it->second;
            } catch (const std::range_error&) {
                // A name that is not UTF-8 names no icon.
            }
        }
        graph.parent = this;

        if (const TiXmlElement* outputs = element->FirstChildElement("outputs")) {
            reserveFor(graph.outputs, outputs, "output", 0);
            for (const TiXmlElement* e = outputs->FirstChildElement("output"); e; e = e->NextSiblingElement("output")) {
                graph.outputs.emplace_back();
                parseOutputElement(e, graph.outputs.back());
            }
        }
        // A graph without outputs is dropped before its inputs are looked at, so graphs can hold
        // fewer entries than the XML.
        if (graph.outputs.empty()) {
            graphs.pop_back();
            continue;
        }
        // Has to precede the inputs, so that the graph handed to parseInputElement already has its
        // outputs indexed.
        graph.buildOutputIndex();

        for (const TiXmlElement* e : globals) {
            FrameworkPtr<InputDescBase> input = parseInputElement(e, graph);
            // A global input is kept only in graphs where it alters at least one output.
            if (input && !input->alteredOutputUids.empty())
                graph.inputs.push_back(std::move(input));
        }
        // Marks where the graph's own inputs begin. The global inputs before it are left out of
        // the group translation below.
        const std::size_t globalCount = graph.inputs.size();

        std::map<string, string> groupLabels;
        if (const TiXmlElement* groups = element->FirstChildElement("guigroups")) {
            for (const TiXmlElement* e = groups->FirstChildElement("guigroup"); e;
                 e = e->NextSiblingElement("guigroup")) {
                string identifier, label;
                readAttribute(identifier, e, "identifier");
                readAttribute(label, e, "label");
                // With a repeated identifier the first label stays, as emplace does not overwrite.
                groupLabels.emplace(std::move(identifier), std::move(label));
            }
        }

        if (const TiXmlElement* inputs = element->FirstChildElement("inputs")) {
            reserveFor(graph.inputs, inputs, "input", 2);
            for (const TiXmlElement* e = inputs->FirstChildElement("input"); e; e = e->NextSiblingElement("input")) {
                FrameworkPtr<InputDescBase> input = parseInputElement(e, graph);
                if (input)
                    graph.inputs.push_back(std::move(input));
            }
        }
        // Replaces the group identifier by its label: "g1" becomes "Colour" if a guigroup says so.
        // An identifier without a guigroup becomes empty.
        for (std::size_t i = globalCount; i < graph.inputs.size(); ++i) {
            auto it = groupLabels.find(graph.inputs[i]->guiGroup);
            graph.inputs[i]->guiGroup = it != groupLabels.end() ? it->second : string();
        }
        graph.buildInputIndex();
        for (OutputDesc& output : graph.outputs)
            std::sort(output.alteringInputUids.begin(), output.alteringInputUids.end());
        // Presets come last, when the graph passed along has all its inputs and their index.
        if (const TiXmlElement* presets = element->FirstChildElement("tvspresets"))
            parsePresetsElement(graph.presets, presets, graph);
    }
    return true;
}

void PackageDesc::applyOptions(FormatOptions options)
{
    for (GraphDesc& graph : graphs) {
        for (OutputDesc& output : graph.outputs) {
            if (output.type != Image) {
                output.formatOverridden = false;
                continue;
            }
            const std::int32_t oldFormat = output.defaultFormat;
            const std::uint32_t oldMipmaps = output.mipmaps;
            const int formatClass = formatClassOf(output.defaultFormat);
            // The class test must come first, since -1 is no valid shift. Example: format 4 is in
            // class 0; with a mask of 0x30 that class is barred, its first alternative 6 is too,
            // and 5 is allowed, so the output gets format 9. If no alternative is allowed, the
            // format stays.
            if (formatClass >= 0 && !(options.allowedFormatClasses & (1u << formatClass))) {
                for (int alternative : formatClasses[formatClass].alternatives) {
                    if (options.allowedFormatClasses & (1u << alternative)) {
                        output.defaultFormat = formatClasses[alternative].canonical;
                        break;
                    }
                }
            }
            if (options.mipmapMode == 1)
                output.mipmaps = 0;
            else if (options.mipmapMode == 2)
                output.mipmaps = 1;
            // Compares values rather than noting that a rule applied: mode 1 on an output that
            // already had 0 mipmaps does not count as an override.
            output.formatOverridden = output.defaultFormat != oldFormat || output.mipmaps != oldMipmaps;
        }
    }
}

} // namespace TavrelAir
