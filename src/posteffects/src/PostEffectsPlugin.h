#pragma once

// The post-effects module's entry object, made once by the start-up sequence: it makes the single manager (when
// none exists) and, for every project that opens, the project's post-effect document. Main thread only.

#include <QObject>
#include <memory>

namespace Qvx {

class PostEffectDocument;
class PostEffectsManager_;

class PostEffectsPlugin : public QObject
{
    Q_OBJECT
public:
    PostEffectsPlugin();
    // Deletes the manager (clearing its instance), then the document.
    ~PostEffectsPlugin() override;

    PostEffectDocument* document() const;

public slots:
    void onProjectOpened();
    // Deletes the document and brings the manager back to the default tree.
    void onProjectAboutToClose();

private:
    std::unique_ptr<PostEffectsManager_> manager_;
    std::unique_ptr<PostEffectDocument> document_;
};

} // namespace Qvx
