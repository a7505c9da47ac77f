/*
 * Builds the onboarding views and hands the main one callbacks that create and drive a pill stage
 * through a plain QWidget pointer.
 */
#include "app/Registry/OnboardingFaces.h"

#include "app/Onboarding/GuideCardView.h"
#include "app/Onboarding/OnboardingView.h"
#include "app/Pill/PillStage.h"

namespace Quillora {

namespace OnboardingFaces {

QWidget *makeOnboarding(OnboardingEnvironment environment, QWidget *parent)
{
    environment.pillStage.make
        = [](int height, QWidget *parent) -> QWidget * { return new PillStage(height, parent); };
    environment.pillStage.show
        = [](QWidget *stage, const PillState &state, std::optional<float> level) {
              // Null or any other kind of widget is ignored, since the cast gives null for both.
              if (auto *pill = qobject_cast<PillStage *>(stage)) {
                  pill->setState(state);
                  pill->setLevel(level);
              }
          };
    // Both callbacks must be set before this move.
    return new OnboardingView(std::move(environment), parent);
}

QWidget *makeGuideCard(ReadinessStore &store, const SettingsWords &words, QWidget *parent)
{
    return new GuideCardView(store, words, parent);
}

} // namespace OnboardingFaces

} // namespace Quillora
