#include "NoteCapturePage.h"

#include "NoteCaptureWriter.h"

#include "Editor/MarkdownWriter.h"

namespace Quillora {

std::optional<QString> NoteCapturePage::markdown()
{
    const QPointer<NoteBodyTextView> view = m_view;
    if (!view)
        return std::nullopt;
    return MarkdownWriter::write(view->noteDocument());
}

bool NoteCapturePage::insertDictation(const QString &text)
{
    const QPointer<NoteBodyTextView> view = m_view;
    if (!view)
        return false;
    const auto edit = NoteCaptureWriter::site(*view, text);
    return edit && NoteCaptureWriter::apply(*edit, *view);
}

} // namespace Quillora
