/*
 * Packages are built in memory with libarchive and handed to PackageDesc as raw bytes, with no
 * file involved. The checks follow a package from its bytes to the description, assembly and
 * icons, and on to instances and a render result. The last test counts memory blocks through
 * installed callbacks, so everything it creates has to be released before the count is compared
 * with zero.
 */
#include "CountingCallbacks.h"
#include "tavrelair/src/GlobalCallbacks.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/RenderResultNumerical.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace TavrelAir;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Write callback for libarchive: client is the string passed to archive_write_open. Returning the
// full length tells the writer that the whole block was taken; a smaller number would make it
// offer the rest again.
la_ssize_t appendTo(archive*, void* client, const void* buffer, size_t length)
{
    static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

// A package written by libarchive's 7z writer, with folders as entries of their own.
std::string package(const Files& files)
{
    std::string bytes;
    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    // The writer keeps the address of bytes and appends to it until it is closed, so the string
    // must outlive the writer.
    archive_write_open(writer, &bytes, nullptr, &appendTo, nullptr);
    archive_entry* folder = archive_entry_new();
    archive_entry_set_pathname_utf8(folder, "assemblies");
    archive_entry_set_filetype(folder, AE_IFDIR);
    archive_entry_set_perm(folder, 0755);
    archive_write_header(writer, folder);
    archive_entry_free(folder);
    for (const auto& [name, data] : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, la_int64_t(data.size()));
        archive_write_header(writer, entry);
        archive_write_data(writer, data.data(), data.size());
        archive_entry_free(entry);
    }
    // The archive is complete only after closing, which sends the remaining data through appendTo.
    archive_write_close(writer);
    archive_write_free(writer);
    return bytes;
}

// Raw literals do not interpret escapes, so the two UTF-8 bytes of the accented letter stand in an
// ordinary literal between them, and the compiler joins the pieces.
const char* const description = R"(<tvsdescription asmuid="3"><graphs>
  <graph pkgurl="pkg:///a" icon="icons/a.png"><outputs><output uid="1" type="4"/></outputs></graph>
  <graph pkgurl="pkg:///b" icon="icons/b.PNG"><outputs><output uid="1"/></outputs></graph>
  <graph pkgurl="pkg:///c" icon="icons/caf)"
                                "\xC3\xA9"
                                R"(.png"><outputs><output uid="1"/></outputs></graph>
</graphs></tvsdescription>)";

// The assembly has a zero byte in the middle and needs its length given: 5 + 1 + 5 = 11. Without
// it the string would end after "graph".
const Files packageFiles = {
    { "assemblies/content/package.xml", description },
    { "assemblies/graph.tvg", std::string("graph\0bytes", 11) },
    { "icons/a.png", "png of a" },
    { "icons/b.PNG", "png of b" },
    { "icons/caf\xC3\xA9.png", "png of c" },
    { "readme.txt", "not an icon" },
};

TEST(PackageBytesTest, APackageGivesItsDescriptionAssemblyAndPngIcons)
{
    const std::string bytes = package(packageFiles);
    PackageDesc desc(bytes.data(), bytes.size(), FormatOptions());
    ASSERT_NE(desc.linkData, nullptr);
    EXPECT_EQ(*desc.linkData->assemblyData(), string("graph\0bytes", 11));
    EXPECT_EQ(desc.xmlDescription, description);
    EXPECT_EQ(desc.assetUid, 3u);
    ASSERT_EQ(desc.graphs.size(), 3u);

    // Only names ending in ".png", exactly, become icons.
    ASSERT_EQ(desc.icons.size(), 2u);
    EXPECT_EQ(desc.icons.count(u"icons/a.png"), 1u);
    EXPECT_EQ(desc.icons.count(u"icons/caf\u00e9.png"), 1u);
    // Gives the icon bytes that were attached to a graph, as text.
    const auto iconOf = [&](int graph) {
        return std::string(desc.graphs[graph].iconData.begin(), desc.graphs[graph].iconData.end());
    };
    EXPECT_EQ(iconOf(0), "png of a");
    // The second graph names a file ending in ".PNG", which was not taken as an icon, so it has no
    // data although the file is in the package.
    EXPECT_EQ(iconOf(1), "");
    EXPECT_EQ(iconOf(2), "png of c");
}

TEST(PackageBytesTest, BytesThatAreNoPackageGiveAnEmptyDescription)
{
    // A package needs an assembly and one description. The last three cases lack the description,
    // lack the assembly, or hold two descriptions, and each is treated like bytes that are no
    // archive.
    const std::vector<std::string> cases = {
        "",
        "plain text, not an archive",
        package({ { "assemblies/graph.tvg", "g" } }),
        package({ { "assemblies/content/package.xml", description } }),
        package({ { "assemblies/content/one.xml", description }, { "assemblies/content/two.xml", description },
            { "assemblies/graph.tvg", "g" } }),
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        PackageDesc desc(cases[i].data(), cases[i].size(), FormatOptions());
        EXPECT_EQ(desc.linkData, nullptr) << i;
        EXPECT_TRUE(desc.graphs.empty()) << i;
        EXPECT_TRUE(desc.xmlDescription.empty()) << i;
        EXPECT_TRUE(desc.icons.empty()) << i;
    }
    // The assembly without a description text: linked data, nothing read.
    const std::string noText = package({ { "assemblies/content/package.xml", "" }, { "assemblies/graph.tvg", "g" } });
    PackageDesc desc(noText.data(), noText.size(), FormatOptions());
    EXPECT_NE(desc.linkData, nullptr);
    EXPECT_TRUE(desc.graphs.empty());
}

TEST(PackageBytesTest, EveryBlockOfAPackageItsInstancesAndResultsComesBack)
{
    const std::string bytes = package(packageFiles);
    CountingCallbacks callbacks;
    // Installed before the package is created, so that allocation and release both go through the
    // counter.
    InstalledCallbacks installed(&callbacks);
    // Declared outside the block so that the result can outlive the package and its instances.
    RenderResultBase* kept = nullptr;
    {
        auto desc = std::make_unique<PackageDesc>(bytes.data(), bytes.size(), FormatOptions());
        vector<GraphInstance::SPtr> instances;
        desc->instantiate(instances);
        ASSERT_EQ(instances.size(), 3u);
        EXPECT_EQ(desc->instanceCount, 3u);
        OutputInstance* output = instances[0]->outputs[0];
        auto token = Details::RenderToken::create();
        // The token is queued while still empty; the result set on it afterwards is what
        // grabResult hands over.
        output->queueRenderToken(token);
        const int value = 42;
        token->setResult(RenderResultNumericalBase::create(Integer, &value));
        kept = output->grabResult();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(static_cast<RenderResultNumericalBase*>(kept)->getValueAsString(), "42");
        // Instances are released while their description still exists, which brings its count from
        // 3 back to 0.
        instances.clear();
        EXPECT_EQ(desc->instanceCount, 0u);
    }
    // The result outlives its instance and goes back when its holder lets go.
    EXPECT_EQ(callbacks.live.size(), 1u);
    // After grabResult the caller owns the result and has to delete it.
    frameworkDelete(kept);
    EXPECT_TRUE(callbacks.live.empty()) << callbacks.live.size() << " blocks not given back";
    // Guards against an empty pass: if the callbacks were never used, no block would be live
    // either.
    EXPECT_GT(callbacks.allocations, 20);
}

} // namespace
