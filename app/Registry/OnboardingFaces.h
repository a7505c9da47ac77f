#pragma once

#include "app/Onboarding/OnboardingEnvironment.h"

class QWidget;

namespace Quillora {

class ReadinessStore;

// The main window's onboarding faces, made with the pill's own stage for their screens.
namespace OnboardingFaces {
QWidget *makeOnboarding(OnboardingEnvironment environment, QWidget *parent);
QWidget *makeGuideCard(ReadinessStore &store, const SettingsWords &words, QWidget *parent);
} // namespace OnboardingFaces

} // namespace Quillora
