#pragma once

#include "data/src/DynamicValueVisitor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qvx {

// The caller's context for one document being read (a loader derives its own); every migration step receives it
// unchanged. Serializers neither own nor inspect it.
class DataSerializerUserData
{
public:
    DataSerializerUserData() = default;
    DataSerializerUserData(const DataSerializerUserData&) = delete;
    DataSerializerUserData& operator=(const DataSerializerUserData&) = delete;
    virtual ~DataSerializerUserData() = default;
};

// One migration step of a versioned serializer: rewrites a decoded tree in place from sourceVersion() to the next
// version. Step classes are named after their serializer with the source version appended
// (_CameraSerializer_0, _CameraSerializer_1, ...) and hold no state.
class IDataUpdater
{
public:
    IDataUpdater() = default;
    IDataUpdater(const IDataUpdater&) = delete;
    IDataUpdater& operator=(const IDataUpdater&) = delete;
    virtual ~IDataUpdater() = default;

    // `userData` may be null.
    virtual void update(DynamicValue& tree, DataSerializerUserData* userData) = 0;
    virtual uint32_t sourceVersion() const = 0;

    // A step whose whole work is one walk of class rules with local actions may describe that walk, so that
    // the chain runs several consecutive steps in one walk (IDataSerializer::updateData). Returns false (the
    // default) for a step that must run on its own.
    struct Walk;
    virtual bool describeWalk(Walk& walk) const;
};

// The walk of a step: its rules in order, each for the classes a name or whole-name pattern ("DataLayer.*")
// gives, whose actions edit only the node they are given and what lies below it and keep no reference into the
// tree (DynamicValueVisitor::setLocalActions). Below a matched node, `touchedBelow` names (in the same way) every
// class of the dictionaries that already exist there and that an action reads, writes or removes, and
// `createdBelow` every class of the dictionaries an action makes; primitives, the node's own members and its own
// class are not listed; a subtree moved unchanged to another place below the node is not touched (the walk goes
// on into it there). An action that reaches a dictionary of no class, or the enclosing one, does not belong in a
// described walk.
struct IDataUpdater::Walk
{
    struct Rule
    {
        std::string classes;
        DynamicValueVisitor::ClassTest test;
        DynamicValueVisitor::Action action;
    };
    std::vector<Rule> rules;
    std::vector<std::string> touchedBelow;
    std::vector<std::string> createdBelow;

    // Whether this walk may run in one walk after `earlier` (node by node, the earlier step's actions first)
    // with the same result as after it: what this one touches or creates below a node, the earlier one does not
    // match; what this one touches, the earlier one neither touches nor creates; what this one creates, the
    // earlier one does not touch. Patterns that are not a name or a name followed by ".*" are taken to meet
    // every class.
    bool mayFollowInOneWalk(const Walk& earlier) const;
    // One visitor with local actions and the rules of `walks`, in order, run once over the root.
    static void run(DynamicValue& root, const std::vector<const Walk*>& walks);
    // The walk the step describes, run on its own.
    static void runStep(const IDataUpdater& step, DynamicValue& root);
};

} // namespace Qvx
