#pragma once

#include "engines/collision/src/Container.h"
#include "engines/collision/src/Model.h"

#include <cstdint>

namespace Opcode {

// Bits of a collider's flags word.
enum ColliderFlag : std::uint32_t
{
    FlagFirstContact = 0x1, // stop at the first contact
    FlagTemporalCoherence = 0x2,
    FlagContact = 0x4, // the last query found something
    FlagTemporalHit = 0x8, // the last query was answered from its cache; cleared with FlagContact
    FlagNoPrimitiveTests = 0x10,
};

// State every collider shares: its flags and the model (and mesh interface) of the query under way. A collider
// keeps per-query state: one thread at a time.
class Collider
{
public:
    Collider() = default;
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;
    virtual ~Collider() = default;

    // A message when the settings cannot work together, else null.
    virtual const char* checkSettings() const { return nullptr; }

    void setFirstContact(bool on) { setFlag(FlagFirstContact, on); }
    void setTemporalCoherence(bool on) { setFlag(FlagTemporalCoherence, on); }
    void setPrimitiveTests(bool on) { setFlag(FlagNoPrimitiveTests, !on); }
    bool primitiveTests() const { return !(flags_ & FlagNoPrimitiveTests); }
    bool contactFound() const { return flags_ & FlagContact; }
    std::uint32_t flags() const { return flags_; }

protected:
    void setFlag(std::uint32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
    // Keeps the model and its mesh interface; false when either is missing.
    bool setupModel(const Model* model)
    {
        model_ = model;
        mesh_ = model ? model->meshInterface() : nullptr;
        return model_ && mesh_;
    }
    void clearStatus() { flags_ &= ~(FlagContact | FlagTemporalHit); }

    std::uint32_t flags_ = 0;
    const Model* model_ = nullptr;
    const MeshInterface* mesh_ = nullptr;
};

// A collider that reports the triangles touching a volume into a container.
class VolumeCollider : public Collider
{
public:
    std::uint32_t boxTestCount() const { return boxTests_; }
    std::uint32_t primitiveTestCount() const { return primitiveTests_; }
    Container* touchedPrimitives() const { return touched_; }

protected:
    void resetCounters()
    {
        boxTests_ = 0;
        primitiveTests_ = 0;
    }
    void report(std::uint32_t triangle)
    {
        flags_ |= FlagContact;
        touched_->add(triangle);
    }
    // Reports every triangle under a node.
    void dump(std::uint32_t node)
    {
        flags_ |= FlagContact;
        model_->tree().dump(node, [this](std::uint32_t triangle) { touched_->add(triangle); });
    }

    Container* touched_ = nullptr;
    std::uint32_t boxTests_ = 0;
    std::uint32_t primitiveTests_ = 0;
};

} // namespace Opcode
