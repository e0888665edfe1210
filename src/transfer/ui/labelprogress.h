#pragma once

#include "transfer/progress.h"

#include <QLabel>

namespace orv {

/// A transfer's progress on a screen's label, shown and repainted at once: the
/// handler does not return while the transfer runs.
inline ProgressLabel labelProgress(QLabel* label)
{
    return ProgressLabel{[label](const QString& text) {
                             label->setText(text);
                             label->repaint();
                         },
                         [label](bool visible) {
                             label->setVisible(visible);
                             if (visible)
                                 label->repaint();
                         }};
}

}  // namespace orv
