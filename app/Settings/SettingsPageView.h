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

class NoticeCard;

// The stand-in for a page that is not built yet, inside the page frame, so the index is complete
// from the first day: "<title> isn't here yet." and that nothing is missing meanwhile.
class SettingsPagePlaceholder final : public SettingsPageView {
    Q_OBJECT
public:
    explicit SettingsPagePlaceholder(SettingsPage page, QWidget *parent = nullptr);

    static QString title(SettingsPage page);
    static constexpr QStringView message()
    {
        return u"This page is being built. Nothing is missing from Quillora — the settings it "
               u"will hold are still where they were.";
    }
    NoticeCard *notice() const { return m_notice; }

private:
    NoticeCard *m_notice;
};

} // namespace Quillora
