#pragma once

// Turns one object of the paint document into the plain tree a script receives: a QVariantMap per object or
// struct keyed by member name, a QVariantList per array, one value per primitive. Unlike the run-time
// DataToVariantVisitor it reads the members of the C++ classes directly: the steps of every class are generated
// when the program is built from the classes' field lists, so no member is looked up by name during a walk.
//
// What the tree holds: every member of every class (base members first), except the painted strokes of brush
// actions; a null owned object leaves no key; weak references are uids; an object of a polymorphic member is
// written with the keys of its exact class when its family lists that class, else with those of the declared
// class; no key names a class. Unsigned members whose key is "channelTypes", "strokeWires" or "tags" become
// lists of flag names, and enumerations their full enumerator names.
//
// One walker per conversion, on the thread that edits the document (it reads without a lock).

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <deque>
#include <variant>

namespace Qvx {

class PaintDataToVariantWalker
{
public:
    // An open node: an object's or struct's map (the root collector too), or an array's list.
    using Node = std::variant<QVariantMap, QVariantList>;

    // The root collector on the node stack, "root" on the key path.
    PaintDataToVariantWalker();
    ~PaintDataToVariantWalker();
    PaintDataToVariantWalker(const PaintDataToVariantWalker&) = delete;
    PaintDataToVariantWalker& operator=(const PaintDataToVariantWalker&) = delete;

    // The map of one object (any class of the paint document that the walk reaches, a texture set for the
    // script API). An exception thrown while converting leaves through, the partial tree released.
    template <typename T> static QVariant toVariant(const T& object);

    void pushKey(const QString& key) { keyPath_.push_back(key); }
    void popKey() { keyPath_.pop_back(); }
    const QString& currentKey() const { return keyPath_.back(); }

    void beginObject() { nodeStack_.emplace_back(std::in_place_index<0>); }
    // `expectedSize` only reserves room in the list.
    void beginArray(int expectedSize = 0)
    {
        nodeStack_.emplace_back(std::in_place_index<1>);
        if (expectedSize > 0)
            std::get<1>(nodeStack_.back()).reserve(expectedSize);
    }
    // Into a map node under the current key (replacing what it held), appended to a list node.
    void store(const QVariant& value);
    // Closes the top node and stores it, moved, into the node below.
    void endNode();
    // By the current key: the names of the set bits for "channelTypes", "strokeWires" and "tags" (the key kept
    // with an empty list when none is known), the number for any other key.
    void storeUInt(uint32_t value);

    // What the root collector holds under "root"; std::bad_variant_access with a list on top.
    QVariant result() const;

    // One object into the top node, under the current key: its map opened, its members walked, closed.
    template <typename T> void walk(const T& object);

    const std::deque<Node>& nodeStack() const { return nodeStack_; }
    const std::deque<QString>& keyPath() const { return keyPath_; }

private:
    // Plain members rather than an Impl_: every member step goes through them, and they are the whole state.
    std::deque<Node> nodeStack_;
    std::deque<QString> keyPath_;
};

} // namespace Qvx
