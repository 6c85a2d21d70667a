#pragma once

// What goes wrong with a user shader, as log lines on "ResourceShader": the compiler and linker logs of a
// build, split into errors and warnings, and the annotation errors of each stage. Diagnostics never change
// the outcome of the build that produced them. The functions keep no state; any thread may call them.
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/ShaderDescription.h"
#include "shaders/src/ShaderLog.h"

#include <QString>
#include <QStringList>
#include <string>

namespace Qvx::OGLHelpers {

extern const QString resourceShaderChannel; // "ResourceShader"

// One error line per annotation error: "file:line | message" (the column is not printed).
void addAnnotationErrors(const QList<ShaderAnnotationError>& errors, const QStringList& files, ShaderLog& log);

// Splits a compiler or linker log into lines and prints them as one block titled `title`: lines mentioning
// "deprecated" (any case) and the drivers' "---------", "Vertex info" and "Fragment info" lines are dropped,
// lines mentioning "error" (any case) are errors, the others warnings. An empty log prints nothing.
void addCompilerOutput(const QString& title, const std::string& output, const QStringList& files);

// The non-empty logs of the record: "VS compile log" with the vertex stage's files, "FS compile log" (every
// other stage) with the fragment stage's files, "Program link log" without files.
void report(const OglUtils::OglProgramErrors& errors, const ShaderDescriptions& descriptions);

// The annotation errors of one stage as one block titled `title`; nothing when it has none.
void logAnnotationErrors(const QString& title, const ShaderDescription& description);

} // namespace Qvx::OGLHelpers
