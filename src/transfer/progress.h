#pragma once

#include <QString>

#include <functional>

namespace orv {

/// A transfer screen's progress label as an engine sees it: the engine sets
/// the text (shown and repainted at once, since the handler does not return
/// while it runs) and shows or hides the label.
struct ProgressLabel {
    std::function<void(const QString& text)> setText;
    std::function<void(bool visible)> setVisible;

    void text(const QString& t) const
    {
        if (setText)
            setText(t);
    }
    void show(bool visible) const
    {
        if (setVisible)
            setVisible(visible);
    }
};

}  // namespace orv
