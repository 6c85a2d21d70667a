#pragma once

#include "data/src/Object.h"
#include "datautils/src/ObjectSlot.h"

#include <QString>
#include <cstdint>

namespace Qvx {

// The presenter of one source (what feeds a tool, a fill or an effect): its kind by exact class, its mode, its
// resource URL and the tweaks and image inputs of a procedural source. Every operation but `isValid` and
// `hasMode` catches the data framework's failures, logs them on "Procedural Source Presenter" and gives its
// default. GUI thread only.
class SourcePresenter
{
public:
    enum SourceType : int32_t
    {
        UniformSource = 0,
        BitmapSource = 1,
        ProceduralSource = 2,
        ReferenceSource = 3,
        InvalidSource = 4,
    };

    explicit SourcePresenter(const Object& source);

    const Object& object() const { return source_; }
    // By exact class: a DataSourceUniformJitter is an InvalidSource.
    SourceType sourceType() const;
    bool isValid() const { return sourceType() != InvalidSource; }
    // Procedural and reference sources have a "mode" member.
    bool hasMode() const;
    // 0 unset, 1 material mode, 2 separate channels; uniform and bitmap sources answer 2, others 0.
    int32_t mode() const;
    // Straight into the object: no undo command.
    void setMode(int32_t mode);
    Object procedural() const;
    // Decoded as UTF-8.
    QString resourceUrl() const;
    ObjectSlot::ObjectRange tweaks() const;
    ObjectSlot::ObjectRange sourcesInputs() const;
    // The first tweak whose identifier is exactly "hardness"; null when none.
    Object hardnessTweak() const;

private:
    Object source_;
};

} // namespace Qvx
