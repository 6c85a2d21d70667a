/*
 * Keeps the custom parameter interface in step with the shader of the edited material. Signals of
 * the application state lead to a shader id, the id to a URL, and the lookup turns the URL into a
 * QML path. That file is loaded in a fresh engine, and its widget is handed to the shader fetcher
 * once it is ready. One interface exists at a time: the old one is withdrawn and destroyed before
 * the next is built. The free functions at the end find the QML file and choose whose saved
 * settings it takes over.
 */
#include "k7script/src/ShadersCustomGUI.h"

#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"
#include "k7script/src/ScriptConstants.h"
#include "k7script/src/ScriptEngine.h"
#include "log/src/LogManager.h"
#include "shaders/src/ResourceShader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>

namespace Qvx {

namespace {

CustomUiLookup& lookup()
{
    static CustomUiLookup instance;
    return instance;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::ShadersCustomGUI", text);
}

ResourceShaderFetcher* fetcher()
{
    return K7AppState::instance()->resourceShaderFetcher();
}

// One loaded interface: its engine and its widget, the widget going first.
class CustomGUIWidget : public QObject
{
public:
    CustomGUIWidget(const QString& shaderUrl, int shaderId)
        : shaderId_(shaderId)
    {
        // With no lookup set the source is empty, and the object stays without engine and widget,
        // just as for a shader without interface.
        const CustomUiSource source = lookup() ? lookup()(shaderUrl) : CustomUiSource();
        if (source.customUi.isEmpty())
            return;
        const QString path = resolveCustomUiPath(source.customUi, ResourceShader::customUiFolders());
        if (path.isEmpty())
            return;
        const QUrl qml = QUrl::fromLocalFile(path);
        // Cleaning collapses doubled slashes: "ctx" and "/fx/a.glsl" give
        // "customUI/ctx/fx/a.glsl".
        const QString name = QDir::cleanPath(QStringLiteral("customUI/%1/%2").arg(source.authority, source.shelfPath));
        const QString shelfPath = source.shelfPath;
        engine_ = std::make_unique<ScriptEngine>();
        engine_->setupModules(qml, name,
            [shelfPath, path](const QStringList& names) { return chooseCustomUiSettings(names, shelfPath, path); });
        widget_ = engine_->createWidget(qml);
        // The load may already be over when the widget is returned, and then no status signal
        // would follow, so the status is read first and the signal connected only while loading.
        switch (widget_->status()) {
        case QQuickWidget::Ready:
            onReady();
            break;
        case QQuickWidget::Loading:
            connect(
                widget_, &QQuickWidget::statusChanged, this, [this](QQuickWidget::Status s) { onStatusChanged(s); });
            break;
        default:
            onStatusChanged(widget_->status());
        }
    }

    ~CustomGUIWidget() override
    {
        // The QML objects run on the engine, so the widget must go before it. The pointer is null
        // if something else has already deleted the widget, and the delete then does nothing.
        delete widget_.data();
        engine_.reset();
    }

    QQuickWidget* widget() const { return failed_ ? nullptr : widget_.data(); }

private:
    void onReady()
    {
        widget_->setResizeMode(QQuickWidget::SizeRootObjectToView);
        widget_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        widget_->setFixedHeight(widget_->sizeHint().height());
        QQuickItem* root = widget_->rootObject();
        if (root) {
            // The height is fixed, so the widget has to be resized by hand whenever the QML root
            // grows or shrinks.
            connect(root, &QQuickItem::heightChanged, this, [this] {
                if (widget_)
                    widget_->setFixedHeight(widget_->sizeHint().height());
            });
            // The function is optional: an interface that lacks it is still shown, but is not told
            // the shader id. Untyped QML parameters appear as QVariant in the signature, hence the
            // exact text.
            if (root->metaObject()->indexOfMethod("displayShaderParameters(QVariant)") >= 0)
                QMetaObject::invokeMethod(root, "displayShaderParameters", Q_ARG(QVariant, QVariant(shaderId_)));
        }
        if (ResourceShaderFetcher* shaders = fetcher())
            shaders->setShaderParametersWidget(widget_);
        logInfo(kPluginLog,
            tr("Custom UI located at '%1' used for shader parameters display").arg(widget_->source().toString()));
    }

    void onStatusChanged(QQuickWidget::Status status)
    {
        if (status == QQuickWidget::Ready) {
            onReady();
            return;
        }
        if (status == QQuickWidget::Loading)
            return;
        for (const QQmlError& error : widget_->errors())
            logDebugError(kPluginLog).noquote() << error.toString();
        logError(
            kPluginLog, tr("Loading of custom GUI shader located at '%1' failed").arg(widget_->source().toString()));
        // Hidden, not deleted: this may run inside the widget's own signal; both go with this object.
        widget_->hide();
        failed_ = true;
    }

