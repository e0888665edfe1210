/*
 * Asks the user things through modal Qt boxes and file dialogs parented to parent_. Each call
 * first checks pump_.aborted() and, once that is set, opens no window and returns at once with the
 * refusing answer: false, or no path. Otherwise it blocks in exec() until the user answers.
 */
#include "mainwin/qtprompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace orv {

namespace {
QString shown(const QString& text)
{
    // A CR inside a message is its line break.
    QString t = text;
    // CRLF pairs go first: "a\r\nb" becomes "a\nb", whereas replacing lone CRs first would give
    // two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
}  // namespace

QString QtPrompter::title()
{
    return QStringLiteral("ORV");
}

void QtPrompter::message(const QString& text)
{
    if (pump_.aborted())
        return;
    QMessageBox box(QMessageBox::NoIcon, title(), shown(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPrompter::okCancel(const QString& text)
{
    if (pump_.aborted())
        return false;
    QMessageBox box(QMessageBox::Question, title(), shown(text), QMessageBox::Ok | QMessageBox::Cancel, parent_);
    return box.exec() == QMessageBox::Ok;
}

bool QtPrompter::yesNo(const QString& text)
{
    if (pump_.aborted())
        return false;
    QMessageBox box(QMessageBox::Question, title(), shown(text), QMessageBox::Yes | QMessageBox::No, parent_);
    // Closing the box without choosing counts as No, so false covers both.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompter::fileDialog(const FileDialogSpec& spec)
{
    if (pump_.aborted())
        return std::nullopt;
    QFileDialog dlg(parent_, spec.title.isEmpty() ? title() : spec.title, spec.initialDir);
    dlg.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only opening with mustExist insists on an existing file; saving must accept a new name.
    dlg.setFileMode(spec.save ? QFileDialog::AnyFile
                              : (spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!spec.filter.isEmpty())
        dlg.setNameFilter(spec.filter);
    if (!spec.defaultExt.isEmpty())
        dlg.setDefaultSuffix(spec.defaultExt);
    // Qt asks before overwriting unless told not to.
    if (spec.save && !spec.overwritePrompt)
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!spec.fileName.isEmpty())
        dlg.selectFile(spec.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

}  // namespace orv
