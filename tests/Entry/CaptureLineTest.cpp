// Where a delivered dictation is recorded, as the diagnostics line names it: typed into the
// application and kept in the history, rescued when typing failed, or kept nowhere for a
// password field.

#include "WiringFixture.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class CaptureLine : public WiringFixture { };

} // namespace

TEST_F(CaptureLine, NamesTheDestinationOfEachDictation)
{
    struct Case {
        const char *name;
        std::function<void(FakePlatform &)> arrange;
        QString line;
    };
    const Case cases[] = {
        { "typed", [](FakePlatform &) {}, u"capture · appAndHistory(org.example.editor)"_s },
        // Neither the field nor a paste takes the text.
        { "typing failed",
          [](FakePlatform &platform) {
              platform.focusedElement->setAcceptsText(false);
              platform.keystrokes->setAvailability(Availability::no(u"no keys"_s));
          },
          u"capture · rescued(org.example.editor)"_s },
        { "password field",
          [](FakePlatform &platform) {
              platform.focusedElement->setSecure(FocusedElement::Secure::secure);
          },
          u"capture · appOnly(skippedSecureField)"_s },
    };
    environment = Environment({ { u"QUILLORA_DIAG"_s, u"1"_s } });
    build();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.focusedElement->setAcceptsText(true);
        fake.focusedElement->setSecure(FocusedElement::Secure::ordinary);
        fake.keystrokes->setAvailability(Availability::yes());
        c.arrange(fake);
        dictate();
        const QStringList lines = diagLines(u"capture · "_s);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), c.line);
    }
}
