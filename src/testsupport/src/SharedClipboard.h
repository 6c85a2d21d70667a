#pragma once

#include <QClipboard>
#include <QGuiApplication>

namespace Qvx {

// The display's clipboard is shared by every process on it, and tests run in parallel: another process can
// take it between a copy and the read that checks it. Copies and reads until this process still holds the
// clipboard after the read (ownership lost is only regained by copying again, so the value read was ours),
// at most `attempts` times; the last read otherwise.
template <typename Copy, typename Read> auto readOwnCopy(Copy&& copy, Read&& read, int attempts = 10)
{
    for (int attempt = 1;; ++attempt) {
        copy();
        auto value = read();
        if (QGuiApplication::clipboard()->ownsClipboard() || attempt >= attempts)
            return value;
    }
}

} // namespace Qvx
