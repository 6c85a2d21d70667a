#pragma once

#include "paintengine/src/strokes/EngineStampsConsumerInterface.h"

#include <cstdint>

namespace Qvx::PaintData {
class DataStroke;
}

namespace Qvx::PaintEngine {

class EngineBrushContext;

// What a stamp consumer hands an evaluator for one evaluation.
template <typename Page> struct EngineStampRequest
{
    // Told about the stamps written.
    EngineStampsConsumerInterface<Page>* consumer = nullptr;
    // The consumer's position: the end() it took from this evaluator last time (for stroke evaluators the
    // absolute index of the first stamp it has not processed); a rewind may lower it.
    uint64_t target = 0;
    // The action's strokes, in order, and the half-open range of them this evaluator covers.
    const PaintData::DataStroke* const* strokesBegin = nullptr;
    const PaintData::DataStroke* const* strokesEnd = nullptr;
    uint64_t strokeFirst = 0;
    uint64_t strokeLast = 0;
    EngineBrushContext* brush = nullptr;
};

} // namespace Qvx::PaintEngine
