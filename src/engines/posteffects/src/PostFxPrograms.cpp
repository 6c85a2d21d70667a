#include "engines/posteffects/src/PostFxPrograms.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

static void initPostFxResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace.
    Q_INIT_RESOURCE(postfx);
}

namespace PostFx {

namespace {

GLuint compile(GLenum stage, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("postfx: no stage %s", qPrintable(path));
        return 0;
    }
    const QByteArray text = file.readAll();
    const char* source = text.constData();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        qWarning("postfx: %s: %s", qPrintable(path), log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(const QString& vertexPath, const QString& fragmentPath)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexPath);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentPath);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            qWarning("postfx: link: %s", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

} // namespace

bool Programs::build()
{
    if (grade_)
        return true;
    initPostFxResources();
    grade_ = link(QStringLiteral(":/postfx/grade.vert.glsl"), QStringLiteral(":/postfx/grade.frag.glsl"));
    if (grade_ && !vertexArray_)
        glGenVertexArrays(1, &vertexArray_);
    return grade_ != 0;
}

void Programs::release()
{
    if (grade_)
        glDeleteProgram(grade_);
    if (vertexArray_)
        glDeleteVertexArrays(1, &vertexArray_);
    grade_ = vertexArray_ = 0;
}

void Programs::drawGrade(const GradePass& pass)
{
    glUseProgram(grade_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pass.source);
    glUniform1i(glGetUniformLocation(grade_, "sourceTex"), 0);
    glUniform1f(glGetUniformLocation(grade_, "exposure"), pass.exposure);
    glUniform1i(glGetUniformLocation(grade_, "toneFunction"), pass.function);
    glUniform1f(glGetUniformLocation(grade_, "mappingFactor"), pass.mappingFactor);
    glUniform1f(glGetUniformLocation(grade_, "gamma"), pass.gamma);
    glUniformMatrix4fv(glGetUniformLocation(grade_, "colorMatrix"), 1, GL_FALSE, pass.colorMatrix.data());
    glUniform1f(glGetUniformLocation(grade_, "vignetteStrength"), pass.vignetteStrength);
    glUniform1f(glGetUniformLocation(grade_, "vignetteFovDependence"), pass.vignetteFovDependence);
    glUniform1f(glGetUniformLocation(grade_, "fovY"), pass.fovY);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

} // namespace PostFx
