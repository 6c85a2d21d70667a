#pragma once

#include "data/src/IDataUpdater.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx {

class DataContext;
class DynamicValue;
class TranslatedValue;

// The serializer of one kind of saved document: its current data version and the migration steps that lift
// older stored data to it, one step per earlier version. Each concrete serializer exists once per process (a
// function-local static behind an accessor) and gets its steps before main through DataUpdaterRegistration.
class IDataSerializer
{
public:
    // Called after the steps with the (modifiable) tree; answers whether it changed the tree.
    using PostUpdateHook = std::function<bool(DynamicValue&)>;

    // What a successful read gives: the new context holding the document, and whether migration changed it.
    struct ReadData
    {
        ReadData();
        ReadData(std::unique_ptr<DataContext> context, bool updated);
        ReadData(ReadData&&) noexcept;
        ReadData& operator=(ReadData&&) noexcept;
        ~ReadData();

        std::unique_ptr<DataContext> context;
        bool updated = false;
    };

    IDataSerializer();
    IDataSerializer(const IDataSerializer&) = delete;
    IDataSerializer& operator=(const IDataSerializer&) = delete;
    // Deletes the steps in registration order, then the hook.
    virtual ~IDataSerializer();

    // The current data version; equal to the number of registered steps.
    virtual uint32_t version() const = 0;

    // Takes ownership of the step and returns it. Order is free: steps are found by their source version.
    IDataUpdater* addUpdater(IDataUpdater* step);
    IDataUpdater* addUpdater(std::unique_ptr<IDataUpdater> step);
    const std::vector<std::unique_ptr<IDataUpdater>>& updaters() const { return steps_; }

    void setPostUpdateHook(PostUpdateHook hook);

    // Lifts `tree` from `storedVersion` to version(), one step per version, then runs the hook. Answers whether
    // anything may have changed. A stored version above version() or a version without a registered step
    // throws DataException (nothing is lifted past the gap). A DataException of a step or the hook passes
    // through; any other std::exception becomes a DataException naming the step and the data version.
    bool updateData(DynamicValue& tree, uint64_t storedVersion, DataSerializerUserData* userData) const;

    // ---- binary codec ----

    // Header with version(), then the value. DataException when the value is not an Object, Struct or
    // Primitive, or when the stream fails.
    void binaryEncode(std::ostream& out, const TranslatedValue& value) const;
    static void binaryEncode(std::ostream& out, const TranslatedValue& value, uint32_t dataVersion);
    // Decodes, lifts with updateData and translates; empty when the stream holds no live root object.
    std::optional<ReadData> binaryDecode(std::istream& in, DataSerializerUserData* userData) const;
    // Whether the stored data version is below version(); the stream is sought back to position 0.
    bool isOutdated(std::istream& in, uint32_t* storedVersion = nullptr, uint32_t* currentVersion = nullptr) const;
    // The stored data version; the stream is sought back to position 0.
    uint32_t storedVersion(std::istream& in) const;

private:
    std::vector<std::unique_ptr<IDataUpdater>> steps_;
    PostUpdateHook hook_;
};

// A module-level registration of a migration step, made before main:
//     static const Qvx::DataUpdaterRegistration<_CameraSerializer_3> r3(CameraSerializer::instance());
// Keep registrations in the serializer's own source file: the linker drops unreferenced objects of a static
// library, and that file is always linked in with the serializer.
template <typename Step> class DataUpdaterRegistration
{
public:
    explicit DataUpdaterRegistration(IDataSerializer& serializer)
        : step_(static_cast<Step*>(serializer.addUpdater(std::make_unique<Step>())))
    {
    }
    Step* step() const { return step_; }

private:
    Step* step_;
};

} // namespace Qvx
