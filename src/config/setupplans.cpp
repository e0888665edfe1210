#include "config/setupplans.h"

#include "files/accesslist.h"
#include "text/numbers.h"

namespace orv::setup {

namespace {

// The reader needs a moment between general parameters where no
// acknowledgement paces the commands.
constexpr int GeneralPauseMs = 100;

// Direct commands after the link checks, the receive side emptied after them.
SetupPlan direct(const cmd::Steps& steps, const QString& done)
{
    SetupPlan plan;
    plan.steps = steps;
    plan.emptyAfter = true;
    plan.doneMessage = done;
    return plan;
}

// Commands sent with send_command only, with no checks or message of their own.
SetupPlan sendOnly(const cmd::Steps& steps)
{
    SetupPlan plan;
    plan.linkChecks = false;
    plan.steps = steps;
    return plan;
}

}  // namespace

SetupPlan qnMode(std::optional<cmd::ReaderMode> mode)
{
    SetupPlan plan = direct(cmd::qnSetMode(mode), msg::ModeSet);
    plan.presenceCheck = true;
    return plan;
}

SetupPlan rs232Logging(bool on)
{
    return direct(cmd::rs232Logging(on), on ? msg::Rs232LoggingOn : msg::Rs232LoggingOff);
}

SetupPlan badLogging(bool on)
{
    return direct(cmd::badLogging(on), on ? msg::BadLoggingSet : msg::BadLoggingReset);
}

SetupPlan qnGeneral(const QnGeneral& v)
{
    SetupPlan plan;
    plan.checks = {
        FieldCheck::range(v.recordLength, access::MinRecordLength, access::MaxRecordLength, msg::QnRecordLength),
        FieldCheck::range(v.relayTime, 1, 99, msg::RelayTime),
        FieldCheck::range(v.redLedTime, 1, 15, msg::RedLedTime),
    };
    plan.confirm = msg::EraseConfirm;
    plan.presenceCheck = true;
    // Built only from values in range; a plan with a failed check sends nothing.
    if (inRange(v.recordLength, access::MinRecordLength, access::MaxRecordLength) && inRange(v.relayTime, 1, 99)
        && inRange(v.redLedTime, 1, 15))
        plan.steps = cmd::qnGeneral(int(*v.recordLength), int(*v.relayTime), int(*v.redLedTime));
    plan.pauseMs = GeneralPauseMs;
    // The last command needs no pause: nothing follows it.
    plan.pauseAfterLast = false;
    plan.doneMessage = msg::ParametersSet;
    return plan;
}

namespace {

// The checks of a W Setup field, in the order the screen has always made them.
QList<FieldCheck> wFieldChecks(const cmd::WSetupButton& b, const QString& text)
{
    switch (b.field) {
    case cmd::Field::None:
        return {};
    case cmd::Field::CharCode:
        if (text.trimmed().isEmpty())
            return {{false, msg::MustSetPrefix}};
        return {{bool(cmd::charCode(text.at(0))), msg::PrefixHasNoCode}};
    case cmd::Field::TwoDigit:
    case cmd::Field::ThreeDigit:
        break;
    }
    // A blank field stands for 0. Anything else must be a whole number: the
    // field takes only digits, but text can still be put there from code.
    if (text.trimmed().isEmpty())
        return {};
    const auto value = parseNumber(text, 999);
    if (qstrcmp(b.object, "Command59") == 0)
        return {FieldCheck::range(value, 0, 49, msg::MaxSpeaker)};
    if (qstrcmp(b.object, "Command61") == 0)
        return {FieldCheck::range(value, 0, 126, msg::MaxReaderAddress)};
    return {{value.has_value(), msg::enterNumberFor(QString::fromLatin1(b.caption))}};
}

}  // namespace

SetupPlan wParameter(const cmd::WSetupButton& b, const QString& fieldText)
{
    SetupPlan plan;
    plan.linkChecks = false;
    plan.checks = wFieldChecks(b, fieldText);
    bool ok = true;
    for (const FieldCheck& c : plan.checks)
        ok = ok && c.ok;
    if (!ok)
        return plan;
    // A number field goes trimmed; the prefix as typed.
    const QString value = b.field == cmd::Field::CharCode ? fieldText : fieldText.trimmed();
    if (const auto text = cmd::wsetupText(b.code, b.field, b.field == cmd::Field::None ? QString() : value))
        plan.steps = {cmd::Step{*text, cmd::SendWay::SendAck}};
    return plan;
}

SetupPlan symbologies(const QList<bool>& on)
{
    return sendOnly(cmd::onOffSteps(cmd::symbologies(), on));
}

SetupPlan tracks(cmd::Tracks choice)
{
    return sendOnly(cmd::trackCommands(choice));
}

SetupPlan trackOptions(const QList<bool>& on)
{
    return sendOnly(cmd::onOffSteps(cmd::trackOptions(), on));
}

}  // namespace orv::setup
