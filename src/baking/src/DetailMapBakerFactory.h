/*
 * Binds a detail map kind to a baker at compile time: create() makes a DetailMapBaker and stamps
 * the template argument on it, so the aliases below are distinct factory types sharing one body.
 */
#pragma once

// The factories of the ten detail map bakers, one class per kind.

#include "baking/src/AbstractMapBakerFactory.h"
#include "baking/src/DetailMapBaker.h"

#include <new>

namespace Qvx::Baking {

template <DetailMapKind Kind> class DetailMapBakerFactory : public AbstractMapBakerFactory
{
public:
    AbstractMapBaker* create() const override
    {
        // The nothrow form turns a failed allocation into null, which
        // GLMapBakerManager::createBaker() passes on to its caller.
        auto* baker = new (std::nothrow) DetailMapBaker();
        // The kind is set before the baker is handed out, so it is already known when
        // createBaker() goes on to initProperties().
        if (baker)
            baker->setKind(std::int32_t(Kind));
        return baker;
    }
};

using HeightDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Height>;
using NormalDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Normal>;
using ColorDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Color>;
using AODetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::AmbientOcclusion>;
using BentNormalsDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::BentNormals>;
using MaskDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Mask>;
using ThicknessDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Thickness>;
using TextureDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Texture>;
using PositionDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Position>;
using CurvatureDetailMapBakerFactory = DetailMapBakerFactory<DetailMapKind::Curvature>;

} // namespace Qvx::Baking
