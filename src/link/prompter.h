#pragma once

#include <QString>

#include <optional>

namespace orv {

/// What a file dialog is asked for.
struct FileDialogSpec {
    bool save = false;  ///< Save dialog; otherwise Open
    QString title;
    QString defaultExt;  ///< e.g. "txt", appended when the name has none
    QString fileName;    ///< proposed name
    QString filter;      ///< e.g. "Text (*.txt)"
    QString initialDir;
    bool mustExist = false;        ///< Open: the file must exist
    bool overwritePrompt = false;  ///< Save: ask before replacing a file

    /// A dialog for a text file, as every file dialog of the program is: filter
    /// "Text (*.txt)", default extension "txt"; Open wants an existing file, Save
    /// asks before replacing one.
    static FileDialogSpec textFile(bool save, const QString& title, const QString& fileName,
                                   const QString& initialDir = {})
    {
        FileDialogSpec d;
        d.save = save;
        d.title = title;
        d.defaultExt = QStringLiteral("txt");
        d.fileName = fileName;
        d.filter = QStringLiteral("Text (*.txt)");
        d.initialDir = initialDir;
        d.mustExist = !save;
        d.overwritePrompt = save;
        return d;
    }
};

/// Every modal box and file dialog of the program. Texts are shown exactly as
/// given; a CR inside a text is its line break.
class Prompter {
public:
    virtual ~Prompter() = default;
    /// A message with an OK button.
    virtual void message(const QString& text) = 0;
    /// OK/Cancel; true for OK.
    virtual bool okCancel(const QString& text) = 0;
    /// Yes/No; true for Yes.
    virtual bool yesNo(const QString& text) = 0;
    /// The answers of a Yes/No/Cancel question.
    enum class Answer { Yes, No, Cancel };
    /// Yes/No/Cancel; closing the box without choosing counts as Cancel.
    virtual Answer yesNoCancel(const QString& text) = 0;
    /// The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> fileDialog(const FileDialogSpec& dialog) = 0;
};

}  // namespace orv
