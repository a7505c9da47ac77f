#include "GalleryFixture.h"

#include "Notebook/NoteBodyTextView.h"
#include "Notebook/NoteLinkSheet.h"
#include "Notebook/PageEditor.h"
#include "Notebook/PageText.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtWidgets/QPushButton>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

const QString english = u"# Field notes\n\nThe recorder shipped on **Tuesday** and the permission "
                        u"survived the rebuild, which had *not* happened in three weeks.\n\n"
                        u"## Next\n\n- call Ana\n- [x] order `cables`\n- [ ] book the room\n\n"
                        u"1. first\n2. second\n\n> Dictated while walking.\n\n"
                        u"```\nlet x = 1\n```\n\nSee [the plan](https://example.com).\n"_s;
const QString german = u"# Feldnotizen\n\nDer Rekorder wurde am **Dienstag** ausgeliefert, und "
                       u"die Berechtigung überstand den Neubau.\n\n- Ana anrufen\n- [ ] Raum "
                       u"buchen\n\n> Beim Gehen diktiert.\n"_s;

int firstInkColumn(const QImage &image, const QRect &band, const QColor &ground)
{
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) > 40)
                return x;
        }
    }
    return -1;
}

} // namespace

TEST_F(GalleryTest, NotePageAtEveryStepLightAndDark)
{
    for (const auto mode : DocumentPalette::allModes) {
        const bool paper = mode == DocumentPalette::Mode::paper;
        setPaper(paper);
        for (const auto &[locale, note] : { std::pair { InterfaceLocale::English, english },
                                            std::pair { InterfaceLocale::German, german } }) {
            Strings::use(locale);
            for (std::int64_t index = 0; index < 4; ++index) {
                SCOPED_TRACE(index);
                const DocumentStep step = DocumentScale::step(index);
                NoteBodyTextView view;
                view.setAttribute(Qt::WA_DontShowOnScreen);
                PageEditor editor(&view);
                view.resize(900, 900);
                view.setLook({ step, mode });
                editor.open(note);
                view.show();
                QApplication::processEvents();
                const QImage image = view.grab().toImage();
                save(image,
                     u"note-page-step%1-%2-%3"_s.arg(index).arg(
                         QString::fromUtf8(lookName(paper)),
                         locale == InterfaceLocale::English ? u"en"_s : u"de"_s));
                // The ground, and the text column centred at the step's measure.
                const QColor ground = PageText::color(DocumentPalette::pageGround(mode));
                EXPECT_TRUE(near(image.pixelColor(5, 5), ground));
                const PageMetrics metrics = view.metrics();
                EXPECT_EQ(metrics.measure, step.measure);
                EXPECT_EQ(metrics.side, std::max((view.width() - step.measure) / 2, 32.0));
                QTextBlock title = view.document()->begin();
                const QRectF titleRect
                    = view.document()->documentLayout()->blockBoundingRect(title);
                const int column = firstInkColumn(
                    image, QRect(0, int(titleRect.top()), 600, int(titleRect.height())), ground);
                EXPECT_NEAR(column, metrics.side, 4) << metrics.side;
                // Each line takes exactly the leading, and the space between paragraphs is the
                // one's spacing after plus the next one's spacing before.
                const auto top
                    = [&](const QTextBlock &block) { return block.layout()->position().y(); };
                const QTextBlock body = title.next();
                const QTextBlock section = body.next();
                ASSERT_EQ(title.layout()->lineCount(), 1);
                EXPECT_DOUBLE_EQ(top(body) - top(title),
                                 step.titleLeading()
                                     + std::round(step.paragraphSpacing() * 0.8 / 4) * 4);
                const int lines = body.layout()->lineCount();
                EXPECT_DOUBLE_EQ(top(section) - top(body),
                                 lines * step.leading + step.paragraphSpacing()
                                     + std::round(step.paragraphSpacing() / 4) * 4);
                if (lines > 1) {
                    EXPECT_DOUBLE_EQ(body.layout()->lineAt(1).y() - body.layout()->lineAt(0).y(),
                                     step.leading);
                }
                const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
                EXPECT_EQ(titleFormat.font().pixelSize(), step.titleSize());
                EXPECT_EQ(titleFormat.font().weight(), QFont::DemiBold);
                EXPECT_EQ(body.begin().fragment().charFormat().font().pixelSize(), step.size);
                // Body ink: the page ink at the prose opacity.
                EXPECT_EQ(body.begin().fragment().charFormat().foreground().color(),
                          PageText::ink(mode, DocumentPalette::prose));
            }
        }
    }
    Strings::use(InterfaceLocale::English);
}

TEST_F(GalleryTest, NoteLinkSheetInBothLanguages)
{
    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const InterfaceLocale locale : { InterfaceLocale::English, InterfaceLocale::German }) {
            Strings::use(locale);
            NoteLinkSheet sheet(false, u"the plan"_s, u"javascript:alert(1)"_s);
            sheet.setAttribute(Qt::WA_DontShowOnScreen);
            sheet.show();
            QApplication::processEvents();
            EXPECT_EQ(sheet.width(), 420);
            EXPECT_FALSE(sheet.commitButton()->isEnabled());
            EXPECT_EQ(sheet.cancelButton()->text(), Strings::get(Strings::Key::cancel, locale));
            save(sheet.grab().toImage(),
                 u"note-link-sheet-%1-%2"_s.arg(QString::fromUtf8(lookName(paper)),
                                                locale == InterfaceLocale::English ? u"en"_s
                                                                                   : u"de"_s));
        }
    }
    Strings::use(InterfaceLocale::English);
}
