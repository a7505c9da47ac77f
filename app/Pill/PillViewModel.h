#pragma once

#include "Pill/LevelRibbon.h"
#include "Pill/PillGeometry.h"
#include "Pill/PillState.h"
#include "Pill/PreviewTokens.h"

#include <QtCore/QObject>

#include <optional>

namespace Quillora {

// Everything the pill view draws. Its owner writes the fields and calls changed(); the view
// never writes it. The ribbon and the preview tokens are not announced: the meter reads the
// ribbon on its own frames, and no view draws the tokens.
class PillViewModel final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    PillState state = PillState::idle();
    PillEdge edge = PillEdge::bottom;
    bool isHovered = false;
    bool isPressed = false;
    bool isDimmed = false;
    bool isDragging = false;
    double phaseStart = 0;
    std::optional<double> drainStart;
    bool rawFallback = false;
    QList<PreviewToken> previewTokens;
    bool isLifted = false;
    bool isClusterRevealed = false;
    bool isNotebookHovered = false;
    bool isLanguageHovered = false;
    bool isSettingsHovered = false;
    bool isNoteTarget = false;
    bool isNotebookFlashing = false;
    QString languageChip = QStringLiteral("AUTO");
    RibbonModel ribbon;

    bool showsNotebookEnd() const
    {
        return PillGeometry::showsNotebookEnd(state, isNoteTarget, isDragging)
            && (isClusterRevealed || isNoteTarget);
    }
    bool showsLanguageChip() const
    {
        return PillGeometry::showsLanguageChip(state, isDragging) && isClusterRevealed;
    }
    bool showsSettingsGear() const { return showsLanguageChip(); }

Q_SIGNALS:
    void changed();
};

} // namespace Quillora
