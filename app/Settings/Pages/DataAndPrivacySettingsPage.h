#pragma once

#include "app/Settings/SettingsPageView.h"

namespace Quillora {

class TextButton;

// Where the program's data lives, in one paragraph, and the way to the Privacy page, which names
// every file and how to erase it.
class DataAndPrivacySettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    explicit DataAndPrivacySettingsPage(QWidget *parent = nullptr);
    TextButton *openPrivacyButton() const { return m_open; }

private:
    TextButton *m_open;
};

} // namespace Quillora
