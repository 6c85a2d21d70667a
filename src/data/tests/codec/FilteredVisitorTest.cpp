/*
 * Checks how FilteredVisitor builds a path for each open member and skips members whose path
 * matches a pattern. RecordingVisitor notes what gets past the filter, and walkPath drives it by
 * opening nested members and closing them in reverse. The tests compare the recorded paths with
 * resolveMemberPath, run a table of patterns under several syntax numbers, and confirm that values
 * of accepted members arrive at the hooks.
 */
#include "data/src/FilteredVisitor.h"

#include "data/src/DataClassType.h"
#include "data/src/Object.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qvx;

namespace {

DataMemberType memberNamed(const std::string& name, const std::string& typeName = "DataType_Float")
{
    DataMemberType m;
    m.name = name;
    m.typeName = typeName;
    return m;
}

// Records which members reach the filtered hooks.
class RecordingVisitor : public FilteredVisitor
{
public:
    using FilteredVisitor::FilteredVisitor;
    // Paths as seen inside the begin hook, where the current path already includes the member
    // being opened.
    std::vector<QString> begun;
    int ended = 0;
    int floats = 0;

protected:
    bool filteredBeginMember(const DataMemberType&) override
    {
        begun.push_back(currentPath());
        // The hook itself refuses nothing, so a false from beginMember can only come from the
        // patterns.
        return true;
    }
    void filteredEndMember(const DataMemberType&) override { ++ended; }
    void filteredVisitFloat(float) override { ++floats; }
};

// Opens the members of `path` one level after the other, answers whether the last was let through, and closes
// them again.
bool walkPath(FilteredVisitor& visitor, const std::vector<std::string>& path)
{
    // All members are built before the first is opened, so the vector does not reallocate while
    // the visitor is being handed references into it.
    std::vector<DataMemberType> members;
    for (const std::string& name : path)
        members.push_back(memberNamed(name));
    bool passed = true;
    std::size_t opened = 0;
    for (; opened < members.size(); ++opened) {
        passed = visitor.beginMember(members[opened]);
        if (!passed) {
            // A refused member is counted as opened as well, because its endMember call is still
            // needed to take its name off the path.
            ++opened;
            break;
        }
    }
    while (opened > 0)
        visitor.endMember(members[--opened]);
    return passed;
}

} // namespace

TEST(FilteredVisitor, PathsMatchUrlResolution)
{
    // The plain step for identifier names and URL resolution give the same paths at every depth.
    RecordingVisitor visitor(QStringList(), 1);
    // Names with a space, a question mark or a colon mean something special in a URL, so they
    // stand beside plain identifiers, and some have a child that must build on their path.
    const std::vector<std::vector<std::string>> names = { { "uid" }, { "materials", "stacks", "uid" },
        { "a_1", "B2", "x" }, { "odd name", "x" }, { "q?x", "y" }, { "p:x" } };
    for (const auto& path : names) {
        visitor.begun.clear();
        walkPath(visitor, path);
        QString expected;
        // Folds the names one at a time, so materials, stacks, uid is expected as /materials,
        // /materials/stacks, /materials/stacks/uid. With no patterns nothing is skipped, and begun
        // has one entry per level.
        for (std::size_t i = 0; i < path.size(); ++i) {
            expected = resolveMemberPath(expected, QString::fromStdString(path[i]));
            EXPECT_EQ(visitor.begun[i], expected);
        }
        EXPECT_EQ(visitor.currentPath(), QString()) << path[0];
    }
    EXPECT_EQ(resolveMemberPath("/materials", "uid"), "/materials/uid");
    EXPECT_EQ(parentMemberPath("/materials/uid"), "/materials");
    EXPECT_EQ(parentMemberPath("/uid"), "");
}

