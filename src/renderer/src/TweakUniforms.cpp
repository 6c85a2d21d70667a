/*
 * Uploads the "value" member of a tweak object to a GL program uniform. A caller that knows the
 * tweak's class uses setUniformFromTweak; one that knows just the uniform's GL type uses
 * setUniformFromTweakOfType, which picks the class from it. Both end in a TweakUpload
 * specialisation, which pairs the getter for that class with the matching uniform setter, after a
 * check that the object really has that class.
 */
#include "renderer/src/TweakUniforms.h"

#include "paintdata/src/DataTweaks.h"

namespace Qvx {

namespace {

using OglUtils::OglProgram;

// Left undefined, so that a tweak class without a specialisation below fails to compile instead of
// uploading nothing at run time.
template <typename Tweak> struct TweakUpload;

template <> struct TweakUpload<PaintData::DataTweakBool>
{
    // GLSL bool uniforms can be set through the integer call, so true goes up as 1 and false as 0.
    static void apply(OglProgram::Uniform u, const Object& t) { OglUtils::setInt(u, t.getBool("value") ? 1 : 0); }
};
template <> struct TweakUpload<PaintData::DataTweakInt>
{
    static void apply(OglProgram::Uniform u, const Object& t) { OglUtils::setInt(u, t.getIntMember("value")); }
};
template <> struct TweakUpload<PaintData::DataTweakInt2>
{
    static void apply(OglProgram::Uniform u, const Object& t)
    {
        // The pointer from data() is used within this one expression, so it stays valid even if
        // the getter returns a temporary. The other vector forms rely on the same.
        OglUtils::setIVec2(u, t.getInt2Member("value").data());
    }
};
template <> struct TweakUpload<PaintData::DataTweakInt3>
{
    static void apply(OglProgram::Uniform u, const Object& t)
    {
        OglUtils::setIVec3(u, t.getInt3Member("value").data());
    }
};
template <> struct TweakUpload<PaintData::DataTweakInt4>
{
    static void apply(OglProgram::Uniform u, const Object& t)
    {
        OglUtils::setIVec4(u, t.getInt4Member("value").data());
    }
};
template <> struct TweakUpload<PaintData::DataTweakFloat>
{
    static void apply(OglProgram::Uniform u, const Object& t) { OglUtils::setFloat(u, getFloatPrimitive(t, "value")); }
};
template <> struct TweakUpload<PaintData::DataTweakFloat2>
{
    static void apply(OglProgram::Uniform u, const Object& t)
    {
        OglUtils::setVec2(u, t.getFloat2Member("value").data());
    }
};
template <> struct TweakUpload<PaintData::DataTweakFloat3>
{
    static void apply(OglProgram::Uniform u, const Object& t)
    {
        OglUtils::setVec3(u, t.getFloat3Member("value").data());
    }
};
template <> struct TweakUpload<PaintData::DataTweakFloat4>
{
    static void apply(OglProgram::Uniform u, const Object& t)
    {
        OglUtils::setVec4(u, t.getFloat4Member("value").data());
    }
};

} // namespace

template <typename Tweak> void setUniformFromTweak(OglProgram::Uniform uniform, const Object& tweak)
{
    // The getter in apply expects a "value" of this class's type, so a tweak of another class is
    // left out and the uniform keeps what it held.
    if (!Object::isExactly<Tweak>(tweak))
        return;
    TweakUpload<Tweak>::apply(uniform, tweak);
}

// The template's body is in this source file, so other files can link only against the nine
// instantiations listed here; a new tweak class needs a line here as well as a TweakUpload.
template void setUniformFromTweak<PaintData::DataTweakBool>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakInt>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakInt2>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakInt3>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakInt4>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakFloat>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakFloat2>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakFloat3>(OglProgram::Uniform, const Object&);
template void setUniformFromTweak<PaintData::DataTweakFloat4>(OglProgram::Uniform, const Object&);

// The result tells whether the GL type is supported, not whether a value was uploaded: GL_FLOAT
// with a DataTweakInt returns true, yet the class check leaves the uniform untouched.
bool setUniformFromTweakOfType(GLenum glType, OglProgram::Uniform uniform, const Object& tweak)
{
    switch (glType) {
    case GL_INT:
        setUniformFromTweak<PaintData::DataTweakInt>(uniform, tweak);
        return true;
    case GL_FLOAT:
        setUniformFromTweak<PaintData::DataTweakFloat>(uniform, tweak);
        return true;
    case GL_FLOAT_VEC2:
        setUniformFromTweak<PaintData::DataTweakFloat2>(uniform, tweak);
        return true;
    case GL_FLOAT_VEC3:
        setUniformFromTweak<PaintData::DataTweakFloat3>(uniform, tweak);
        return true;
    case GL_FLOAT_VEC4:
        setUniformFromTweak<PaintData::DataTweakFloat4>(uniform, tweak);
        return true;
    case GL_INT_VEC2:
        setUniformFromTweak<PaintData::DataTweakInt2>(uniform, tweak);
        return true;
    case GL_INT_VEC3:
        setUniformFromTweak<PaintData::DataTweakInt3>(uniform, tweak);
        return true;
    case GL_INT_VEC4:
        setUniformFromTweak<PaintData::DataTweakInt4>(uniform, tweak);
        return true;
    case GL_BOOL:
        setUniformFromTweak<PaintData::DataTweakBool>(uniform, tweak);
        return true;
    // Matrices, samplers and bool vectors such as GL_BOOL_VEC2 end here, with nothing uploaded.
    default:
        return false;
    }
}

} // namespace Qvx
