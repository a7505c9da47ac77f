#pragma once

#include "Shell/SettingsPage.h"

#include <QtWidgets/QWidget>

namespace Quillora {

// The interface of every settings page. A page is made by the page registry with exactly the
// models it edits, writes them at once (there is no Apply), and asks for another page with
// openRequested(). Its index row's value is not the view's business: the registry computes it
// without making the page.
class SettingsPageView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPageView(SettingsPage page, QWidget *parent = nullptr);
    SettingsPage page() const { return m_page; }

Q_SIGNALS:
    void openRequested(Quillora::SettingsPage page);

private:
    SettingsPage m_page;
};

} // namespace Quillora
