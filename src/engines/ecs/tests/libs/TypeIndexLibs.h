#pragma once

#include <cstdint>

// Component types asked for from two separate static libraries.
struct TypeIndexProbeA
{
    int value = 0;
};
struct TypeIndexProbeB
{
    float value = 0.f;
};

std::uint32_t libraryAIndexOfA();
std::uint32_t libraryAIndexOfB();
std::uint32_t libraryBIndexOfA();
std::uint32_t libraryBIndexOfB();
