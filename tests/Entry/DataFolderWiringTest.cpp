// What the application keeps in its data folder is the user's alone, and each file there has one
// owner in the running application.

#include "WiringFixture.h"

#include "Interface/Strings.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "Pill/Notices.h"

#include <QtCore/QDirIterator>

#include <sys/stat.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class DataFolderWiring : public WiringFixture {
protected:
    static mode_t modeOf(const QString &path)
    {
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        return st.st_mode & 07777;
    }
    // Waits until the history holds `rows` rows and what waited for the last one (the rescued
    // notice) has run: a write queued after them resumes its caller after theirs.
    void waitForTheHistory(qint64 rows)
    {
        HistoryStore *store = runTask(context->parts().history.store());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return runTask(store->count()) == rows; }));
        EXPECT_EQ(runTask(store->deleteRow(QUuid::createUuid())), 0);
        processPendingEvents();
    }
    void typingFails()
    {
        fake.focusedElement->setAcceptsText(false);
        fake.keystrokes->setAvailability(Availability::no(u"no keys"_s));
    }
};

} // namespace

// Even under a umask that would let everyone in, the folder the application makes and every
// file it writes there (history, usage, notices, the diagnostics log) are the owner's.
TEST_F(DataFolderWiring, EverythingInTheDataFolderIsTheUsersAloneWhateverTheUmask)
{
    const mode_t previous = ::umask(0);
    const QString data = folder.filePath(u"Quillora"_s);
    environment = Environment({ { u"QUILLORA_DIAG"_s, u"1"_s } });
    build([&](AppContext::Options &options) {
        options.dataFolder = data;
        // The pill shows the rescued notice, whose count is kept in the folder too.
        options.showsPill = true;
    });
    dictate();
    typingFails();
    dictate();
    waitForTheHistory(2);
    context.reset();
    processPendingEvents();
    ::umask(previous);

    EXPECT_EQ(modeOf(data), mode_t(0700));
    QStringList files;
    QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.append(it.fileName());
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(modeOf(path), QFileInfo(path).isDir() ? mode_t(0700) : mode_t(0600));
    }
    for (const QString &expected :
         { u"history.sqlite"_s, u"usage.json"_s, u"notice-budgets.json"_s, u"diag.log"_s })
        EXPECT_TRUE(files.contains(expected)) << expected.toStdString();
}

// The pill and the dictation count the rationed notices in one store: what one has shown, the
// other does not show again, and neither writes over the other's counts.
TEST_F(DataFolderWiring, ThePillAndTheDictationShareOneNoticeBudget)
{
    build([](AppContext::Options &options) { options.showsPill = true; });
    HUDPanelController *pill = context->parts().pill;
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->showRationedNotice(u"captureRedirected"_s, u"first"_s));
    EXPECT_TRUE(pill->showRationedNotice(u"captureRedirected"_s, u"second"_s));

    typingFails();
    dictate();
    waitForTheHistory(1);
    EXPECT_EQ(pill->noticeSlab()->text(), u"second"_s)
        << "the budget of the rescued notice is spent";
    EXPECT_EQ(NoticeBudgetStore(folder.path()).shown(u"captureRedirected"_s), 2);
}