    int shaderId_;
    std::unique_ptr<ScriptEngine> engine_;
    QPointer<QQuickWidget> widget_;
    bool failed_ = false;
};

} // namespace

struct ShadersCustomGUI::Impl_
{
    int shaderId = -1;
    std::unique_ptr<CustomGUIWidget> widget;

    void showShader(int id)
    {
        // Recorded before loading, so an interface that fails to load is not tried again each time
        // a stack with the same id is selected.
        shaderId = id;
        ResourceShaderFetcher* shaders = fetcher();
        // The panel lets go of the old widget before the reset below deletes it.
        if (shaders)
            shaders->setShaderParametersWidget(nullptr);
        widget.reset();
        if (id >= 0 && shaders)
            widget = std::make_unique<CustomGUIWidget>(shaders->shaderUrl(id), id);
    }

    // Gives -1, meaning no interface, for an invalid material or an id that is not stored as an
    // unsigned 64-bit value.
    static int shaderIdOf(const Object& material)
    {
        if (!material.isValid())
            return -1;
        const Primitive id = material.getPrimitive("shaderId");
        const uint64_t* value = id.getIf<uint64_t>();
        return value ? int(*value) : -1;
    }
};

void ShadersCustomGUI::setCustomUiLookup(CustomUiLookup value)
{
    lookup() = std::move(value);
}

ShadersCustomGUI::ShadersCustomGUI(QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    K7AppState* state = K7AppState::instance();
    connect(state, &K7AppState::editedStackChanged, this, [this](const Object& stack) {
        if (!stack.isValid()) {
            showShader(-1);
            return;
        }
        // The stack's parent is taken as its material. Moving between stacks with the same shader
        // id keeps the loaded interface and its state.
        const int id = Impl_::shaderIdOf(stack.parent());
        if (id != impl_->shaderId)
            showShader(id);
    });
    // Ids are not compared here, so the interface is rebuilt even when the id stays the same.
    // Changes to materials other than the edited one are ignored.
    connect(state, &K7AppState::materialShaderChanged, this, [this](const Object& material) {
        if (material == K7AppState::instance()->editedMaterial())
            showShader(Impl_::shaderIdOf(material));
    });
}

ShadersCustomGUI::~ShadersCustomGUI() = default;

void ShadersCustomGUI::showShader(int id)
{
    // Called from signal handlers, and exceptions must not pass through Qt's signal delivery. If
    // building throws, the old interface is already gone and none takes its place.
    try {
        impl_->showShader(id);
    } catch (const std::exception& e) {
        logDebugError(kPluginLog).noquote() << e.what();
    }
}

QQuickWidget* ShadersCustomGUI::widget() const
{
    return impl_->widget ? impl_->widget->widget() : nullptr;
}

// An absolute path is returned without checking that it exists. For relative ones the order of the
// folders decides: with "a.qml" in both the first and the second, the first wins.
QString resolveCustomUiPath(const QString& path, const QStringList& folders)
{
    if (!QDir::isRelativePath(path))
        return path;
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).absoluteFilePath(path);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    logError(kPluginLog, tr("Couldn't find any '%1' file inside these search paths:").arg(path));
    for (const QString& folder : folders)
        logError(kPluginLog, QStringLiteral("- %1").arg(folder));
    return QString();
}

QString chooseCustomUiSettings(const QStringList& names, const QString& shelfPath, const QString& qmlFile)
{
    // The leading slash makes the match start at a whole path component: "fx/a.glsl" matches
    // "customUI/ctx/fx/a.glsl" but not "customUI/ctx/myfx/a.glsl".
    const QString shelfSuffix = QDir::cleanPath(QStringLiteral("/") + shelfPath);
    for (const QString& name : names)
        if (name.endsWith(shelfSuffix))
            return name;
    QString withoutSlash = qmlFile;
    if (withoutSlash.startsWith(QLatin1Char('/')))
        withoutSlash.remove(0, 1);
    if (names.contains(withoutSlash))
        return withoutSlash;
    // Only the last component counts here: "/opt/ui/panel.qml" becomes "/panel.qml". This is the
    // loosest match, so it comes last.
    const QString fileSuffix = QDir::cleanPath(QStringLiteral("/") + qmlFile.section(QLatin1Char('/'), -1));
    for (const QString& name : names)
        if (name.endsWith(fileSuffix))
            return name;
    return QString();
}

} // namespace Qvx
