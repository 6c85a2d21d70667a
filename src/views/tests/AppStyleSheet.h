#pragma once

// The application's own style sheet applied while the object lives, with the icons of the views and widgets
// reachable on the "style:" search path, as the running application has them.

#include "views/src/ViewsResources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ViewsTest {

class AppStyleSheet
{
public:
    AppStyleSheet()
    {
        Qvx::initViewsResources();
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/resources/style.qss"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
    ~AppStyleSheet() { qApp->setStyleSheet(QString()); }
    AppStyleSheet(const AppStyleSheet&) = delete;
    AppStyleSheet& operator=(const AppStyleSheet&) = delete;
};

} // namespace ViewsTest
