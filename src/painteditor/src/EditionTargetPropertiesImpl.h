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
    QWidget* emptyPage = nullptr;
    QMetaObject::Connection titleConnection;
};

} // namespace Qvx
