#pragma once

// Libraries loaded at run time (dlopen). The search directory is one value for the whole process, read and
// set under a lock from any thread; the last failure is kept per thread, as the loader's own error text is.

#include <QString>

namespace Qvx {

class DynamicLibrary
{
public:
    using Module = void*;

    // Loads a library with every symbol resolved at once and kept to itself (RTLD_NOW | RTLD_LOCAL). A bare
    // file name (no "/") is looked for in the search directory first, when one is set, then where the system
    // loader looks; a path is loaded as it stands. Null on failure (see lastError).
    static Module load(const QString& file);
    // The address of an exported symbol, or null on failure.
    static void* symbol(Module module, const char* name);
    // False when the loader refuses (a null module included).
    static bool unload(Module module);

    // Empty: no directory of our own is tried.
    static QString searchDirectory();
    static void setSearchDirectory(const QString& directory);

    // The code of this thread's last failed call, 0 when none failed: the failure's errno, or ENOEXEC for a
    // library the loader refused without one, ENOENT for a missing symbol, EINVAL for a null module.
    static int lastError();
    // The text of a code, ending with a line break: the loader's own message when the code is that of this
    // thread's last failure, the system's text of the errno otherwise; empty for 0.
    static QString errorText(int code);
};

} // namespace Qvx
