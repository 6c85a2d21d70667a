#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine entry points this test program links: a double that records each call by entry name.
namespace EngineDouble {

constexpr std::uint32_t version = 0x10008;
constexpr std::uint32_t engineWord = 0xC0DE;

struct Call
{
    std::string name;
    std::uint32_t argument = 0;
};

std::vector<Call> calls();
void clearCalls();

} // namespace EngineDouble
