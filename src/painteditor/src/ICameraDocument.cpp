/*
 * Holds one process-wide document pointer, null until install sets it; installing null clears it,
 * and nothing here deletes it.
 */
#include "painteditor/src/ICameraDocument.h"

namespace Qvx {

namespace {

ICameraDocument*& installedDocument()
{
    static ICameraDocument* document = nullptr;
    return document;
}

} // namespace

ICameraDocument* ICameraDocument::installed()
{
    return installedDocument();
}

void ICameraDocument::install(ICameraDocument* document)
{
    installedDocument() = document;
}

} // namespace Qvx
