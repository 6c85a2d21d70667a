#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QScrollArea>

namespace Qvx {

// The paint editor's context tool bar: one row across the top of the central widget, in numbered sections
// laid out from left to right, with thin separators shown only between visible neighbours. Section 0 holds
// the compact tool-bar view of the edited brush tool or decal, rebuilt (or reused while its class stays the
// same) whenever the edited action changes; the paint editor fills the others: 1 the lazy-mouse control, 2
// the plug-ins' widgets, 3 a spacer taking the free width, 4 the viewport options, 5 the path tracer's
// control. The tool view and the lazy-mouse control show in the edition mode only, the lazy mouse only for a
// brush tool. GUI thread only.
class PaintEditorToolBar : public QScrollArea
{
    Q_OBJECT

public:
    enum Section : int
    {
        CurrentToolSection = 0,
        LazyMouseSection = 1,
        PluginsSection = 2,
        SpacerSection = 3,
        ViewportOptionsSection = 4,
        PathTracerSection = 5,
    };

    explicit PaintEditorToolBar(QWidget* parent = nullptr);
    ~PaintEditorToolBar() override;

    // The widget takes the section's object name; it leaves the section when destroyed.
    void addWidget(int section, QWidget* widget);
    // K7MainWindow::UIMode: 1 edition, 2 visualisation.
    void setUiMode(int mode);
    void setUIMode(int mode) { setUiMode(mode); }

    QWidget* toolView() const;
    QList<QWidget*> sectionWidgets(int section) const;
    // The object name a section gives its widgets.
    static QString sectionName(int section);

public slots:
    void onEditedActionChanged(Qvx::Object action);

private:
    class Impl_;
    Impl_* impl_;
};

} // namespace Qvx
