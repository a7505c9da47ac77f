#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace Quillora {

class TextButton;
class UpdateController;

// The small window that answers "Check for Updates…": up to date, the version found with its
// notes and "Open Download Page", or what failed. This program cannot replace itself, so the
// found version is fetched from its download page in the browser; when no browser opens it, the
// window says so and shows the address to copy.
class UpdateWindow final : public QWidget {
    Q_OBJECT
public:
    // Opens a page and answers whether it opened.
    using OpenPage = std::function<void(const QUrl &, std::function<void(bool opened)>)>;

    UpdateWindow(UpdateController &updates, OpenPage opener, QWidget *parent = nullptr);

    // Shows the controller's present result.
    void refresh();

    QString heading() const;
    QString message() const;
    TextButton *openButton() const { return m_open; }
    TextButton *closeButton() const { return m_close; }
    // The address shown when the page could not be opened; hidden otherwise.
    QLabel *addressLabel() const { return m_address; }

private:
    void openPage();

    UpdateController &m_updates;
    OpenPage m_openPage;
    QLabel *m_heading;
    QLabel *m_message;
    QLabel *m_address;
    TextButton *m_open;
    TextButton *m_close;
    QUrl m_page;
};

} // namespace Quillora
