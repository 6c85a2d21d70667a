#pragma once

// The exclusive handle through which callers hold an analysis record of the paint document (the references
// state of a stack, the data graph): it owns at most one record and frees it through the deleter installed
// with it. An empty handle means that nothing has been computed yet.

#include <memory>

namespace Qvx {
namespace PaintData {

template <typename Record> struct AnalysisDeleter
{
    void (*destroy)(Record*) = nullptr;
    void operator()(Record* record) const noexcept
    {
        if (destroy)
            destroy(record);
    }
};

template <typename Record> using AnalysisHandle = std::unique_ptr<Record, AnalysisDeleter<Record>>;

// A handle holding a new, default-constructed record.
template <typename Record> AnalysisHandle<Record> makeAnalysisRecord()
{
    return AnalysisHandle<Record>(new Record(), AnalysisDeleter<Record> { [](Record* r) { delete r; } });
}

} // namespace PaintData
} // namespace Qvx
