/*
 * Ties the post-effects manager and the per-project document to the application's project signals.
 * Opening a project builds a document on the current manager; closing it drops the document and
 * restores default parameters.
 */
#include "posteffects/src/PostEffectsPlugin.h"

#include "data/src/Object.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "posteffects/src/PostEffectDocument.h"
#include "posteffects/src/PostEffectsManager_.h"

namespace Qvx {

PostEffectsPlugin::PostEffectsPlugin()
{
    K7CoreApplication_* app = K7CoreApplication_::instance();
    connect(app, &K7CoreApplication_::projectOpened, this, &PostEffectsPlugin::onProjectOpened);
    connect(app, &K7CoreApplication_::projectAboutToClose, this, &PostEffectsPlugin::onProjectAboutToClose);
    // If a manager is already installed, manager_ stays null and the destructor leaves that
    // instance alone.
    if (!PostEffectsManager_::instance()) {
        manager_ = std::make_unique<PostEffectsManager_>();
        PostEffectsManager_::setInstance(manager_.get());
    }
}

PostEffectsPlugin::~PostEffectsPlugin()
{
    if (manager_) {
        manager_.reset();
        PostEffectsManager_::setInstance(nullptr);
    }
    document_.reset();
}

PostEffectDocument* PostEffectsPlugin::document() const
{
    return document_.get();
}

void PostEffectsPlugin::onProjectOpened()
{
    PostEffectsManager_* manager = PostEffectsManager_::instance();
    if (!manager)
        return;
    // Reset first, because plain assignment would build the new document while the old one still
    // exists.
    document_.reset();
    document_ = std::make_unique<PostEffectDocument>(K7CoreApplication_::instance()->project(), *manager);
}

void PostEffectsPlugin::onProjectAboutToClose()
{
    // The document goes first, so it no longer exists when the defaults replace the project's
    // parameters.
    document_.reset();
    if (PostEffectsManager_* manager = PostEffectsManager_::instance())
        manager->setParameters(Object());
}

} // namespace Qvx
