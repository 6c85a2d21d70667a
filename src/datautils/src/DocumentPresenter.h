#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QString>

namespace Qvx {

class DataModifier;

// The presenter of a paint document's root (a DataDocument): its texture sets, in document or display order,
// the texture set of a mesh material, and the project's normal-map and tangent-space conventions. Every getter
// and setter catches the data framework's failures and logs them on "Document Presenter". GUI thread only.
class DocumentPresenter
{
public:
    explicit DocumentPresenter(const Object& document);

    // Exactly a DataDocument.
    bool isValid() const;
    const Object& object() const { return document_; }

    // Display order: used texture sets first, then by name ignoring case. `unsorted` keeps document order.
    QList<Object> materials(bool unsorted = false) const;
    QList<Object> usedMaterials(bool unsorted = false) const;
    // The first used texture set, in document order, whose mesh material has exactly this name.
    Object materialByName(const QString& name) const;
    // The texture set of the first mesh-material uid match, when it is used.
    Object materialByUid(quint64 uid) const;
    QString sceneMaterialName(quint64 uid) const;

    // 1 (left-handed) after a failure.
    int normalMapSyscoord() const;
    void setNormalMapSyscoord(int value, DataModifier* modifier = nullptr);
    // 0 (per vertex) after a failure.
    int tangentSpaceMode() const;
    void setTangentSpaceMode(int value, DataModifier* modifier = nullptr);

private:
    QList<Object> collect(bool usedOnly, bool unsorted) const;

    Object document_;
};

} // namespace Qvx
