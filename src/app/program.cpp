#include "app/program.h"

#include "app/screens.h"
#include "link/portmemory.h"
#include "testtools/ui/pageprinter.h"

#include <QSettings>

namespace orv {

Program::Program(State& state, Link& link, std::function<std::unique_ptr<Printer>()> printer,
                 std::function<void(int port, const QString& device)> rememberDevice)
    : clock_(state, link),
      timer3_(link.port()),
      services_{state,
                link,
                link.prompter(),
                link.pump(),
                &clock_,
                &timer3_,
                nullptr,
                std::move(printer),
                std::move(rememberDevice)}
{
    window_ = std::make_unique<MainWindow>(services_, screenTable());
}

Program::~Program()
{
    window_.reset();
}

namespace {
/// The trace of the line, following the tap before the port first opens.
std::unique_ptr<TraceWriter> startTrace(const QString& path, PortTap& tap)
{
    if (path.isEmpty())
        return nullptr;
    auto trace = std::make_unique<TraceWriter>(path);
    if (!trace->open(nullptr))
        return nullptr;
    trace->follow(tap);
    return trace;
}

/// Print jobs go to the system's default printer, or to the PDF file named.
std::function<std::unique_ptr<Printer>()> printerOf(const QString& printToPdf)
{
    if (printToPdf.isEmpty())
        return [] { return std::unique_ptr<Printer>(PagePrinter::systemPrinter()); };
    return [printToPdf] { return std::unique_ptr<Printer>(PagePrinter::pdfFile(printToPdf)); };
}

/// Whether the settings may be read and written: no settings file is one that
/// must not be read (a named pipe, a folder, too large). The devices' start-up
/// says what is wrong with it; the window's place is then not kept.
bool settingsUsable()
{
    for (const QString& file : settingsFiles()) {
        if (!settingsFileProblem(file).isEmpty())
            return false;
    }
    return true;
}
}  // namespace

DesktopProgram::DesktopProgram(const PortMap& ports, const QString& printToPdf, const QString& traceFile)
    : trace(startTrace(traceFile, tap)),
      link(state, tap, prompter, pump, ports),
      program(state, link, printerOf(printToPdf), [](int n, const QString& device) { rememberDevice(n, device); })
{
    prompter.setParent(&program.window());
    prompter.setQuiet([this] { return state.quitting; });
    if (trace) {
        // A trace that cannot be written is off from then on, and said when
        // the write that failed has returned (not inside the port's call).
        QObject::connect(
            trace.get(), &TraceWriter::failed, &program.window(),
            [this](const QString& message) { prompter.message(message); }, Qt::QueuedConnection);
        // The port's first open may have found the disk full already.
        if (trace->hasFailed())
            Q_EMIT trace->failed(trace->message());
    }
}

void DesktopProgram::restorePlacement()
{
    if (settingsUsable()) {
        const QSettings settings;
        program.window().restorePlacement(settings);
    }
}

void DesktopProgram::savePlacement()
{
    if (settingsUsable()) {
        QSettings settings;
        program.window().savePlacement(settings);
    }
}

}  // namespace orv
