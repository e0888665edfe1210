#pragma once

#include "link/prompter.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <optional>

namespace orv::test {

/// A Prompter for tests: records every text shown, in order, and answers
/// questions and file dialogs from queues. A question or dialog with no answer
/// queued fails the running test at once, with the prompt's text; it is also
/// recorded in unexpected and answered No (Cancel for a three-way question), so the code under test goes
/// on as after a user's No. A test that expects No or Cancel queues it.
class ScriptedPrompter : public Prompter {
public:
    void message(const QString& text) override { shown << text; }
    bool okCancel(const QString& text) override { return answer(text); }
    bool yesNo(const QString& text) override { return answer(text); }
    Answer yesNoCancel(const QString& text) override
    {
        shown << text;
        if (choices.isEmpty()) {
            fail(text);
            return Answer::Cancel;
        }
        return choices.takeFirst();
    }
    std::optional<QString> fileDialog(const FileDialogSpec& dialog) override
    {
        dialogs << dialog;
        if (files.isEmpty()) {
            fail(QStringLiteral("file dialog: ") + dialog.title);
            return std::nullopt;
        }
        return files.takeFirst();
    }

    /// Answers to okCancel/yesNo, in order (true = OK/Yes).
    QList<bool> replies;
    /// Answers to yesNoCancel, in order.
    QList<Answer> choices;
    /// Answers to file dialogs, in order (nullopt = Cancel).
    QList<std::optional<QString>> files;

    QStringList shown;              ///< every message and question text, in order
    QList<FileDialogSpec> dialogs;  ///< every file dialog asked for
    QStringList unexpected;         ///< prompts that found no answer queued

    void clear()
    {
        shown.clear();
        dialogs.clear();
        unexpected.clear();
    }

private:
    bool answer(const QString& text)
    {
        shown << text;
        if (replies.isEmpty()) {
            fail(text);
            return false;
        }
        return replies.takeFirst();
    }
    void fail(const QString& prompt)
    {
        unexpected << prompt;
        const QByteArray message = "prompt with no answer queued: " + prompt.toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
};

}  // namespace orv::test
