#include "cli/cliprompter.h"

#include "disk/pathkind.h"

namespace orv::cli {

void CliPrompter::message(const QString& text)
{
    messages_ << text;
}

bool CliPrompter::confirm(const QString& question)
{
    if (yes_)
        return true;
    messages_ << question;
    declined_ = true;
    return false;
}

bool CliPrompter::okCancel(const QString& text)
{
    return confirm(text);
}

bool CliPrompter::yesNo(const QString& text)
{
    return confirm(text);
}

Prompter::Answer CliPrompter::yesNoCancel(const QString& text)
{
    return confirm(text) ? Answer::Yes : Answer::Cancel;
}

QString CliPrompter::replaceQuestion(const QString& path)
{
    return path + QStringLiteral(" already exists.\rDo you want to replace it?");
}

std::optional<QString> CliPrompter::fileDialog(const FileDialogSpec& dialog)
{
    if (file_.isEmpty())
        return std::nullopt;
    // Only a file is replaced: a folder, a named pipe or a device is refused by
    // the writer itself, without a question first.
    if (dialog.save && dialog.overwritePrompt && disk::pathKind(file_) == disk::PathKind::Regular
        && !confirm(replaceQuestion(file_)))
        return std::nullopt;
    return file_;
}

QStringList CliPrompter::takeMessages()
{
    QStringList taken;
    taken.swap(messages_);
    declined_ = false;
    return taken;
}

}  // namespace orv::cli
