#pragma once

#include "app/Settings/SettingsPageView.h"

#include "Base/Clock.h"
#include "Base/NotNull.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;

namespace Quillora {

class IconButton;
class RowCard;
class TextButton;

namespace ConnectorCopy {
// The named tools, in the order the page lists them.
inline const QStringList tools { QStringLiteral("Claude"), QStringLiteral("Gemini"),
                                 QStringLiteral("ChatGPT") };
// The address other tools will reach Quillora at; copied exactly as shown.
inline constexpr QStringView address = u"http://127.0.0.1:7331/mcp";
// How long the copy button says "Copied".
inline constexpr double copiedSeconds = 1.6;
} // namespace ConnectorCopy

// One named tool: a tile, the name, "Not live yet" and a "Connect" button that is never enabled.
// One element for assistive technology: "Connect to <name>. Not live yet."
class ConnectorRow final : public QWidget {
    Q_OBJECT
public:
    explicit ConnectorRow(const QString &name, QWidget *parent = nullptr);
    TextButton *connectButton() const { return m_connect; }

private:
    TextButton *m_connect;
};

// "Other tools": the tools that will be able to read the notes and dictation, none of them live,
// and the local address any other MCP client will use, with a button that copies it. The page
// stores nothing; its one effect outside itself is the clipboard.
class ConnectorsSettingsView final : public SettingsPageView {
    Q_OBJECT
public:
    // `copy` puts a text on the clipboard (the general clipboard when empty); `clock` times the
    // confirmation.
    explicit ConnectorsSettingsView(SharedNotNull<Clock> clock = Clock::system(),
                                    std::function<void(const QString &)> copy = {},
                                    QWidget *parent = nullptr);

    RowCard *toolsCard() const { return m_tools; }
    QLabel *addressLabel() const { return m_address; }
    IconButton *copyButton() const { return m_copy; }
    bool isShowingCopied() const { return m_copied; }
    void copyAddress();

private:
    void setCopied(bool copied);

    SharedNotNull<Clock> m_clock;
    std::function<void(const QString &)> m_put;
    RowCard *m_tools = nullptr;
    QLabel *m_address = nullptr;
    QWidget *m_well = nullptr;
    QHBoxLayout *m_wellRow = nullptr;
    IconButton *m_copy = nullptr;
    bool m_copied = false;
    ClockTimer m_reset;
};

} // namespace Quillora
