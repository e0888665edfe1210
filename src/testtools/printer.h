#pragma once

#include <QString>

namespace orv {

/// Where the pages of a print job go.
struct PrintTarget {
    enum class Kind { Printer, File };
    Kind kind = Kind::Printer;
    QString name;  ///< the printer's name, or the file's full path
};

/// The printer as the terminal's printout uses it: a font, text placed at the
/// current position, a new line, the end of the job. The real one draws on a
/// page (system printer or a PDF file, new pages as needed); tests record.
class Printer {
public:
    virtual ~Printer() = default;

    /// The font of what is printed next; a face the printer lacks falls back
    /// to the nearest fixed-pitch one.
    virtual void setFont(const QString& family, int pointSize, bool bold) = 0;
    /// Prints text at the current position, with no line break after it.
    virtual void print(const QString& text) = 0;
    /// Starts a new printed line (and a new page when the page is full).
    virtual void newLine() = 0;
    /// Ends the job so the pages go out; false when printing failed, with
    /// errorString() telling why.
    virtual bool endJob() = 0;
    virtual QString errorString() const = 0;
    /// Where the job's pages go (or would go), for telling the user.
    virtual PrintTarget target() const = 0;
};

}  // namespace orv
