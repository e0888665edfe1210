/*
 * Drives a program on a simulated line through its widgets, looked up by object name. With a
 * window, building the rig hands state and link to the program and sends its printing to recorded
 * jobs; without one, network settings go to the base rig and widget lookups find nothing.
 * ScreenRig runs the same steps from its constructor.
 */
#include "rig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace orv::test {

Rig::Rig(sim::Line::Config config, bool withWindow) : BasicLineRig<State>(std::move(config), !withWindow)
{
    if (withWindow) {
        program = std::make_unique<Program>(state, link);
        program->services().printer = prints.factory();
        window = &program->window();
        // Shown (offscreen in tests), so clicks land where a user's would.
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("main window not exposed");
    }
}

// The print factory keeps a pointer to prints, which is declared after program and would be
// destroyed before it; resetting program here ends it while prints, state and link still exist.
Rig::~Rig()
{
    window = nullptr;
    program.reset();
}

bool Rig::setNetwork(bool on, int address)
{
    if (!window)
        return BasicLineRig<State>::setNetwork(on, address);
    // Address first: when its field is missing, the mode is left untouched.
    if (!setAddressText(QString::number(address)))
        return false;
    return choose(*this, on ? "Option2" : "Option1");
}

bool Rig::setAddressText(const QString& text)
{
    if (!window)
        return BasicLineRig<State>::setAddressText(text);
    return type(*this, "Text6", text);
}

bool Rig::click(const QString& name)
{
    auto* b = find<QAbstractButton>(name);
    if (!b) {
        qWarning("no button %s", qPrintable(name));
        return false;
    }
    // The result tells only that the button exists: a disabled one ignores the click and still
    // gives true.
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

bool Rig::show(const QString& container)
{
    if (!window)
        return false;
    const ScreenTable& rows = window->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].container == container) {
            window->display_window(i);
            return true;
        }
    }
    qWarning("no screen %s", qPrintable(container));
    return false;
}

ScreenRig::ScreenRig(sim::Line::Config readers, int programAddress, const QString& container) : Rig(std::move(readers))
{
    // A constructor cannot stop the test function; the failure is recorded at
    // once and the rig stays whole, so what the test does next cannot crash.
    if (!setNetwork(line.config().netMode, programAddress))
        QTest::qFail("the Communication screen has no network mode or address control", __FILE__, __LINE__);
    if (!container.isEmpty() && !show(container))
        QTest::qFail(qPrintable(QStringLiteral("no screen %1").arg(container)), __FILE__, __LINE__);
    // Comes last, so that whatever the setup steps wrote is not counted in the test.
    clearWritten();
}

namespace {
/// Does set to the child of the window named name; false when there is none.
template <class T, class Set>
bool setChild(Rig& rig, const char* kind, const char* name, Set set)
{
    // A widget of that name but of another type counts as missing.
    auto* w = rig.find<T>(QString::fromLatin1(name));
    if (!w) {
        qWarning("no %s %s", kind, name);
        return false;
    }
    set(w);
    return true;
}
}  // namespace

bool type(Rig& rig, const char* field, const QString& text)
{
    return setChild<QLineEdit>(rig, "field", field, [&](QLineEdit* f) { f->setText(text); });
}

bool choose(Rig& rig, const char* option)
{
    // setChecked emits toggled but not clicked, so a slot connected to clicked does not run.
    return setChild<QRadioButton>(rig, "option", option, [](QRadioButton* o) { o->setChecked(true); });
}

bool tick(Rig& rig, const char* box, Qt::CheckState state)
{
    return setChild<QCheckBox>(rig, "check box", box, [&](QCheckBox* c) { c->setCheckState(state); });
}

}  // namespace orv::test
