/*
 * Tries to close a window while its current room refuses to go, once per locale, rejects the
 * question that appears and reads the button texts it offered.
 */
#include "WindowFixture.h"

#include "Interface/Strings.h"
#include "support/ModalAnswers.h"

using namespace Quillora;
using namespace Quillora::WindowTests;
using namespace Qt::StringLiterals;

// The question a failed save asks before the window closes speaks the interface's language: its
// Cancel is the interface's own word, not Qt's English one.
TEST_F(WindowFixture, TheFailedSaveQuestionCancelsInTheInterfacesLanguage)
{
    AppShell &app = make();
    app.present();
    app.models().shell().go(Room::notes);
    ProbeRoom &notes = *rooms[Room::notes];
    notes.closable = false;
    notes.trouble = RoomView::CloseTrouble { u"“Words to keep” was not saved."_s,
                                             u"The disk is full."_s, [] {}, [] {} };
    for (const auto &[locale, cancel] : { std::pair { InterfaceLocale::English, u"Cancel"_s },
                                          std::pair { InterfaceLocale::German, u"Abbrechen"_s } }) {
        SCOPED_TRACE(InterfaceLocales::rawValue(locale).toStdString());
        Strings::use(locale);
        // Set up before close(), which asks the question and returns only after the answer; the
        // shared list is read once that is over.
        const std::shared_ptr<QStringList> buttons = Tests::rejectNextModal();
        EXPECT_FALSE(app.window()->close()) << "cancelled, the window stays";
        EXPECT_TRUE(app.window()->isVisible());
        EXPECT_TRUE(buttons->contains(cancel)) << buttons->join(u", "_s).toStdString();
        // English is left out because there Cancel is the expected word.
        if (locale != InterfaceLocale::English) {
            EXPECT_FALSE(buttons->contains(u"Cancel"_s));
        }
    }
    // The locale outlives this test, so English is put back for later ones.
    Strings::use(InterfaceLocale::English);
    EXPECT_EQ(notes.closings, 0);
}
