/*
 * Checks the annotation parser by properties rather than by fixed answers. Random sources and the
 * cut-off prefixes of an annotated one must yield positions that lie inside the text, a repeated
 * parse must agree in its counts, and parallel parses must find as many parameters as a single
 * one. The first two tests share expectPositionsInside() and stop at the first input that fails.
 */
#include "oglutils/src/ShaderAnnotationParser.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace Qvx::OGLHelpers;

namespace {

// Positions of a source without "#line" directives must point inside it.
void expectPositionsInside(const QString& source, const ShaderAnnotations& result)
{
    const QStringList lines = source.split(QLatin1Char('\n'));
    // Lines count from 1 and columns from 0. A column may equal the line's length, because an
    // error can point just past the last character: "//: param auto" is 14 characters long, and
    // its missing word is reported at column 14.
    const auto inside = [&lines](const ShaderSourcePosition& p) {
        return p.fileIndex == 0 && p.line >= 1 && p.line <= lines.size() && p.column >= 0
            && p.column <= lines[p.line - 1].size();
    };
    for (const ShaderAnnotationError& error : result.errors())
        EXPECT_TRUE(inside(error.position)) << error.position.line << ":" << error.position.column << " in\n"
                                            << source.toStdString();
    for (const ShaderParam& param : result.params()) {
        EXPECT_TRUE(inside(param.directiveToken.position));
        EXPECT_TRUE(inside(param.nameToken.position));
    }
}

const char* const fragments[] = {
    "//:",
    "//: ",
    "param",
    " param",
    "auto",
    " auto ",
    "custom",
    "state",
    " stacks",
    " materials",
    " metadata",
    "uniform",
    " uniform ",
    "float",
    " x",
    ";",
    "{",
    "}",
    "[",
    "]",
    "\"id\"",
    ":",
    ",",
    "\"m\"",
    "\"channels\"",
    "1.5",
    "é",
    "\t",
    " ",
    "\n",
    "\n",
    "\n",
    "\r\n",
    ".",
    "a.b",
    "#line ",
    "0",
    "//",
    "\"",
    "\\",
    "null",
};

TEST(ShaderAnnotationFuzz, RandomSourcesNeverBreakTheParser)
{
    std::mt19937 random(20261226);
    std::uniform_int_distribution<size_t> pick(0, std::size(fragments) - 1);
    std::uniform_int_distribution<int> length(0, 80);
    // Starts at 1 to leave out the null character and ends far below the surrogates, so each value
    // is a character of its own.
    std::uniform_int_distribution<int> rawChar(1, 0x2FF);
    for (int round = 0; round < 3000; ++round) {
        QString source;
        const int count = length(random);
        for (int i = 0; i < count; ++i) {
            if (i % 7 == 6)
                source.append(QChar(rawChar(random)));
            else
                source.append(QString::fromUtf8(fragments[pick(random)]));
        }
        const ShaderAnnotations result = parseShaderAnnotations(source);
        // Deterministic: a second run finds the same.
        const ShaderAnnotations again = parseShaderAnnotations(source);
        ASSERT_EQ(result.errors().size(), again.errors().size());
        ASSERT_EQ(result.params().size(), again.params().size());
        // A #line directive gives positions new file and line numbers, which then need not exist
        // in this text.
        if (!source.contains(QLatin1String("#line")))
            expectPositionsInside(source, result);
        if (HasFailure())
            return;
    }
}

TEST(ShaderAnnotationFuzz, EveryPrefixOfAnAnnotatedSource)
{
    QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/oglutils/tests/annotations/data/annotated.frag.glsl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(file.readAll());
    const ShaderAnnotations whole = parseShaderAnnotations(source);
    EXPECT_TRUE(whole.errors().isEmpty());
    EXPECT_GE(whole.params().size(), 6);
    // The bound is inclusive, so both the empty text and the whole file are tried.
    for (int cut = 0; cut <= source.size(); ++cut) {
        const QString prefix = source.left(cut);
        const ShaderAnnotations result = parseShaderAnnotations(prefix);
        EXPECT_LE(result.params().size(), whole.params().size());
        // Relies on the data file having no #line directive, as the helper counts lines itself.
        expectPositionsInside(prefix, result);
        if (HasFailure()) {
            ADD_FAILURE() << "cut at " << cut;
            return;
        }
    }
}

} // namespace

namespace {

TEST(ShaderAnnotationFuzz, ConcurrentCallsAgree)
{
    QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/oglutils/tests/annotations/data/annotated.frag.glsl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(file.readAll());
    const int expected = parseShaderAnnotations(source).params().size();
    // Eight threads, eight parses each; every parse must see what the single-threaded one saw.
    std::vector<std::vector<int>> counts(8);
    std::vector<std::thread> threads;
    // The outer vector has its full size before a thread starts, so these references stay valid,
    // and each thread writes to its own element, so no lock is needed.
    for (std::vector<int>& mine : counts) {
        threads.emplace_back([&source, &mine] {
            for (int round = 0; round < 8; ++round)
                mine.push_back(int(parseShaderAnnotations(source).params().size()));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<int>& mine : counts)
        EXPECT_EQ(mine, std::vector<int>(8, expected));
}

} // namespace
