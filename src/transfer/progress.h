#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orv {

/// A transfer screen's progress label as an engine sees it: the engine sets
/// the text (shown and repainted at once, since the handler does not return
/// while it runs) and shows or hides the label. Whenever the text is a count
/// line, the counts it shows are given to setCounts as numbers, so that no
/// caller reads them back out of the text.
struct ProgressLabel {
    ProgressLabel() = default;
    ProgressLabel(std::function<void(const QString& text)> text, std::function<void(bool visible)> visible,
                  std::function<void(int records, std::optional<int> errors)> counts = {})
        : setText(std::move(text)),
          setVisible(std::move(visible)),
          setCounts(std::move(counts))
    {
    }

    std::function<void(const QString& text)> setText;
    std::function<void(bool visible)> setVisible;
    /// records: records sent or written; errors: the records the reader did
    /// not take, where the line shows them (downloads), otherwise nothing.
    std::function<void(int records, std::optional<int> errors)> setCounts;

    void text(const QString& t) const
    {
        if (setText)
            setText(t);
    }
    /// A count line: its text, then its counts.
    void counts(const QString& t, int records, std::optional<int> errors = std::nullopt) const
    {
        text(t);
        if (setCounts)
            setCounts(records, errors);
    }
    void show(bool visible) const
    {
        if (setVisible)
            setVisible(visible);
    }
};

}  // namespace orv
