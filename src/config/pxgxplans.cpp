#include "config/pxgxplans.h"

#include "config/commands.h"
#include "text/numbers.h"

namespace orv::setup {

namespace {

// Where no acknowledgement paces the commands of PX Setup, the reader gets
// this long after each one, the last included.
constexpr int PxPauseMs = 100;

// PX commands written directly after the link checks.
SetupPlan pxDirect(const cmd::Steps& steps, const QString& done)
{
    SetupPlan plan;
    plan.steps = steps;
    plan.pauseMs = PxPauseMs;
    plan.pauseAfterLast = true;
    plan.doneMessage = done;
    return plan;
}

// A general-parameters Set: it erases the reader, so it asks first, and it
// goes only to a reader that answers.
void erasing(SetupPlan& plan)
{
    plan.confirm = msg::EraseConfirm;
    plan.presenceCheck = true;
}

SetupPlan oneSetting(const cmd::Steps& steps)
{
    SetupPlan plan = pxDirect(steps, msg::ParameterSet);
    plan.emptyAfter = true;
    return plan;
}

// GX commands with send_command only, with no checks or message of their own.
SetupPlan gxSend(const cmd::Steps& steps)
{
    SetupPlan plan;
    plan.linkChecks = false;
    plan.steps = steps;
    return plan;
}

}  // namespace

SetupPlan vormGeneral(const VormGeneral& v)
{
    // Built only from values in range; a plan with a failed check sends nothing.
    const bool inRanges = inRange(v.recordLength, 4, 150) && inRange(v.maxRecords, 0, MaxRecordsLimit);
    SetupPlan plan =
        pxDirect(inRanges ? cmd::vormGeneral(int(*v.recordLength), v.timeStamping, *v.maxRecords) : cmd::Steps{},
                 msg::ParametersSet);
    plan.checks = {
        FieldCheck::range(v.recordLength, 4, 150, msg::VormRecordLength),
        FieldCheck::range(v.maxRecords, 0, MaxRecordsLimit, msg::MaxRecords),
    };
    erasing(plan);
    return plan;
}

SetupPlan keltGeneral(const KeltGeneral& v)
{
    const bool inRanges = inRange(v.recordLength, 4, 30);
    SetupPlan plan =
        pxDirect(inRanges ? cmd::keltGeneral(int(*v.recordLength), v.timeStamping, v.id1On, v.id2On) : cmd::Steps{},
                 msg::ParametersSet);
    plan.checks = {FieldCheck::range(v.recordLength, 4, 30, msg::KeltRecordLength)};
    erasing(plan);
    plan.emptyAfter = true;
    return plan;
}

SetupPlan keltRs232Logging(bool on)
{
    return oneSetting(cmd::keltRs232Logging(on));
}

SetupPlan keltDuplicateRead(bool on)
{
    return oneSetting(cmd::duplicateRead(on));
}

SetupPlan keltCommaDelimited(bool on)
{
    return oneSetting(cmd::commaDelimited(on));
}

SetupPlan pxMode(bool wMode)
{
    return oneSetting(cmd::pxSetMode(wMode));
}

SetupPlan keltIds(const QString& id1, const QString& id2)
{
    return pxDirect(cmd::keltIds(id1, id2), msg::IdsSet);
}

SetupPlan gxGeneral(bool logging, bool print)
{
    return gxSend(cmd::gxGeneral(logging, print));
}

SetupPlan gxAges(const std::optional<qint64>& age1, const std::optional<qint64>& age2)
{
    const bool inRanges = inRange(age1, 0, 99) && inRange(age2, 0, 99);
    SetupPlan plan = gxSend(inRanges ? cmd::gxAges(int(*age1), int(*age2)) : cmd::Steps{});
    plan.checks = {FieldCheck::range(age1, 0, 99, msg::Age1), FieldCheck::range(age2, 0, 99, msg::Age2)};
    return plan;
}

}  // namespace orv::setup
