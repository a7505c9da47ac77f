#pragma once

// The window's onboarding and guide faces for a test of the window's controller that looks at
// its rooms, gate, frame and menus rather than at onboarding: a plain widget per face, named for
// it.

#include "app/Shell/AppShell.h"

#include <QtWidgets/QWidget>

namespace Quillora::Tests {

class PlainWindowFaces final : public WindowFaces {
public:
    QWidget *makeOnboarding(AppShell &, QWidget *parent) override
    {
        return named(QStringLiteral("onboardingFace"), parent);
    }
    QWidget *makeGuideCard(QWidget *parent) override
    {
        return named(QStringLiteral("guideFace"), parent);
    }

private:
    static QWidget *named(const QString &name, QWidget *parent)
    {
        auto *face = new QWidget(parent);
        face->setObjectName(name);
        return face;
    }
};

} // namespace Quillora::Tests
