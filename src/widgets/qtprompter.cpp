/*
 * Asks the user through modal Qt boxes and dialogs, each run to its end before the call returns.
 * Every entry point first checks silent() and, when it holds, returns the answer that declines:
 * false, Cancel or no file. Otherwise the text passes through shown() and the button pressed is
 * turned into the return value.
 */
#include "widgets/qtprompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace orv {

namespace {
QString shown(const QString& text)
{
    // A CR inside a message is its line break.
    QString t = text;
    // Pairs go first: the other way round, "a\r\nb" would end up with two line breaks instead of
    // one.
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
    if (silent())
        return;
    QMessageBox box(QMessageBox::NoIcon, title(), shown(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtPrompter::okCancel(const QString& text)
{
    if (silent())
        return false;
    QMessageBox box(QMessageBox::Question, title(), shown(text), QMessageBox::Ok | QMessageBox::Cancel, parent_);
    return box.exec() == QMessageBox::Ok;
}

bool QtPrompter::yesNo(const QString& text)
{
    if (silent())
        return false;
    QMessageBox box(QMessageBox::Question, title(), shown(text), QMessageBox::Yes | QMessageBox::No, parent_);
    return box.exec() == QMessageBox::Yes;
}

Prompter::Answer QtPrompter::yesNoCancel(const QString& text)
{
    if (silent())
        return Answer::Cancel;
    QMessageBox box(QMessageBox::Question, title(), shown(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    // Esc and the window's close button count as Cancel, never as No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtPrompter::fileDialog(const FileDialogSpec& dialog)
{
    if (silent())
        return std::nullopt;
    QFileDialog dlg(parent_, dialog.title.isEmpty() ? title() : dialog.title, dialog.initialDir);
    dlg.setAcceptMode(dialog.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a name be entered that does not exist yet: needed for saving, and for opening
    // when mustExist is off.
    dlg.setFileMode(dialog.save ? QFileDialog::AnyFile
                                : (dialog.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!dialog.filter.isEmpty())
        dlg.setNameFilter(dialog.filter);
    if (!dialog.defaultExt.isEmpty())
        dlg.setDefaultSuffix(dialog.defaultExt);
    // Qt asks before overwriting by default, so only the opposite wish needs an option.
    if (dialog.save && !dialog.overwritePrompt)
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!dialog.fileName.isEmpty())
        dlg.selectFile(dialog.fileName);
    // The second test guards first(), which must not be called on an empty list.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

}  // namespace orv
