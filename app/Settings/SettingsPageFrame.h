#pragma once

#include "Shell/SettingsPage.h"

#include <QtWidgets/QWidget>

#include <functional>

class QShortcut;

namespace Quillora {

class PageHeader;

// The frame every settings page is shown in: the header with the page's masthead and the back
// link, the rule, and the page padded below them. Ctrl+[ and Alt+Left go back as well; the keys
// live only while a page is shown, so at the index they do nothing.
class SettingsPageFrame final : public QWidget {
    Q_OBJECT
public:
    SettingsPageFrame(SettingsPage page, QWidget *content, std::function<void()> back,
                      QWidget *parent = nullptr);

    SettingsPage page() const { return m_page; }
    QWidget *content() const { return m_content; }
    PageHeader *header() const { return m_header; }
    QList<QShortcut *> backKeys() const { return m_backKeys; }

private:
    SettingsPage m_page;
    QWidget *m_content;
    PageHeader *m_header;
    QList<QShortcut *> m_backKeys;
};

} // namespace Quillora
