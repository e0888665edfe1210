// The site file reader (orvctl --site). Input: the file's bytes.
// Rules checked:
//  - the file is read, or refused with a message that names it;
//  - a site read has a name that can be a folder's, 1 to MaxSiteLines lines,
//    each with a name of its own that can be a folder's, a port that can be
//    used, a line speed of the list, parity N, E or O, 7 or 8 data bits and
//    1 to 128 addresses from 0 to 127, none twice, and no two lines on one
//    port;
//  - the site written out again key by key is read the same.

#include "check.h"
#include "cli/site.h"

#include <QSet>

#include <cstdint>

using namespace orv;
using namespace orv::cli;

namespace {

QByteArray written(const Site& site)
{
    QByteArray text = "[site]\nname = " + site.name.toUtf8() + "\n";
    for (const LineSpec& line : site.lines) {
        QStringList addresses;
        for (const int a : line.addresses)
            addresses << QString::number(a);
        text += "[" + line.tag.toUtf8() + "]\nname = " + line.name.toUtf8() + "\nport = " + line.port.toUtf8()
                + "\nnetwork = " + (line.comm.netModeOn ? "on" : "off")
                + "\nbaud = " + QByteArray::number(line.comm.baud) + "\nparity = " + QByteArray(1, line.comm.parity)
                + "\ndata-bits = " + QByteArray::number(line.comm.dataBits)
                + "\naddress = " + addresses.join(QLatin1Char(',')).toUtf8() + "\n";
    }
    return text;
}

bool same(const Site& a, const Site& b)
{
    if (a.name != b.name || a.lines.size() != b.lines.size())
        return false;
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        const LineSpec& x = a.lines.at(i);
        const LineSpec& y = b.lines.at(i);
        if (x.name != y.name || x.tag != y.tag || x.port != y.port || x.comm.netModeOn != y.comm.netModeOn
            || x.comm.baud != y.comm.baud || x.comm.parity != y.comm.parity || x.comm.dataBits != y.comm.dataBits
            || x.addresses != y.addresses)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const QString path = QStringLiteral("site.ini");
    LineSpec defaults;
    defaults.addresses = {0};
    QString error;
    const std::optional<Site> site = parseSite(text, path, defaults, &error);
    if (!site) {
        FUZZ_CHECK(error.startsWith(path + QLatin1Char(':')));
        return 0;
    }
    FUZZ_CHECK(isFolderName(site->name));
    FUZZ_CHECK(!site->lines.isEmpty() && site->lines.size() <= MaxSiteLines);
    QSet<QString> names;
    for (const LineSpec& line : site->lines) {
        FUZZ_CHECK(isFolderName(line.name) && isFolderName(line.tag));
        FUZZ_CHECK(!names.contains(line.name));
        names.insert(line.name);
        FUZZ_CHECK(!line.port.isEmpty() && portProblem(line.port).isEmpty());
        FUZZ_CHECK(BaudRates.contains(line.comm.baud));
        FUZZ_CHECK(line.comm.parity == 'N' || line.comm.parity == 'E' || line.comm.parity == 'O');
        FUZZ_CHECK(line.comm.dataBits == 7 || line.comm.dataBits == 8);
        FUZZ_CHECK(!line.addresses.isEmpty() && line.addresses.size() <= 128);
        FUZZ_CHECK(QSet<int>(line.addresses.begin(), line.addresses.end()).size() == line.addresses.size());
        for (const int a : line.addresses)
            FUZZ_CHECK(a >= 0 && a <= 127);
    }
    FUZZ_CHECK(sameLineProblem(site->lines).isEmpty());
    QString again;
    const std::optional<Site> reread = parseSite(written(*site), path, defaults, &again);
    FUZZ_CHECK(reread);
    FUZZ_CHECK(same(*site, *reread));
    return 0;
}
