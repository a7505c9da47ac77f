#pragma once

#include "app/Settings/SettingsIndexView.h"
#include "app/Settings/SettingsPageFrame.h"
#include "app/Settings/SettingsPageView.h"
#include "SettingsRoom/SettingsRoute.h"
#include "app/Shell/RoomView.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace Quillora {

class ReadinessStore;
class SettingsNavigator;

// The settings room: the index, or one page in the page frame. Every change of page makes the
// new view afresh (a page keeps no state between visits) and fades it in with a small drop.
// Each time the room becomes current it lands anew: on the index, or on the permissions page
// while a requirement is focused.
class SettingsRoomView final : public RoomView {
    Q_OBJECT
public:
    struct Sources {
        // Makes a page's view: every page has one.
        using PageMaker = std::function<SettingsPageView *(SettingsPage, QWidget *parent)>;
        // The readiness and the page maker are given when the sources are made: a room without
        // them would open no page.
        Sources(ReadinessStore &readiness, PageMaker makePage)
            : readiness(readiness)
            , makePage(std::move(makePage))
        {
        }
        // Polled for what the shown page displays, and holding the requirement to repair first.
        ReadinessStore &readiness;
        SettingsIndexView::ValueSource value {};
        PageMaker makePage;
        QString version {};
    };

    explicit SettingsRoomView(Sources sources, QWidget *parent = nullptr);
    ~SettingsRoomView() override;

    SettingsRoute &route();
    SettingsNavigator &navigator() { return *m_navigator; }
    // Asks every index row for its value again (a model a value reads has changed).
    void refreshValues();

    // The shown index, or none while a page is shown.
    SettingsIndexView *index() const { return m_index; }
    // The shown page's frame, or none at the index.
    SettingsPageFrame *frame() const { return m_frame; }
    SettingsPageView *pageView() const { return m_page; }
    // The running or last change of page (none before the first animated one).
    QVariantAnimation *transition() const { return m_transition; }

    QWidget *initialFocus() const override;
    // The index and the pages run their header and rule to the page's edges: the room takes the
    // whole page and keeps the column's padding below its content, inside its own scrolling.
    QMargins columnChrome() const override;

protected:
    void didActivate(bool first) override;
    void didDeactivate() override;
    void showEvent(QShowEvent *event) override;

private:
    void showPlace(std::optional<SettingsPage> page, bool animated);

    Sources m_sources;
    SettingsNavigator *m_navigator;
    QScrollArea *m_scroll;
    QPointer<SettingsIndexView> m_index;
    QPointer<SettingsPageFrame> m_frame;
    QPointer<SettingsPageView> m_page;
    QPointer<QVariantAnimation> m_transition;
};

} // namespace Quillora
