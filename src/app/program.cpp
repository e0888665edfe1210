#include "app/program.h"

#include "app/screens.h"

namespace orv {

Program::Program(State& state, Link& link)
    : clock_(state, link),
      timer3_(link.port()),
      services_{state, link, link.prompter(), link.pump(), &clock_, &timer3_, {}, nullptr, {}}
{
    window_ = std::make_unique<MainWindow>(services_, screenTable());
}

Program::~Program()
{
    window_.reset();
}

DesktopProgram::DesktopProgram(const PortMap& ports)
    : link(state, port, prompter, pump, ports), program(state, link)
{
    prompter.setParent(&program.window());
}

}  // namespace orv
