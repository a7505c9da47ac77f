#pragma once

#include "Language/LanguagesModel.h"
#include "Language/SpokenLanguage.h"
#include "app/Kit/Rules.h"
#include "app/Settings/SettingsPageView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace Quillora {

class Ground;
class ReadinessStore;
class TextButton;

// One language of the page's list: a stripe that tells its state, the tick, its name and a line
// on it, and what can be done about a language this computer does not have yet. One element for
// assistive technology: "<name>, <line>".
class LanguageRowView final : public QWidget {
    Q_OBJECT
public:
    struct Facts {
        SpokenLanguage language;
        LanguageAvailability availability = LanguageAvailability::unsupported;
        bool isChosen = false;
        // A ticked language can always be unticked; an unticked one only ticked when ready.
        bool canChoose = false;
        std::optional<SpokenLanguage> sibling;
        bool operator==(const Facts &) const = default;
    };
    LanguageRowView(Facts facts, std::function<void(bool)> choose, std::function<void()> download,
                    QWidget *parent = nullptr);

    // Where the divider under a row starts: under the text column.
    static double contentInset();
    static double stripeWidth();
    const Facts &facts() const { return m_facts; }
    // Shows new facts of the same language in place, so focus stays on the tick.
    void present(const Facts &facts);
    QColor stripeColor() const;
    QCheckBox *checkBox() const { return m_check; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *detailLabel() const { return m_detail; }
    // "Get it" or "Try again"; hidden in the other states.
    TextButton *actionButton() const { return m_action; }
    // "GETTING IT" or "UNAVAILABLE"; hidden in the other states.
    QLabel *stateLabel() const { return m_state; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Facts m_facts;
    QCheckBox *m_check;
    TokenLabel *m_name;
    TokenLabel *m_detail;
    TextButton *m_action;
    TokenLabel *m_state;
};

// How the recogniser picks the spoken language: Auto or a pinned one, the languages the user
// speaks, and the language the polisher writes in. Everything is read from the languages model
// and every change goes into it, which saves "language.json" at once; the page keeps only the
// find text. Drawn again whenever the model changes.
class LanguagesSettingsView final : public QWidget {
    Q_OBJECT
public:
    // `system`: the language this computer is set up in.
    LanguagesSettingsView(LanguagesModel &languages, SpokenLanguage system,
                          QWidget *parent = nullptr);

    QComboBox *listenInPicker() const { return m_listenIn; }
    QComboBox *writeInPicker() const { return m_writeIn; }
    // The explanation's lines, top to bottom.
    QList<QLabel *> explanationLines() const;
    QLabel *caveatLabel() const { return m_caveat; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *checkingLabel() const { return m_checking; }
    QLabel *listTitle() const { return m_title; }
    QLineEdit *findField() const { return m_find; }
    Ground *findWell() const { return m_findWell; }
    QScrollArea *rowsArea() const { return m_scroll; }
    Ground *rowsCard() const { return m_card; }
    QLabel *noMatchLabel() const { return m_noMatch; }
    QList<LanguageRowView *> rows() const { return m_rows; }
    // The dividers between the rows, in order.
    QList<QWidget *> dividers() const { return m_dividers; }

    // Draws everything again from the model.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshPickers();
    void refreshExplanation();
    void refreshRows();
    TokenLabel *line(const QString &text, bool lead);

    QPointer<LanguagesModel> m_languages;
    SpokenLanguage m_system;
    QComboBox *m_listenIn;
    QComboBox *m_writeIn;
    QVBoxLayout *m_explanation;
    QLabel *m_caveat;
    QLabel *m_error;
    QLabel *m_checking;
    QWidget *m_list;
    QLabel *m_title;
    Ground *m_findWell;
    QLineEdit *m_find;
    Ground *m_card;
    QVBoxLayout *m_cardLayout;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_noMatch = nullptr;
    QList<LanguageRowView *> m_rows;
    QList<QWidget *> m_dividers;
    // What the rows were last drawn from, so an unchanged list keeps its widgets (and focus).
    QList<LanguageRowView::Facts> m_drawn;
    bool m_drawnOnce = false;
    QString m_drawnQuery;
};

// The Language page: the languages card, and the card with the switch that writes spoken lists
// as lists.
class LanguagesSettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    // The languages card alone.
    LanguagesSettingsPage(LanguagesModel &languages, SpokenLanguage system,
                          QWidget *parent = nullptr);
    // With the Formatting card under it, whose switch writes the list-formatting flag of
    // `readiness`.
    LanguagesSettingsPage(LanguagesModel &languages, SpokenLanguage system,
                          ReadinessStore &readiness, QWidget *parent = nullptr);

    LanguagesSettingsView *view() const { return m_view; }
    QCheckBox *listsSwitch() const { return m_lists; }

private:
    LanguagesSettingsView *m_view;
    QCheckBox *m_lists = nullptr;
};

} // namespace Quillora
