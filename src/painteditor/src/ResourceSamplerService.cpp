/*
 * Keeps one process-wide service pointer in a function-local static, which installing swaps and
 * reading returns, without taking ownership or locking.
 */
#include "painteditor/src/ResourceSamplerService.h"

#include <utility>

namespace Qvx {

namespace {
IResourceSamplerService*& installed()
{
    static IResourceSamplerService* service = nullptr;
    return service;
}
} // namespace

IResourceSamplerService* resourceSamplerService()
{
    return installed();
}

IResourceSamplerService* installResourceSamplerService(IResourceSamplerService* service)
{
    return std::exchange(installed(), service);
}

} // namespace Qvx
