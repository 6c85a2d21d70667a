//- Tavrel Limnex shader library: shader-extensions.glsl
//- The extension header every stage imports first, before any declaration.
//-   FEATURE_BINDLESS_TEXTURE: every sampler uniform is a bindless sampler
//-   GLSL below 400: textureQueryLod() is the ARB extension's textureQueryLOD()

#ifdef FEATURE_BINDLESS_TEXTURE
#extension GL_ARB_bindless_texture : require
#endif
#if __VERSION__ < 400
#extension GL_ARB_texture_query_lod : enable
#define textureQueryLod textureQueryLOD
#endif
#ifdef FEATURE_BINDLESS_TEXTURE
layout(bindless_sampler) uniform;
#endif
