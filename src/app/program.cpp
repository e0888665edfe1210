#include "app/program.h"

#include "link/portmemory.h"
#include "app/screens.h"
#include "testtools/pageprinter.h"

#include <QSettings>

namespace orv {

Program::Program(State& state, Link& link)
    : clock_(state, link),
      timer3_(link.port()),
      services_{state, link, link.prompter(), link.pump(), &clock_, &timer3_, {}, nullptr, {}, {}}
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
}  // namespace

DesktopProgram::DesktopProgram(const PortMap& ports, const QString& printToPdf, const QString& traceFile)
    : trace(startTrace(traceFile, tap)), link(state, tap, prompter, pump, ports), program(state, link)
{
    prompter.setParent(&program.window());
    program.services().rememberDevice = [](int n, const QString& device) {
        QSettings settings;
        rememberDevice(settings, n, device);
    };
    if (printToPdf.isEmpty())
        program.services().printer = [] { return std::unique_ptr<Printer>(PagePrinter::systemPrinter()); };
    else
        program.services().printer = [printToPdf] { return std::unique_ptr<Printer>(PagePrinter::pdfFile(printToPdf)); };
}

}  // namespace orv
