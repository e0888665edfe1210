#pragma once

#include "testtools/printer.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QPdfWriter;

namespace orv {

namespace disk {
class SafeFile;
}

/// What a failed print job tells the user. A PDF file that cannot be written is
/// transfertext::cannotWrite (the file's name, the system's reason).
namespace printtext {
inline const QString NoPrinter = QStringLiteral("No printer is set up on this computer");
inline QString printerFailed(const QString& name)
{
    return QStringLiteral("Unable to print on the printer ") + name;
}
/// The terminal's transcript holds nothing: no job is started.
inline const QString NothingToPrint = QStringLiteral("Nothing to print: the screen is empty");
/// Where a job that ended well went.
inline QString printed(const PrintTarget& target)
{
    return target.kind == PrintTarget::Kind::File ? QStringLiteral("Printed to the file ") + target.name
                                                  : QStringLiteral("Printed on the printer ") + target.name;
}
}  // namespace printtext

/// A print job drawn on pages: on the system's default printer (no dialog) or
/// into a PDF file. Each run is drawn as text, so a PDF's text can be searched
/// and copied. Lines advance by the font's line spacing and a new page starts
/// when the next line does not fit.
///
/// The job is drawn when it ends: nothing is started (no printer claimed, no
/// file touched) before endJob(). A job with nothing printed still gives one
/// blank page. A line too wide for the page is not cut: the whole job is then
/// narrowed to the widest line, the same for every page, so columns line up.
class PagePrinter : public Printer {
public:
    /// A job on the default printer of this computer.
    static std::unique_ptr<PagePrinter> systemPrinter();
    /// A job that writes the PDF file at path, replacing it wholly when the job
    /// ends well and leaving it untouched when it fails.
    static std::unique_ptr<PagePrinter> pdfFile(const QString& path);

    ~PagePrinter() override;

    void setFont(const QString& family, int pointSize, bool bold) override;
    void print(const QString& text) override;
    void newLine() override;
    bool endJob() override;
    QString errorString() const override;
    PrintTarget target() const override { return target_; }

private:
    PagePrinter();

    struct Run {
        QFont font;
        QString text;
    };
    struct Line {
        QFont font;  ///< the font in effect where the line starts
        QList<Run> runs;
    };

    /// Draws every line on the device; false when the painter did not start.
    bool draw();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<disk::SafeFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    QPagedPaintDevice* device_ = nullptr;
    QString deviceName_;  ///< the printer's name or the file's, for messages
    PrintTarget target_;
    QFont font_;
    QList<Line> lines_;
    bool ended_ = false;
    QString error_;
};

}  // namespace orv
