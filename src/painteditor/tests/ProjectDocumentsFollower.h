#pragma once

// What the paint editor does for a project made from a mesh, for tests and benchmarks that run without it: the
// scene the application state names is loaded as soon as its URL is set, and the paint document lives from the
// project's opening to its closing as the application state's document.
#include "data/src/DataContext.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "painteditor/src/PaintDocument.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <memory>

namespace Qvx::test {

inline void followProjectDocuments(std::unique_ptr<PaintDocument>& paint)
{
    QObject::connect(K7AppState::instance(), &K7AppState::sceneUrlChanged, [](const QString& url) {
        if (url.isEmpty())
            return;
        AbstractResource* scene = findResourceByUrl(ResourceUrl(QUrl(url), nullptr));
        if (scene && scene->tryLockForWrite()) {
            scene->load();
            scene->unlock();
        }
    });
    K7CoreApplication_* app = K7CoreApplication_::instance();
    QObject::connect(app, &K7CoreApplication_::projectOpened, [&paint](const ProjectOpenedFlags&) {
        paint = std::make_unique<PaintDocument>(K7CoreApplication_::instance()->project());
        K7AppState::instance()->setDocument(paint->dataContext()->root());
    });
    QObject::connect(app, &K7CoreApplication_::projectAboutToClose, [&paint] {
        K7AppState::instance()->setDocument(Object());
        paint.reset();
    });
}

} // namespace Qvx::test
