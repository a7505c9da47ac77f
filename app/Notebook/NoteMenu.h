#pragma once

#include <QtWidgets/QMenu>

namespace Quillora {

// A menu of note verbs: an entry that destroys something (Delete) reads in the fault colour.
class NoteMenu final : public QMenu {
public:
    explicit NoteMenu(QWidget *parent = nullptr);

    // Whether `action` is marked as destroying what it acts on.
    static bool isDestructive(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

} // namespace Quillora
