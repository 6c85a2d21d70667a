/*
 * Sets up what a shader tweak test works on. The constructor registers the classes before it makes
 * the context, shaderData() creates a target in that context, and addTweak() fills the target one
 * tweak at a time. What the code under test logs meanwhile is read back through lines().
 */
#include "ShaderTweaksFixture.h"

#include "data/src/Primitive.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"

namespace Qvx::ShaderTweaksTest {

QVariantMap json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.toVariant().toMap();
}

ShaderTweaksFixture::ShaderTweaksFixture()
{
    PaintData::registerPaintDataClasses();
    registerViewerSettingsClasses();
    context = std::make_unique<DataContext>();
}

ShaderTweaksFixture::~ShaderTweaksFixture() = default;

QStringList ShaderTweaksFixture::lines(const QString& channel)
{
    QStringList out;
    // The recorder is asked for the lines of all channels at once; the choice of channel happens
    // here.
    for (const Recorded& r : log.recorder->taken()) {
        if (r.channel == channel)
            out << QStringLiteral("%1 %2").arg(int(r.severity)).arg(r.message);
    }
    return out;
}

Object ShaderTweaksFixture::shaderData()
{
    Object data = context->createObject("ShaderData");
    EXPECT_TRUE(data.isValid());
    return data;
}

Object ShaderTweaksFixture::addTweak(
    Object owner, const char* className, const std::string& identifier, const Primitive& value)
{
    Object tweak = context->createObject(className);
    tweak.setPrimitive("identifier", Primitive(identifier));
    // A void value leaves the tweak with the value its class gives a new object.
    if (value.type() != PaintData::DataType_Void)
        tweak.setPrimitive("value", value);
    owner.appendObject("tweaks", tweak);
    return tweak;
}

} // namespace Qvx::ShaderTweaksTest
