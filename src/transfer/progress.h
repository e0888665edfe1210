#pragma once

#include "transfer/transferresult.h"

#include <QString>

#include <functional>
#include <optional>

namespace orv {

/// A transfer screen's progress label as an engine sees it: the engine sets
/// the text (shown and repainted at once, since the handler does not return
/// while it runs) and shows or hides the label. Whenever the text is a count
/// line, the counts it shows are given to setCounts as numbers, so that no
/// caller reads them back out of the text. A transfer also says when its
/// records begin to go or come (with the total a download counted in its
/// file) and how it ended, so that a progress display can show how far it
/// is and keep its last counts after the label is hidden.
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
    /// The records begin: a download's total (records, or commands of a
    /// schedule, as the counts count them); nothing for an upload.
    std::function<void(std::optional<int> total)> setBegin;
    /// The records have ended, this way (not called once the program is ending).
    std::function<void(TransferEnd end)> setEnd;

    void begin(std::optional<int> total) const
    {
        if (setBegin)
            setBegin(total);
    }
    void end(TransferEnd how) const
    {
        if (setEnd)
            setEnd(how);
    }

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
