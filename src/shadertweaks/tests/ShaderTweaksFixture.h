#pragma once

// What the shader tweak tests share: the display-settings and paint-data classes registered, a recorder of the
// "Parameters parser" and "Shaders" lines, and a JSON reader for annotation maps.

#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "log/tests/RecordingDelegate.h"

#include <QJsonDocument>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::ShaderTweaksTest {

// `{"default": 1}` as a variant map, as the annotation parser gives it.
QVariantMap json(const char* text);

class ShaderTweaksFixture : public ::testing::Test
{
protected:
    ShaderTweaksFixture();
    ~ShaderTweaksFixture() override;

    // The lines logged on `channel` since the last call, "<severity> <message>".
    QStringList lines(const QString& channel);
    // A new ShaderData of `context` with tweaks (class name, identifier, value) appended directly.
    Object shaderData();
    Object addTweak(Object owner, const char* className, const std::string& identifier, const Primitive& value);

    std::unique_ptr<DataContext> context;
    GlobalRecorder log;
};

} // namespace Qvx::ShaderTweaksTest
