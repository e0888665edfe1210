#include "testtools/ui/pageprinter.h"

#include "disk/pathkind.h"
#include "disk/safefile.h"
#include "widgets/fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace orv {

namespace {
/// Margins of the printed area on every side; a printer that cannot print so
/// near the edge keeps its own.
constexpr qreal MarginMm = 10;

/// The paper of a PDF: Letter where the user's locale measures in inches, else A4.
QPageSize localPaper()
{
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}
}  // namespace

PagePrinter::PagePrinter() : font_(fixedFont(QString(), 12))
{
    lines_.append(Line{font_, {}});
}

PagePrinter::~PagePrinter() = default;

std::unique_ptr<PagePrinter> PagePrinter::systemPrinter()
{
    std::unique_ptr<PagePrinter> job(new PagePrinter);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        job->error_ = printtext::NoPrinter;
        return job;
    }
    job->printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    job->printer_->setDocName(QStringLiteral("ORV terminal"));
    job->printer_->setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
    job->device_ = job->printer_.get();
    job->deviceName_ = info.printerName();
    job->target_ = PrintTarget{PrintTarget::Kind::Printer, info.printerName()};
    return job;
}

std::unique_ptr<PagePrinter> PagePrinter::pdfFile(const QString& path)
{
    std::unique_ptr<PagePrinter> job(new PagePrinter);
    job->file_ = std::make_unique<disk::SafeFile>(path);
    job->writer_ = std::make_unique<QPdfWriter>(job->file_->device());
    job->writer_->setCreator(QStringLiteral("ORV"));
    job->writer_->setTitle(QStringLiteral("ORV terminal"));
    job->writer_->setPageLayout(QPageLayout(localPaper(), QPageLayout::Portrait,
                                            QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                            QPageLayout::Millimeter));
    job->device_ = job->writer_.get();
    job->deviceName_ = QDir::toNativeSeparators(path);
    job->target_ = PrintTarget{PrintTarget::Kind::File, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())};
    return job;
}

void PagePrinter::setFont(const QString& family, int pointSize, bool bold)
{
    font_ = fixedFont(family, pointSize, bold);
    // The font asked for before anything is printed on a line sets its height.
    if (lines_.last().runs.isEmpty())
        lines_.last().font = font_;
}

void PagePrinter::print(const QString& text)
{
    if (!text.isEmpty())
        lines_.last().runs.append(Run{font_, text});
}

void PagePrinter::newLine()
{
    lines_.append(Line{font_, {}});
}

bool PagePrinter::endJob()
{
    if (ended_)
        return error_.isEmpty();
    ended_ = true;
    if (!error_.isEmpty() || !device_)
        return false;
    // A PDF goes beside the file and takes its place only once every byte of
    // it is on the disk: a full disk, or a path that is not a file (a folder,
    // a named pipe, a device), leaves what is there as it was.
    if (file_ && !file_->open()) {
        error_ = disk::cannotWrite(deviceName_, file_->errorString());
        return false;
    }
    if (file_)
        file_->device();  // open from now, for the writer's pages
    const bool drawn = draw();
    if (file_) {
        if (!drawn && file_->errorString().isEmpty()) {
            file_->cancel();
            error_ = disk::cannotWrite(deviceName_, QStringLiteral("The pages could not be drawn"));
            return false;
        }
        if (!file_->commit()) {
            error_ = disk::cannotWrite(deviceName_, file_->errorString());
            return false;
        }
        return true;
    }
    if (!drawn || printer_->printerState() == QPrinter::Error || printer_->printerState() == QPrinter::Aborted) {
        error_ = printtext::printerFailed(deviceName_);
        return false;
    }
    return true;
}

QString PagePrinter::errorString() const
{
    return error_;
}

bool PagePrinter::draw()
{
    // Lines with nothing on them at the end of the job print nothing.
    while (lines_.size() > 1 && lines_.last().runs.isEmpty())
        lines_.removeLast();

    QPainter painter;
    if (!painter.begin(device_))
        return false;
    const qreal pageWidth = device_->width();
    const qreal pageHeight = device_->height();

    auto lineWidth = [&](const Line& line) {
        qreal w = 0;
        for (const Run& r : line.runs)
            w += QFontMetricsF(r.font, device_).horizontalAdvance(r.text);
        return w;
    };
    qreal widest = 0;
    for (const Line& line : lines_)
        widest = std::max(widest, lineWidth(line));
    // Narrowed, never cut: a line wider than the page fits it, and every other
    // line keeps the same columns.
    const qreal narrow = widest > pageWidth ? pageWidth / widest : 1.0;
    painter.scale(narrow, 1.0);
    painter.setPen(Qt::black);

    qreal top = 0;
    for (const Line& line : lines_) {
        qreal height = QFontMetricsF(line.font, device_).lineSpacing();
        qreal ascent = QFontMetricsF(line.font, device_).ascent();
        for (const Run& r : line.runs) {
            const QFontMetricsF m(r.font, device_);
            height = std::max(height, m.lineSpacing());
            ascent = std::max(ascent, m.ascent());
        }
        if (top > 0 && top + height > pageHeight) {
            if (!device_->newPage()) {
                painter.end();
                return false;
            }
            top = 0;
        }
        qreal x = 0;
        for (const Run& r : line.runs) {
            painter.setFont(r.font);
            painter.drawText(QPointF(x, top + ascent), r.text);
            x += QFontMetricsF(r.font, device_).horizontalAdvance(r.text);
        }
        top += height;
    }
    return painter.end();
}

}  // namespace orv
