#pragma once

#include "painteditor/src/EditionTargetProperties.h"

#include <QDockWidget>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QStackedWidget>

namespace Qvx {

class EditionTargetProperties::Impl_ : public QObject
{
    Q_OBJECT

public:
    ~Impl_() override;

    void onEditionTargetChanged(const Object& target);
    void updateTitle(const QString& panelTitle);
    void setTargetWidget(QWidget* panel, int kind);

    QMap<int, QWidget*> panels;
    QPointer<QStackedWidget> content;
    QPointer<QDockWidget> dock;
    // Owned; guarded, since it goes with the stack when the main window is destroyed first.
    QPointer<QWidget> emptyPage;
    QMetaObject::Connection titleConnection;
};

} // namespace Qvx
