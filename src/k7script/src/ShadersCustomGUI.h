#pragma once

// A shader may bring its own QML interface for its parameters (its "custom-ui" file). While the edited texture
// set uses such a shader, the interface is loaded in a script engine of its own, set up like a plug-in named
// "customUI/<resource context>/<shelf path>", put into the shader parameters panel through the application
// state's shader fetcher, and asked to show the shader instance's parameters ("displayShaderParameters").
// Failures are logged on "Plugin" and leave the panel's custom area empty.
//
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QQuickWidget;

namespace Qvx {

// Where a shader's interface comes from: its "custom-ui" path (relative ones are looked for in the "custom-ui"
// folders of the shelves), the resource context and the shader's path on its shelf.
struct CustomUiSource
{
    QString customUi;
    QString authority;
    QString shelfPath;
};
// Answers the source of the shader at the URL; an empty `customUi` for a shader without interface.
using CustomUiLookup = std::function<CustomUiSource(const QString& shaderUrl)>;

class ShadersCustomGUI : public QObject
{
    Q_OBJECT

public:
    // Reading a shader's program meta data comes with the viewer's shader fetcher; until a lookup is set no
    // shader has an interface.
    static void setCustomUiLookup(CustomUiLookup lookup);

    explicit ShadersCustomGUI(QObject* parent = nullptr);
    ~ShadersCustomGUI() override;

    // Shows the interface of the shader instance `id` (-1: none), replacing the one shown.
    void showShader(int id);
    // The interface's widget while one is loaded or shown; null otherwise.
    QQuickWidget* widget() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The absolute path of a relative `path` in the first of `folders` that has it; `path` itself when it is
// absolute; empty, with the folders logged, when no folder has it.
QString resolveCustomUiPath(const QString& path, const QStringList& folders);
// Whose project settings an interface takes over when it has none of its own: the first name ending with
// "/<shelf path>", else the QML file's path without its leading "/", else the first name ending with
// "/<file name>"; empty for none.
QString chooseCustomUiSettings(const QStringList& names, const QString& shelfPath, const QString& qmlFile);

} // namespace Qvx
