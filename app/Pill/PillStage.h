#pragma once

#include "Pill/PillState.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace Quillora {

class PillView;
class PillViewModel;

// The real pill shown inside onboarding's windows, standing on a thin floor line in a recessed
// well, fed with a state and, while practising, live levels.
class PillStage final : public QWidget {
    Q_OBJECT
public:
    explicit PillStage(int height, QWidget *parent = nullptr);
    ~PillStage() override;

    void setClock(std::function<double()> now);
    // Brings the pill to `state` as the floating pill's controller would: a capture that begins
    // gets a fresh ribbon session.
    void setState(const PillState &state);
    void setLevel(std::optional<float> level);

    PillViewModel *model() const { return m_model; }
    PillView *view() const { return m_view; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A child made before the view, which reads it to its end: the view goes first.
    PillViewModel *m_model;
    PillView *m_view;
    std::function<double()> m_now;
    int m_height;
};

} // namespace Quillora
