// How long the application takes from its process start to the first frame of the 3D view that shows a mesh opened
// from the command line (`--mesh`), against a bare program of the same run: a QApplication, a window with a
// QOpenGLWidget, the same mesh imported by Assimp and drawn once. Each iteration is a new process of this program in
// one of the two roles, with settings, data and temporary folders of its own; the time is taken when the process
// prints its first-frame line. The application's role also reports when it started, when the project was open and
// when its 3D view's first frame came, as counters; the aggregates give the median of five runs. Run under Xvfb
// (xvfb-run).
#include "BenchHome.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/ApplicationStartup.h"
#include "painteditor/src/PaintViewer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kRoleVariable = "LIMNEX_FIRST_FRAME_BENCH_ROLE";
// A glTF 2 box of Assimp's test models (assimp-testmodels), a mesh neither of the two programs made.
const char kMesh[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf";
const char kFrameLine[] = "first-frame";

QElapsedTimer& sinceMain()
{
    static QElapsedTimer clock;
    return clock;
}

// One line on standard output: "<what> <milliseconds since main>", flushed at once so the parent's clock sees it.
void mark(const char* what)
{
    std::printf("%s %lld\n", what, static_cast<long long>(sinceMain().elapsed()));
    std::fflush(stdout);
}

// The application's factories, watching for the 3D view's first frame once the project is open.
class MarkFirstFrame : public Qvx::StartupFactories
{
public:
    MarkFirstFrame(int& argc, char** argv)
        : application_(argc, argv, QStringLiteral("quarvex.example"))
    {
    }
    Qvx::StartupOutcome make(Qvx::StartupItem item, Qvx::StartupOptions& options) override
    {
        if (item == Qvx::StartupItem::EventLoop) {
            Qvx::K7CoreApplication_* core = Qvx::K7CoreApplication_::instance();
            QObject::connect(core, &Qvx::K7CoreApplication_::applicationStarted, qApp, [] { mark("started"); });
            QObject::connect(core, &Qvx::K7CoreApplication_::projectOpened, qApp, [] {
                mark("opened");
                watchViewer();
            });
        }
        return application_.make(item, options);
    }

private:
    // The 3D view's next frame is the first to show the opened mesh.
    static void watchViewer()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* viewer = qobject_cast<Qvx::PaintViewer*>(widget);
            if (!viewer || viewer->isTextureView())
                continue;
            auto done = std::make_shared<bool>(false);
            QObject::connect(viewer, &QOpenGLWidget::frameSwapped, qApp, [done] {
                if (*done)
                    return;
                *done = true;
                mark(kFrameLine);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
            viewer->updateWholeView();
            return;
        }
        std::printf("no 3D view\n");
        QCoreApplication::exit(4);
    }

    Qvx::ApplicationStartup application_;
};

int runApplicationRole(int argc, char** argv)
{
    MarkFirstFrame factories(argc, argv);
    return Qvx::runStartup(factories);
}

// The least a program drawing that mesh does: its triangles in one colour, with a perspective camera.
class MeshWidget : public QOpenGLWidget, protected QOpenGLExtraFunctions
{
public:
    explicit MeshWidget(std::vector<float> positions)
        : positions_(std::move(positions))
    {
    }
    ~MeshWidget() override
    {
        makeCurrent();
        buffer_.destroy();
        vao_.destroy();
        doneCurrent();
    }

protected:
    void initializeGL() override
    {
        initializeOpenGLFunctions();
        program_.addShaderFromSourceCode(QOpenGLShader::Vertex,
            "#version 330 core\nlayout(location = 0) in vec3 p;\nuniform mat4 m;\n"
            "void main() { gl_Position = m * vec4(p, 1.0); }\n");
        program_.addShaderFromSourceCode(
            QOpenGLShader::Fragment, "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.8, 0.8, 0.8, 1.0); }\n");
        program_.link();
        vao_.create();
        vao_.bind();
        buffer_.create();
        buffer_.bind();
        buffer_.allocate(positions_.data(), int(positions_.size() * sizeof(float)));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        vao_.release();
    }
    void paintGL() override
    {
        glClearColor(0.2f, 0.2f, 0.2f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        QMatrix4x4 matrix;
        matrix.perspective(45.f, float(width()) / float(std::max(1, height())), 0.1f, 100.f);
        matrix.lookAt(QVector3D(2.f, 2.f, 3.f), QVector3D(), QVector3D(0.f, 1.f, 0.f));
        program_.bind();
        program_.setUniformValue("m", matrix);
        vao_.bind();
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions_.size() / 3));
        vao_.release();
    }

private:
    std::vector<float> positions_;
    QOpenGLShaderProgram program_;
    QOpenGLVertexArrayObject vao_;
    QOpenGLBuffer buffer_;
};

