#pragma once

#include "tavrelair/src/DescriptionReaders.h"

#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

// Parses an XML snippet and keeps the document alive while the test reads its root element.
class XmlSnippet
{
public:
    explicit XmlSnippet(const std::string& text)
    {
        document_.Parse(text.c_str());
        EXPECT_FALSE(document_.Error()) << document_.ErrorDesc() << " in " << text;
    }
    const TiXmlElement* root() const { return document_.RootElement(); }

private:
    TiXmlDocument document_;
};

// A graph with image outputs of the given uids, read and indexed as the package reader does.
inline TavrelAir::GraphDesc graphWithOutputs(std::initializer_list<std::uint32_t> uids)
{
    TavrelAir::GraphDesc graph;
    graph.packageUrl = "pkg://graph";
    for (std::uint32_t uid : uids) {
        graph.outputs.emplace_back();
        graph.outputs.back().uid = uid;
    }
    graph.buildOutputIndex();
    return graph;
}
