#pragma once

#include "link/prompter.h"

#include <QString>
#include <QStringList>

namespace orv::cli {

/// The prompter of the command line: it never waits for a person. Messages are
/// kept, in order, as the result of the operation that showed them; a
/// confirmation is answered Yes/OK with --yes, and otherwise No/Cancel with the
/// question kept as the message; a file dialog is answered with the file named
/// on the command line.
class CliPrompter : public Prompter {
public:
    explicit CliPrompter(bool yes) : yes_(yes) {}

    /// The file the next dialogs are answered with; empty: they are cancelled.
    void setFile(const QString& path) { file_ = path; }

    void message(const QString& text) override;
    bool okCancel(const QString& text) override;
    bool yesNo(const QString& text) override;
    Answer yesNoCancel(const QString& text) override;
    std::optional<QString> fileDialog(const FileDialogSpec& dialog) override;

    /// The messages since the last take, and whether a question was answered No.
    QStringList takeMessages();
    bool declined() const { return declined_; }

    /// The question a save dialog asks before it replaces a file.
    static QString replaceQuestion(const QString& path);

private:
    bool confirm(const QString& question);

    bool yes_;
    QString file_;
    QStringList messages_;
    bool declined_ = false;
};

}  // namespace orv::cli
