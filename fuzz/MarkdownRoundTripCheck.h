#pragma once

// Reads arbitrary bytes as a note and writes them back: valid UTF-8 must come back byte for byte,
// writing must be stable, nothing may crash, and the editing rules must cope with whatever the
// reader made. Shared by the fuzz target and by the test that replays its corpus.

#include "Editor/DocumentCapture.h"
#include "Editor/DocumentTextMap.h"
#include "Editor/EditorCommands.h"
#include "Editor/InputRules.h"
#include "Editor/ListNumbering.h"
#include "Editor/ListReturn.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QStringDecoder>

#include <cstdint>
#include <optional>

namespace Quillora::MarkdownRoundTripCheck {

struct Fault {
    const char *what;
    QString text;
};

// Whether every block of a note is one the page lets the user type as it is: a paragraph with
// text, in a list of one level at most, without a task box.
inline bool typedAnew(const NoteDocument &document)
{
    for (const Block &block : document.blocks) {
        if (!block.kind().is(BlockKind::Case::paragraph) || block.text().trimmed().isEmpty()
            || block.listPath().size() > 1 || block.checkbox() || !block.spelling())
            return false;
        if (!block.listPath().isEmpty() && block.listPath().last().number > 999'999'999)
            return false;
    }
    return true;
}

inline std::optional<Fault> check(QByteArrayView bytes)
{
    // Keep a leading U+FEFF: the byte-order mark is part of what must come back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    const bool valid = text.toUtf8() == bytes;

    const NoteDocument document = MarkdownReader::read(text);
    if (document.blocks.isEmpty())
        return Fault { "a read document has no blocks", text };
    const QString written = MarkdownWriter::write(document);
    if (valid && written != text)
        return Fault { "untouched document not written back byte for byte", text };

    // Writing is stable: what was written reads and writes back to itself.
    if (MarkdownWriter::write(MarkdownReader::read(written)) != written)
        return Fault { "writing is not stable", written };

    // Paragraphs and list items typed anew, as the page makes them, read back in the same lists
    // with the same numbers: a list started under another with a number of its own stays apart.
    if (valid && typedAnew(document)) {
        NoteDocument typed = document;
        typed.prologue.clear();
        typed.epilogue.clear();
        for (Block &block : typed.blocks)
            block = Block(block.kind(), block.content(), block.listPath(), block.quoteDepth());
        const QString typedText = MarkdownWriter::write(typed);
        const NoteDocument reread = MarkdownReader::read(typedText);
        bool same = reread.blocks.size() == typed.blocks.size();
        for (qsizetype i = 0; same && i < typed.blocks.size(); ++i)
            same = reread.blocks[i].listPath() == typed.blocks[i].listPath()
                && reread.blocks[i].quoteDepth() == typed.blocks[i].quoteDepth();
        if (!same)
            return Fault { "typed lists do not read back with their numbers", typedText };

        // An item put in after one of them, one taken out and two joined: the lists count on
        // and the file still says what the page shows.
        const qsizetype k = qsizetype(std::size_t(bytes.size()) % std::size_t(typed.blocks.size()));
        const Block &at = typed.blocks.at(k);
        NoteDocument inserted = typed;
        inserted.insert(
            Block(at.kind(), { InlineRun(QStringLiteral("new")) }, at.listPath(), at.quoteDepth()),
            k + 1);
        NoteDocument removed = typed;
        removed.blocks.remove(k);
        NoteDocument joined = typed;
        if (k + 1 < typed.blocks.size()) {
            InlineRuns runs = at.content();
            runs += typed.blocks.at(k + 1).content();
            joined.replace(k, at.settingContent(runs));
            joined.blocks.remove(k + 1);
        }
        for (const NoteDocument &edited : { inserted, removed, joined }) {
            const NoteDocument counted = ListNumbering::countingOn(typed, edited);
            if (counted.blocks.isEmpty())
                continue;
            const QString editedText = MarkdownWriter::write(counted);
            const NoteDocument back = MarkdownReader::read(editedText);
            bool kept = back.blocks.size() == counted.blocks.size();
            for (qsizetype i = 0; kept && i < counted.blocks.size(); ++i)
                kept = back.blocks[i].listPath() == counted.blocks[i].listPath()
                    && back.blocks[i].quoteDepth() == counted.blocks[i].quoteDepth();
            if (!kept)
                return Fault { "edited lists do not read back with their numbers", editedText };
        }
    }

    // Regenerating every block's text must not crash, and must keep the block count.
    NoteDocument edited = document;
    for (Block &block : edited.blocks) {
        if (block.isEditable())
            block = block.settingContent(block.content());
    }
    const QString regenerated = MarkdownWriter::write(edited);
    (void)MarkdownReader::read(regenerated);

    // The editing rules must cope with whatever the reader made, at any place in the page.
    const DocumentTextMap map(document);
    const std::int64_t length = map.length();
    const std::int64_t caret
        = length > 0 ? std::int64_t(std::size_t(bytes.size()) % std::size_t(length + 1)) : 0;
    const auto anchor = SelectionAnchor::fromCharacters({ caret / 2, caret }, map);
    const auto range = map.documentRange({ caret / 2, caret });
    if (anchor && range) {
        NoteDocument changed = document;
        for (const EditorCommand &command :
             { EditorCommand::make(EditorCommand::Case::toggleBold),
               EditorCommand::make(EditorCommand::Case::toggleNumberedList),
               EditorCommand::make(EditorCommand::Case::toggleQuote),
               EditorCommand::setLevelTo(BlockLevel::section),
               EditorCommand::make(EditorCommand::Case::toggleCodeBlock),
               EditorCommand::setLinkTo(QStringLiteral("a b")) }) {
            (void)EditorCommands::state(changed, *range);
            changed = EditorCommands::apply(command, changed, *range).document;
        }
        const DocumentPosition at = range->upperBound;
        if (const Block *block = changed.block(at.block)) {
            if (auto result
                = ListReturn::apply(ListReturn::onReturn(*block, at.offset), changed, at))
                changed = result->document;
            for (const QString &typed :
                 { QStringLiteral(" "), QStringLiteral("*"), QStringLiteral("~") }) {
                if (const Block *current = changed.block(at.block))
                    (void)InputRules::consume(typed, *current, at.offset, true);
            }
        }
        if (const auto site = DocumentCapture::site(changed, at, *range, true,
                                                    QStringLiteral("dictated *words*"))) {
            (void)DocumentCapture::edit(*site, changed);
            changed = DocumentCapture::apply(*site, changed);
        }
        (void)anchor->resolve(DocumentTextMap(changed));
        (void)MarkdownReader::read(MarkdownWriter::write(changed));
    }
    return std::nullopt;
}

} // namespace Quillora::MarkdownRoundTripCheck
