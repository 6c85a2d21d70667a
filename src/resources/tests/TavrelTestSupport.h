#pragma once

// Procedural packages made in code: 7z archives written with libarchive's 7z writer, in the container layout
// of the material engine's packages (a description under "assemblies/content/", the graph file).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <archive.h>
#include <archive_entry.h>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::ResourcesTest {

struct GraphSpec
{
    std::string packageUrl; // "pkg://wood"
    std::string label;
    std::string category;
    std::string keywords;
    bool imageOutput = true;
    std::vector<std::string> inputs; // float inputs by identifier
};

inline std::string descriptionXml(const std::vector<GraphSpec>& graphs)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tvsdescription asmuid=\"7\">\n  <graphs count=\""
        + std::to_string(graphs.size()) + "\">\n";
    int uid = 1;
    for (const GraphSpec& g : graphs) {
        xml += "    <graph pkgurl=\"" + g.packageUrl + "\" label=\"" + g.label + "\" category=\"" + g.category
            + "\" keywords=\"" + g.keywords + "\">\n      <outputs>\n";
        const int output = uid++;
        if (g.imageOutput)
            xml += "        <output uid=\"" + std::to_string(output)
                + "\" identifier=\"basecolor\" type=\"5\" format=\"0\" width=\"256\" height=\"256\"/>\n";
        else
            xml += "        <output uid=\"" + std::to_string(output) + "\" identifier=\"mean\" type=\"0\"/>\n";
        xml += "      </outputs>\n      <inputs>\n";
        for (const std::string& input : g.inputs)
            xml += "        <input type=\"0\" identifier=\"" + input + "\" uid=\"" + std::to_string(uid++)
                + "\" alteroutputs=\"" + std::to_string(output) + "\" default=\"0\"/>\n";
        xml += "      </inputs>\n    </graph>\n";
    }
    xml += "  </graphs>\n</tvsdescription>\n";
    return xml;
}

inline la_ssize_t appendToBytes(archive*, void* client, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), int(length));
    return la_ssize_t(length);
}

// A 7z archive of these (name, content) entries, in order.
inline QByteArray sevenZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    QByteArray bytes;
    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    archive_write_open(writer, &bytes, nullptr, &appendToBytes, nullptr);
    for (const auto& [name, content] : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, la_int64_t(content.size()));
        archive_write_header(writer, entry);
        archive_write_data(writer, content.data(), content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return bytes;
}

// The graph file the engine links; the description is what the resources read.
inline const std::string& graphFileText()
{
    static const std::string text = "tavrel-graph 1\npackage p\ngraph wood\ninput 1 0 hardness 0.5\n"
                                    "node disc shape @1\noutput 3 shape image disc 0 1\n";
    return text;
}

// A package with this description, the way the packaging tools lay it out.
inline QByteArray packageWith(const std::string& xml)
{
    return sevenZip({ { "assemblies/content/p.xml", xml }, { "assemblies/graph.tvg", graphFileText() } });
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace Qvx::ResourcesTest
