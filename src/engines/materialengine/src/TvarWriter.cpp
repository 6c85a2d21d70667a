/*
 * Builds a package in memory from the text of one graph file. writeTvar parses the text, derives
 * an XML description from the parsed graph, and stores both in a 7-Zip archive through libarchive,
 * whose output appendTo collects in a string. The entry names match those that
 * tavrelLinkerHandlePushAssemblyMemory looks for, so the two have to change together.
 */
#include "engines/materialengine/src/TvarWriter.h"

#include "engines/materialengine/src/MaterialGraph.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <locale>
#include <sstream>

namespace TavrelEngine {
namespace {

// Called by libarchive with each block of output; client is the string given to
// archive_write_open. Returning the full length reports the block as completely written.
la_ssize_t appendTo(archive*, void* client, const void* buffer, size_t length)
{
    static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

// Types 0 to 3 hold one to four floats, and types from 8 hold integers, two for type 8 and three
// for type 9; the others give a single integer. Type 2 thus yields three numbers such as 0.5,1,0.
std::string defaultText(const GraphInput& input)
{
    const int count = input.type >= 0 && input.type <= 3 ? input.type + 1 : (input.type >= 8 ? input.type - 6 : 1);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    for (int i = 0; i < count; ++i) {
        if (i)
            text << ',';
        if (input.type >= 0 && input.type <= 3) {
            float value;
            // The default is stored as raw 32-bit words; copying the bytes reads them as a float
            // without converting the number.
            std::memcpy(&value, &input.defaultValue[std::size_t(i)], 4);
            text << value;
        } else {
            std::int32_t value;
            std::memcpy(&value, &input.defaultValue[std::size_t(i)], 4);
            text << value;
        }
    }
    return text.str();
}

std::string description(const Graph& graph)
{
    std::ostringstream xml;
    xml.imbue(std::locale::classic());
    std::string alters;
    // One comma-separated list of all output uids serves each input, so every input is described
    // as altering every output.
    for (const GraphOutput& output : graph.outputs)
        alters += (alters.empty() ? "" : ",") + std::to_string(output.uid);
    // Sizes are kept as powers of two, 256 by 256 unless the graph has a $outputsize input of type
    // 8. Defaults of 10 and 9 there give a width of 1024 and a height of 512 on each image output.
    int log2Width = 8, log2Height = 8;
    for (const GraphInput& input : graph.inputs) {
        if (input.identifier == "$outputsize" && input.type == 8) {
            std::memcpy(&log2Width, &input.defaultValue[0], 4);
            std::memcpy(&log2Height, &input.defaultValue[1], 4);
        }
    }
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tvsdescription asmuid=\"1\">\n  <graphs count=\"1\">\n"
        << "    <graph pkgurl=\"pkg:///" << graph.graphName << "\" label=\"" << graph.graphName << "\">\n"
        << "      <outputs count=\"" << graph.outputs.size() << "\">\n";
    for (const GraphOutput& output : graph.outputs) {
        xml << "        <output uid=\"" << output.uid << "\" identifier=\"" << output.identifier << "\"";
        if (output.kind == GraphOutput::ImageOutput)
            xml << " type=\"5\" format=\"" << output.format << "\" mipmaps=\"" << output.mipmaps << "\" width=\""
                << (1 << log2Width) << "\" height=\"" << (1 << log2Height) << "\"";
        else
            xml << " type=\"0\"";
        // Without usages there are no channels to list, so the element is closed at once and the
        // rest of the loop is skipped.
        if (output.usages.empty()) {
            xml << "/>\n";
            continue;
        }
        xml << ">\n          <outputgui label=\"" << output.identifier << "\">\n            <channels>\n";
        for (const std::string& usage : output.usages)
            xml << "              <channel names=\"" << usage << "\"/>\n";
        xml << "            </channels>\n          </outputgui>\n        </output>\n";
    }
    xml << "      </outputs>\n      <inputs count=\"" << graph.inputs.size() << "\">\n";
    for (const GraphInput& input : graph.inputs) {
        xml << "        <input type=\"" << input.type << "\" identifier=\"" << input.identifier << "\" uid=\""
            << input.uid << "\" alteroutputs=\"" << alters << "\"";
        // Types 5 and 6 get no default attribute, which also keeps them away from defaultText.
        if (input.type != 5 && input.type != 6)
            xml << " default=\"" << defaultText(input) << "\"";
        // An image input takes colour images unless its first component marks it grey (1).
        if (input.type == 5 && input.defaultValue[0] == 1)
            xml << ">\n          <inputgui label=\"" << input.identifier
                << "\" widget=\"image\"><guiimage colortype=\"grayscale\"/></inputgui>\n        </input>\n";
        else
            xml << "/>\n";
    }
    xml << "      </inputs>\n    </graph>\n  </graphs>\n</tvsdescription>\n";
    return xml.str();
}

void addEntry(archive* writer, const std::string& name, const std::string& data)
{
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size has to be set before the header is written, since it tells libarchive how much data
    // belongs to the entry.
    archive_entry_set_size(entry, la_int64_t(data.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, data.data(), data.size());
    archive_entry_free(entry);
}

} // namespace

// Returns the bytes of the package, or an empty string with error set when the text does not
// parse, a name is absent or the archive cannot be closed.
std::string writeTvar(const std::string& graphText, std::string& error)
{
    Graph graph;
    if (!graph.parse(graphText, error))
        return std::string();
    // The package name becomes the file name of the description, and the graph name its URL and
    // label, so neither may be empty.
    if (graph.packageName.empty() || graph.graphName.empty()) {
        error = "the graph file names no package or graph";
        return std::string();
    }
    std::string bytes;
    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    // The string receives output until the writer is closed, so it must outlive the writer and is
    // complete only after a successful close.
    archive_write_open(writer, &bytes, nullptr, &appendTo, nullptr);
    addEntry(writer, "assemblies/content/" + graph.packageName + ".xml", description(graph));
    // The graph text is stored exactly as it was given, not written anew from the parsed graph.
    addEntry(writer, "assemblies/graph.tvg", graphText);
    const bool written = archive_write_close(writer) == ARCHIVE_OK;
    archive_write_free(writer);
    if (!written) {
        error = "the package could not be written";
        return std::string();
    }
    return bytes;
}

} // namespace TavrelEngine
