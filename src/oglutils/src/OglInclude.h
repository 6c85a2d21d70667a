#pragma once

// The one GL header of the code base. Every file that calls OpenGL includes this and no Qt GL header
// (qopengl.h, QOpenGLContext, QOpenGLFunctions, QOpenGLWidget): those undefine GLEW's macros when they
// follow glew.h, and glew.h refuses to follow them. Code that creates Qt contexts lives in files of its own.
#include <GL/glew.h>
