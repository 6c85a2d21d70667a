#pragma once

// The project document that moves the post-effect parameters between the manager and the project entry
// "editor/posteffects.ini" (the versioned binary form of PostEffectsSerializer, despite the suffix). It holds no
// data of its own: the tree lives in the manager, which outlives projects. A load that fails leaves the manager's
// tree as it was and never stops the project from opening.
//
// Modified when the content hash of the manager's tree, uids left out, differs from the one of the construction
// or of the last markSaved. Main thread only, like the project.

#include "k7applicationstate/src/IProjectDocument.h"

#include <QCoreApplication>
#include <cstdint>
#include <istream>
#include <memory>

namespace Qvx {

class K7PaintProject;
class PostEffectsManager_;

// "Post Effects Document".
const QString& postEffectDocumentChannel();

class PostEffectDocument : public IProjectDocument
{
    Q_DECLARE_TR_FUNCTIONS(PostEffectDocument)

public:
    static const QString Entry; // "editor/posteffects.ini"

    // Registers with the project (when given), loads the entry into `manager` when it exists, records the hash.
    PostEffectDocument(K7PaintProject* project, PostEffectsManager_& manager);
    ~PostEffectDocument() override;

    uint64_t contentHash() const;

    QString documentName() const override;
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    void saveAsTemplate(AbstractArchive* destination, ResourceList* resources, const Object& material) override;
    void markSaved(AbstractArchive* archive) override;

    // Decodes stored parameters into the manager; false, with the reason logged, when the tree stays unchanged.
    bool load(std::istream& in);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
