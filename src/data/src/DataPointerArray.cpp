/*
 * Owns an ordered list of children through raw pointers in a vector. Children enter and leave as
 * unique_ptr, and null is refused on entry, so cloning can call each child unchecked. Copying
 * builds a complete second list before touching the first.
 */
#include "data/src/DataPointerArray.h"

#include <boost/ptr_container/exception.hpp>

namespace Qvx::PaintData {

namespace {

// Clones of every child, all or nothing: a failing clone deletes those already made.
std::vector<DataContentBase*, DataArenaAllocator<DataContentBase*>> cloneAll(const DataPointerArrayBase& source)
{
    std::vector<std::unique_ptr<DataContentBase>> clones;
    clones.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        clones.emplace_back(source.at(i)->clone());
    std::vector<DataContentBase*, DataArenaAllocator<DataContentBase*>> raw;
    // Reserved up front so that push_back below cannot throw after release() has given up a clone,
    // which would leak it.
    raw.reserve(clones.size());
    for (auto& c : clones)
        raw.push_back(c.release());
    return raw;
}

void refuseNull(const DataContentBase* p, const char* message)
{
    if (!p)
        throw boost::bad_pointer(message);
}

} // namespace

DataPointerArrayBase::DataPointerArrayBase(const DataPointerArrayBase& other)
    : items_(cloneAll(other))
{
}

DataPointerArrayBase::DataPointerArrayBase(DataPointerArrayBase&& other) noexcept
    : items_(std::move(other.items_))
{
    // The source must end up empty, or both arrays would delete the same children.
    other.items_.clear();
}

DataPointerArrayBase& DataPointerArrayBase::operator=(const DataPointerArrayBase& other)
{
    // Clones are made before the previous children go, so assigning from itself works.
    DataPointerArrayBase copy(other);
    // The previous children are now in copy, whose destructor deletes them.
    swap(copy);
    return *this;
}

DataPointerArrayBase& DataPointerArrayBase::operator=(DataPointerArrayBase&& other) noexcept
{
    if (this != &other) {
        clear();
        // clear() has emptied items_, so other is left without children.
        items_.swap(other.items_);
    }
    return *this;
}

DataPointerArrayBase::~DataPointerArrayBase()
{
    clear();
}

void DataPointerArrayBase::pushBack(std::unique_ptr<DataContentBase> owned)
{
    refuseNull(owned.get(), "Null pointer in 'push_back()'");
    // Growing the vector can throw; owned lets go only once the pointer is stored, so a failure
    // still deletes the child.
    items_.push_back(owned.get());
    owned.release();
}

void DataPointerArrayBase::insert(std::size_t index, std::unique_ptr<DataContentBase> owned)
{
    refuseNull(owned.get(), "Null pointer in 'insert()'");
    // An index equal to size() is accepted and appends; replace() and release() refuse it.
    if (index > items_.size())
        throw boost::bad_index("'insert()' out of bounds");
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), owned.get());
    owned.release();
}

std::unique_ptr<DataContentBase> DataPointerArrayBase::replace(
    std::size_t index, std::unique_ptr<DataContentBase> owned)
{
    refuseNull(owned.get(), "Null pointer in 'replace()'");
    if (index >= items_.size())
        throw boost::bad_index("'replace()' out of bounds");
    std::unique_ptr<DataContentBase> previous(items_[index]);
    items_[index] = owned.release();
    return previous;
}

std::unique_ptr<DataContentBase> DataPointerArrayBase::release(std::size_t index)
{
    if (items_.empty())
        throw boost::bad_ptr_container_operation("'release()' on empty container");
    if (index >= items_.size())
        throw boost::bad_index("'release()' out of bounds");
    // Held before erase(), which only removes the pointer: releasing index 1 of [A, B, C] returns
    // B and leaves [A, C].
    std::unique_ptr<DataContentBase> child(items_[index]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return child;
}

void DataPointerArrayBase::erase(std::size_t index)
{
    // The returned unique_ptr is discarded, which deletes the child; errors are those of
    // release().
    release(index);
}

void DataPointerArrayBase::clear() noexcept
{
    for (DataContentBase* child : items_)
        delete child;
    // Drops the dangling pointers but keeps the vector's capacity.
    items_.clear();
}

} // namespace Qvx::PaintData