TEST(FilteredVisitor, PatternsSkipMatchingMembers)
{
    // A matching pattern skips the member, so passes is false where the path matches. The
    // look-ahead ^(?!/mdls) matches paths that do not start with /mdls: /name is skipped, while
    // /mdls and /mdls/inner go through. A refused case must be refused at its last name, since the
    // checks below count on every earlier level having passed.
    const struct
    {
        QStringList patterns;
        int syntax;
        std::vector<std::string> path;
        bool passes;
    } cases[] = {
        { { "*/uid" }, 1, { "uid" }, false },
        { { "*/uid" }, 1, { "materials", "stacks", "uid" }, false },
        { { "*/uid" }, 1, { "uidx" }, true },
        { { "*/uid" }, 1, { "UID" }, true }, // wildcards are case-sensitive
        { { "*/u?d" }, 1, { "a", "uxd" }, false },
        { { "*/uid" }, 4, { "a", "uid" }, false },
        { { ".*/uid" }, 0, { "materials", "uidx" }, false }, // syntax 0 searches anywhere
        { { ".*/uid" }, 0, { "UID" }, false }, // and ignores case
        { { "^(?!/mdls)" }, 0, { "name" }, false },
        { { "^(?!/mdls)" }, 0, { "mdls", "inner" }, true },
        { { "/a" }, 2, { "a" }, false }, // fixed string: the whole path
        { { "/a" }, 2, { "b", "a" }, true },
        { { "/a/.*" }, 3, { "a", "b" }, false },
        { { "/a/.*" }, 3, { "b", "a", "c" }, true }, // QRegExp must match the whole path
        { { "*/time", "*/hits" }, 1, { "strokes", "hits" }, false },
        // Look-arounds of plain literals, answered without the expression engine, as the engine would.
        { { "(?<!/materials)(?<!/label)$" }, 0, { "materials" }, true },
        { { "(?<!/materials)(?<!/label)$" }, 0, { "materials", "uid" }, false },
        { { "(?<!/materials)(?<!/label)$" }, 0, { "label", "LABEL" }, true },
        { { "(?<!/materials)(?<!/label)$" }, 0, { "label", "x" }, false },
        { { "(?<!/materials)(?<!/label)$" }, 0, { "xmaterials" }, false },
        { { "(?<!/a.b)$" }, 0, { "aXb" }, true }, // not a plain literal: the expression decides
        { { "^(?!/perChannelBlending)" }, 0, { "perChannelBlending", "opacity" }, true },
        { { "^(?!/perChannelBlending)" }, 0, { "PERCHANNELBLENDING" }, true },
        { { "^(?!/perChannelBlending)" }, 0, { "enabled" }, false },
        { { "^(?!/perChannelBlending)" }, 0, { "perChannelBlendingX" }, true },
    };
    for (const auto& c : cases) {
        RecordingVisitor visitor(c.patterns, c.syntax);
        EXPECT_EQ(walkPath(visitor, c.path), c.passes) << c.patterns.join(",").toStdString() << " " << c.path.back();
        EXPECT_EQ(visitor.begun.size(), c.passes ? c.path.size() : c.path.size() - 1);
        EXPECT_EQ(visitor.ended, static_cast<int>(visitor.begun.size())); // a skipped member gets no end hook
        // Accepted or refused, the walk must leave the path as it was before the first member.
        EXPECT_EQ(visitor.currentPath(), QString());
    }
}

TEST(FilteredVisitor, ValuesAndStructureReachTheHooks)
{
    RecordingVisitor visitor({ "*/uid" }, 1);
    // Its path is /value, which the pattern does not match, so the float below must be passed on.
    const DataMemberType value = memberNamed("value");
    ASSERT_TRUE(visitor.beginMember(value));
    visitor.visitFloat(1.f);
    visitor.endMember(value);
    EXPECT_EQ(visitor.floats, 1);
    // RecordingVisitor does not override anything for objects, so this answer comes from
    // FilteredVisitor itself.
    EXPECT_TRUE(visitor.beginObject(Object()));
}
