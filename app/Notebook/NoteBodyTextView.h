#pragma once

// The page's text view as the capture writer needs it: the note's document with a cached text
// map of it, the type-size step, the capture flags, and the two calls that make a programmatic
// change count as a user edit (ask first, report after). Its delegate is the page editor's
// coordinator, which reads the text back into the document and splices a new document in.
//
// Offsets: the document side counts characters (grapheme clusters), QTextDocument counts UTF-16
// units; everything that crosses converts on the string as it is at that moment.

#include "Editor/DocumentTextMap.h"
#include "Editor/NoteDocument.h"

#include <QtCore/QPointer>
#include <QtWidgets/QTextEdit>

#include <optional>

namespace Quillora {

class NoteBodyTextView;

class NoteTextViewDelegate {
public:
    virtual ~NoteTextViewDelegate();
    // Whether the UTF-16 range [from, to) may be replaced by `replacement` as a user edit.
    virtual bool shouldChangeText(NoteBodyTextView &view, int from, int to,
                                  const QString &replacement)
        = 0;
    // The text changed by an edit that was allowed: bring the document up to date.
    virtual void textDidChange(NoteBodyTextView &view) = 0;
    // Puts `document` on the page within the edit in progress, with the caret at `caret` and no
    // selection; false when it cannot.
    virtual bool splice(NoteBodyTextView &view, const NoteDocument &document,
                        const DocumentPosition &caret)
        = 0;
};

class NoteBodyTextView final : public QTextEdit {
    Q_OBJECT

public:
    explicit NoteBodyTextView(QWidget *parent = nullptr);

    const NoteDocument &noteDocument() const { return m_document; }
    // Shows `document` as the new page; the text view's undo history starts afresh.
    void showDocument(const NoteDocument &document);
    // Takes `document` as what the page now holds, without drawing it again (the coordinator
    // after reading an edit back, or after splicing).
    void adoptDocument(const NoteDocument &document);

    // The text map of the document, built once per document.
    const DocumentTextMap &textMap();
    const std::optional<DocumentTextMap> &cachedTextMap() const { return m_cachedTextMap; }

    int documentStep() const { return m_documentStep; }
    void setDocumentStep(int step) { m_documentStep = step; }

    bool isCaptureStreaming = false;
    std::optional<CharacterRange> pendingCaptureRange;

    NoteTextViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(NoteTextViewDelegate *delegate) { m_delegate = delegate; }

    // The page's text as offsets count it.
    QString string() const;

    // A programmatic change goes through these two, like typing does.
    bool shouldChangeText(int from, int to, const QString &replacement);
    void didChangeText();

private:
    NoteDocument m_document = NoteDocument::empty();
    std::optional<DocumentTextMap> m_cachedTextMap;
    int m_documentStep = 2;
    NoteTextViewDelegate *m_delegate = nullptr;
};

// The page's text view while a page is on screen; readers take a strong reference (a QPointer
// copy checked once) for the length of one operation.
struct NoteEditorFocus final {
    QPointer<NoteBodyTextView> textView;
    static NoteEditorFocus &shared();
};

} // namespace Quillora
