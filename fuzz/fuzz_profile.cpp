// The hardware-test profile reader against the rules of the profile file. The
// first byte of an input picks how many bytes the device hands over per read
// (so line ends fall across reads); the rest is the file.
//
// Rules checked:
// - at most 30 lines are read; line n is the n-th line of a plain split of the
//   file at CR LF, CR or LF (the last line needs no line end), cut to
//   MaxLineBytes, with nothing trimmed; lines 1-10 are the captions, 11-20 the
//   commands, 21-30 the waits; lines the file lacks are empty;
// - no field holds CR or LF;
// - reading the file in small pieces gives the same as reading it at once;
// - writing the profile and reading it back gives it again, all 30 lines;
// - a command's bytes are the command with code 130 as NUL, as long as it;
// - the steps run are those before the first blank caption.

#include "check.h"
#include "piecedevice.h"
#include "plainsplit.h"
#include "testtools/profile.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

using namespace orv;

namespace {

bool blank(const QByteArray& s)
{
    for (const char c : s) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 piece = 1 + data[0] % 16;
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const profile::Loaded loaded = profile::read(file);
    FUZZ_CHECK(!loaded.failed);
    const QList<QByteArray> plain = plainSplit(file);
    FUZZ_CHECK(loaded.lines == std::min<qsizetype>(plain.size(), profile::Lines));
    for (int n = 0; n < profile::Lines; ++n) {
        const int step = n % profile::Steps;
        const QByteArray& field = n < 10   ? loaded.profile.caption[step]
                                  : n < 20 ? loaded.profile.command[step]
                                           : loaded.profile.wait[step];
        FUZZ_CHECK(field == (n < plain.size() ? plain[n].left(profile::MaxLineBytes) : QByteArray()));
        FUZZ_CHECK(!field.contains('\r') && !field.contains('\n'));
    }

    PieceDevice device(file, piece);
    const profile::Loaded inPieces = profile::read(device);
    FUZZ_CHECK(inPieces.profile == loaded.profile && inPieces.lines == loaded.lines);

    const profile::Loaded back = profile::read(profile::write(loaded.profile));
    FUZZ_CHECK(back.complete());
    FUZZ_CHECK(back.profile == loaded.profile);

    int run = profile::Steps;
    for (int i = profile::Steps - 1; i >= 0; --i) {
        if (blank(loaded.profile.caption[i]))
            run = i;
        const QByteArray& cmd = loaded.profile.command[i];
        const QByteArray bytes = profile::commandBytes(cmd);
        FUZZ_CHECK(bytes.size() == cmd.size());
        for (qsizetype k = 0; k < cmd.size(); ++k)
            FUZZ_CHECK(bytes[k] == (cmd[k] == profile::NulStandIn ? '\0' : cmd[k]));
    }
    FUZZ_CHECK(profile::stepsToRun(loaded.profile) == run);
    return 0;
}
