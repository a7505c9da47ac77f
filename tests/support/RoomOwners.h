#pragma once

// Owners a room or page is always handed, for tests about something else: each lives in a
// folder of its own and stays out of the way.

#include "Base/Clock.h"
#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QTemporaryDir>

#include <memory>

namespace Quillora::Tests {

// A readiness store that nothing has been asked of yet: every requirement reads unknown (the
// polisher counts as offline), and its clock never moves, so nothing is polled.
class UnaskedReadiness {
public:
    ReadinessStore &store() { return m_store; }
    operator ReadinessStore &() { return m_store; }

private:
    QTemporaryDir m_folder;
    ReadinessStore m_store { std::make_shared<FakeReadinessProbe>(),
                             OnboardingProgressFile(m_folder.path()), true,
                             std::make_shared<ManualClock>() };
};

// An empty words model and the route to it, for a view that can send words to the dictionary
// where the test never does.
class WordsAside {
public:
    WordsModel &words() { return m_words; }
    operator WordsRoute &() { return m_route; }

private:
    QTemporaryDir m_folder;
    WordsModel m_words { m_folder.path(), std::make_shared<ManualClock>() };
    WordsRoute m_route { m_words };
};

} // namespace Quillora::Tests