int runBareRole(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(kMesh, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
    if (!scene)
        return 3;
    std::vector<float> positions;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            for (unsigned i = 0; i < mesh->mFaces[f].mNumIndices; ++i) {
                const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[i]];
                positions.insert(positions.end(), { v.x, v.y, v.z });
            }
    }
    MeshWidget window(std::move(positions));
    window.resize(1280, 800);
    QObject::connect(&window, &QOpenGLWidget::frameSwapped, &app, [] {
        mark(kFrameLine);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    window.show();
    return QApplication::exec();
}

struct Run
{
    double firstFrameSeconds = 0;
    // The child's own marks, in milliseconds since its main().
    std::map<std::string, double> marks;
};

// One process of this program in `role`, timed up to its first-frame line; then left to quit.
bool timeRun(const char* role, Run& run, QString& error)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/limnex-first-frame-bench-XXXXXX"));
    QProcessEnvironment environment = Qvx::bench::benchEnvironment(home, QStringLiteral(LIMNEX_GL_ENGINE));
    environment.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
    // The first-run dialogs stay away.
    QSettings settings(home.filePath(QStringLiteral("config/Quarvex/Tavrel Limnex.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("WelcomeScreen/dontDisplay"), true);
    settings.setValue(QStringLiteral("GPUIssuesCheck/DoNotDisplay"), true);
    settings.sync();

    const QStringList arguments = qstrcmp(role, "application") == 0
        ? QStringList { QStringLiteral("--disable-version-checking"), QStringLiteral("--mesh"),
              QString::fromLatin1(kMesh), home.filePath(QStringLiteral("home/model.tlp")) }
        : QStringList();
    QProcess process;
    process.setProcessEnvironment(environment);
    // What the child logs would fill an unread pipe; its marks come on standard output.
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray printed;
    bool seen = false;
    while (!seen && !clock.hasExpired(180000)) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            break;
        printed += process.readAllStandardOutput();
        if (printed.contains(kFrameLine)) {
            run.firstFrameSeconds = clock.nsecsElapsed() * 1e-9;
            seen = true;
        }
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    printed += process.readAllStandardOutput();
    if (seen && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        error = QStringLiteral("%1 run did not quit cleanly after its first frame (%2)")
                    .arg(QString::fromLatin1(role))
                    .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1);
        return false;
    }
    if (!seen) {
        error = QStringLiteral("%1 run showed no frame (%2): %3")
                    .arg(QString::fromLatin1(role))
                    .arg(process.exitCode())
                    .arg(QString::fromLocal8Bit(printed.right(2000)));
        return false;
    }
    for (const QByteArray& line : printed.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 2)
            run.marks[words[0].toStdString()] = words[1].toDouble();
    }
    return true;
}

void runRole(benchmark::State& state, const char* role)
{
    if (!QFileInfo::exists(QString::fromLatin1(kMesh))) {
        state.SkipWithError("assimp-testmodels is not installed");
        return;
    }
    std::map<std::string, double> marks;
    for (auto _ : state) {
        Run run;
        QString error;
        if (!timeRun(role, run, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(run.firstFrameSeconds);
        marks = run.marks;
    }
    for (const auto& [what, ms] : marks)
        state.counters[what + "_ms"] = ms;
}

void BM_ApplicationStartToFirstMeshFrame(benchmark::State& state)
{
    runRole(state, "application");
}
BENCHMARK(BM_ApplicationStartToFirstMeshFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BareQtAssimpStartToFirstMeshFrame(benchmark::State& state)
{
    runRole(state, "bare");
}
BENCHMARK(BM_BareQtAssimpStartToFirstMeshFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    sinceMain().start();
    const QByteArray role = qgetenv(kRoleVariable);
    if (role == "application")
        return runApplicationRole(argc, argv);
    if (role == "bare")
        return runBareRole(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
