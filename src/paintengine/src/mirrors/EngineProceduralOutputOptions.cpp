/*
 * Parses an option tag into numbers by looking each value up in a word table, where the position
 * found is the number stored. A colour-space or alpha word that is not listed leaves the default
 * or the earlier piece's value in place.
 */
#include "paintengine/src/mirrors/EngineProceduralOutputOptions.h"

#include <QString>
#include <QStringList>
#include <array>

namespace Qvx::PaintEngine {

namespace {

// The order is the numbering, so "srgb" at index 2 is stored as 2. Words must be lower case, since
// the value is lower-cased before the comparison.
const std::array<const char*, 7> kColorSpaceWords
    = { "auto", "linear", "srgb", "passthru", "snorm", "normalxyzright", "normalxyzleft" };
const std::array<const char*, 4> kAlphaWords = { "auto", "premultiplied", "straight", "none" };

template <std::size_t N> void assignIndex(const std::array<const char*, N>& words, const QString& value, int32_t& out)
{
    for (std::size_t i = 0; i < N; ++i)
        if (value == QLatin1String(words[i])) {
            out = int32_t(i);
            return;
        }
}

} // namespace

EngineProceduralOutputOptions parseOutputOptions(const std::string& tag)
{
    EngineProceduralOutputOptions options;
    if (tag.empty())
        return options;
    const QStringList pieces = QString::fromStdString(tag).split(QLatin1Char(';'));
    for (const QString& raw : pieces) {
        const QString piece = raw.toLower();
        // The first "=" splits the piece: "alpha=straight" has it at 5, giving "alpha" and
        // "straight".
        const int eq = piece.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? piece : piece.left(eq)).trimmed();
        const QString value = (eq < 0 ? piece : piece.mid(eq + 1)).trimmed();
        // Padding has no table: a value other than "extend" switches it off again.
        if (key == QLatin1String("colorspace"))
            assignIndex(kColorSpaceWords, value, options.colorSpace);
        else if (key == QLatin1String("alpha"))
            assignIndex(kAlphaWords, value, options.alphaMode);
        else if (key == QLatin1String("padding"))
            options.paddingExtend = value == QLatin1String("extend");
    }
    return options;
}

} // namespace Qvx::PaintEngine
