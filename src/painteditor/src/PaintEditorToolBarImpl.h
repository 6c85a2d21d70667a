#pragma once

#include "painteditor/src/PaintEditorToolBar.h"

#include <QFrame>
#include <QGridLayout>
#include <QMap>
#include <QObject>

namespace Qvx {

class PaintEditorToolBar::Impl_ : public QObject
{
    Q_OBJECT

public:
    explicit Impl_(PaintEditorToolBar* owner);
    ~Impl_() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateSeparators();
    void updateAllSeparators() { updateSeparators(); }
    // One column range of a layout (-1: its first or last column); true when any item of it is visible.
    bool updateSeparators(QGridLayout* layout, int first, int last);
    void updateVisibility();
    void setToolView(QWidget* view);

    QObject* controller = nullptr;
    QWidget* toolView = nullptr;
    int uiMode = 1;
    QMap<int, QList<QWidget*>> sections;
    QGridLayout* grid = nullptr;
    QFrame* content = nullptr;
};

} // namespace Qvx
