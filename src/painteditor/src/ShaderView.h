#pragma once

// The "Shader settings" panel: the shown shader instance's shader (a drop zone), its name, its undo and redo
// buttons (the instance's own stack, through the controller) and its parameter pages. Edits leave as
// requests: set_shader_requested and reset_shader_data_requested, each inside an unnamed macro so that the
// controller's edits form one step, and the generic requests of the base. Data errors are logged on
// "Shader view".
//
// GUI thread only.
#include "dataviews/src/AbstractDataView.h"

#include <QRegularExpressionValidator>
#include <functional>
#include <memory>

namespace Qvx {

class AbstractResource;
class ResourceShader;

// A regular-expression validator whose fix-up is the caller's.
class RegExpValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    using QRegularExpressionValidator::QRegularExpressionValidator;

    void setFixup(std::function<void(QString&)> fixup) { fixup_ = std::move(fixup); }
    void fixup(QString& input) const override
    {
        if (fixup_)
            fixup_(input);
    }

private:
    std::function<void(QString&)> fixup_;
};

class ShaderView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ShaderView(QWidget* parent = nullptr);
    ~ShaderView() override;

    // A DataController the host connected the panel's requests to (by slot name): the undo buttons follow its
    // stack.
    void setController(QObject* controller);
    // Edits of the path-tracer material's parameters, applied at once.
    void setMdlController(QObject* controller);
    // Not owned; null empties the custom page (its widget is only taken out).
    void setCustomWidget(QWidget* widget);
    // The displacement of the given instance.
    void setDisplacementData(const Object& shaderData);
    void setMdlData(const Object& mdlData);
    Object mdlData() const;

signals:
    void set_shader_requested(Object shaderData, Object mdlData, ResourceShader* resourceShader);
    void reset_shader_data_requested(Object shaderData);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 0; }

private slots:
    void on_shader_resourceSelected(Qvx::AbstractResource* resource);
    void on_name_editingFinished();
    void on_resetShader_clicked();
    void on_undoShader_clicked();
    void on_redoShader_clicked();
    void onUndoStackChanged();
    void on_can_undo_changed(bool canUndo);
    void on_can_redo_changed(bool canRedo);

private:
    // Each page by the interface mode, the tweaks and the custom widget.
    void updateTabs();

    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
