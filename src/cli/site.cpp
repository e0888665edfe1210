/*
 * Turns the text of a site file into a Site, or into one message about the first problem met.
 * readSite loads a bounded number of bytes and hands them to parseSite, which walks the lines with
 * a small state machine, opens a Section at each line heading and lets setKey check and store the
 * values. Rules that need the finished sections, such as a missing port, a shared name or a shared
 * port, are checked after that loop. No partly filled Site is returned.
 */
#include "cli/site.h"

#include "cli/invocation.h"
#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "link/netport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace orv::cli {

namespace {

// parseSite tests a key against this list before it calls setKey, which has no branch for an
// unknown key and would report success. A key added here therefore needs a branch there too. The
// order is also the one shown in the unknown key message.
const QStringList LineKeys{QStringLiteral("port"),   QStringLiteral("network"),   QStringLiteral("baud"),
                           QStringLiteral("parity"), QStringLiteral("data-bits"), QStringLiteral("address"),
                           QStringLiteral("name")};

/// A line section as it is read: the line, and which keys it gave (with the
/// file's line of each).
struct Section {
    QString title;
    int at = 0;  ///< the file's line of its heading
    LineSpec line;
    // Tells a key written in the file from a value copied out of the defaults; the repeated key
    // check and the port check both rest on it.
    QSet<QString> given;
};

/// Sets key of the section from value; the problem when the value is bad.
QString setKey(Section& s, const QString& key, const QString& value)
{
    // Each branch below checks the value before it writes, so a refused value leaves the line as
    // it was.
    LineSpec& line = s.line;
    if (key == QLatin1String("port")) {
        if (value.isEmpty())
            return QStringLiteral("port needs a device or a serial server's URL");
        if (const QString why = portProblem(value); !why.isEmpty())
            return QStringLiteral("port %1: %2").arg(value, why);
        line.port = value;
    } else if (key == QLatin1String("network")) {
        const QString v = value.toLower();
        if (v != QLatin1String("on") && v != QLatin1String("off"))
            return QStringLiteral("network %1: on or off").arg(value);
        line.comm.netModeOn = v == QLatin1String("on");
    } else if (key == QLatin1String("baud")) {
        bool ok = false;
        const int baud = value.toInt(&ok);
        // Comparing with the number written back accepts one spelling only: "09600" and "+9600"
        // both convert to 9600 but are refused, because their text differs from "9600".
        if (!ok || !BaudRates.contains(baud) || value != QString::number(baud))
            return QStringLiteral("baud %1: the line speeds are %2").arg(value, baudRatesText(QStringLiteral(" and ")));
        line.comm.baud = baud;
    } else if (key == QLatin1String("parity")) {
        const QString p = value.toUpper();
        if (p != QLatin1String("N") && p != QLatin1String("E") && p != QLatin1String("O"))
            return QStringLiteral("parity %1: N, E or O").arg(value);
        // The check above leaves exactly one letter, so at(0) exists; a lower case "e" is stored
        // as 'E'.
        line.comm.parity = p.at(0).toLatin1();
    } else if (key == QLatin1String("data-bits")) {
        if (value != QLatin1String("7") && value != QLatin1String("8"))
            return QStringLiteral("data-bits %1: 7 or 8").arg(value);
        line.comm.dataBits = value.toInt();
    } else if (key == QLatin1String("address")) {
        const auto list = parseAddressList(value);
        if (!list)
            return QStringLiteral("address %1: reader addresses 0 to 127, as 5, 3,5,9, 1-20 or a mix").arg(value);
        line.addresses = *list;
    } else if (key == QLatin1String("name")) {
        if (!isFolderName(value))
            return QStringLiteral("name '%1': letters, digits, '.', '_' and '-' only, not starting with '.', at most "
                                  "64 (it names a folder)")
                .arg(value);
        // Replaces the heading's title that parseSite put here; the section's title and the line's
        // tag keep the heading.
        line.name = value;
    }
    return {};
}

}  // namespace

bool isFolderName(const QString& name)
{
    // The first character class leaves out '.', which rules out "." and ".." as well as hidden
    // names. One first character plus up to 63 more gives the limit of 64, and an empty name fails
    // for want of the first.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
    return allowed.match(name).hasMatch();
}

QString portProblem(const QString& port)
{
    if (const QString problem = PortMap::deviceProblem(port); !problem.isEmpty())
        return QStringLiteral("the device name is not usable: ") + problem;
    // Only a port recognised as a network device has to parse as an address; a local path skips
    // this test.
    if (NetAddress::isNetDevice(port) && !NetAddress::parse(port))
        return QStringLiteral("a serial server is tcp://HOST:PORT or rfc2217://HOST:PORT");
    return {};
}

QString lineIdentity(const QString& port)
{
    if (NetAddress::isNetDevice(port)) {
        if (const auto address = NetAddress::parse(port))
            return QStringLiteral("server %1:%2").arg(address->host.toLower()).arg(address->port);
        // An address that cannot be parsed stands for itself, so two equal spellings still compare
        // as the same line.
        return port;
    }
    const QFileInfo info(port);
    const QString real = info.canonicalFilePath();
    // canonicalFilePath() is empty when the file does not exist, as with an unplugged device. The
    // cleaned absolute path then still lets "/dev/./ttyS0" and "/dev/ttyS0" compare equal.
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

QString sameLineProblem(const QList<LineSpec>& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString identity = lineIdentity(lines.at(i).port);
        // Looking back only at earlier lines compares each pair once, and names the earlier line
        // first in the message. The cost grows with the square of the count: 64 lines make at most
        // 2016 pairs.
        for (qsizetype j = 0; j < i; ++j) {
            if (lineIdentity(lines.at(j).port) == identity)
                return QStringLiteral("lines %1 and %2 are both %3: a line is opened by one worker only")
                    .arg(lines.at(j).name, lines.at(i).name, lines.at(i).port);
        }
    }
    return {};
}

std::optional<Site> parseSite(const QByteArray& text, const QString& path, const LineSpec& defaults, QString* error)
{
    const auto fail = [&](int at, const QString& why) {
        *error = at > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(at).arg(why) : path + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    const QString content = QString::fromUtf8(text);
    // Decoding replaces invalid bytes with a substitute character, so such text no longer encodes
    // to the same bytes.
    if (content.toUtf8() != text)
        return fail(0, QStringLiteral("not a text file in UTF-8"));
    static const QRegularExpression heading(QStringLiteral("^\\[([^\\]]*)\\]$"));
    Site site;
    bool siteSeen = false;
    bool siteNamed = false;
    QList<Section> sections;
    QSet<QString> titles;
    enum class In { Nothing, Site, Line } in = In::Nothing;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int at = int(i + 1);
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        // Comment signs count at the start of a line only. In "baud = 9600 # slow" the value is
        // "9600 # slow", which setKey refuses.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (const QRegularExpressionMatch m = heading.match(line); m.hasMatch()) {
            // Trimmed before the lookup, so "[ a ]" and "[a]" are the same section.
            const QString title = m.captured(1).trimmed();
            if (titles.contains(title))
                return fail(at, QStringLiteral("section [%1] given twice").arg(title));
            titles.insert(title);
            if (title == QLatin1String("site")) {
                if (!sections.isEmpty())
                    return fail(at, QStringLiteral("[site] comes before the lines"));
                siteSeen = true;
                in = In::Site;
                continue;
            }
            if (!siteSeen)
                return fail(at, QStringLiteral("the file starts with [site] and its name"));
            if (!isFolderName(title))
                return fail(at, QStringLiteral("section [%1]: letters, digits, '.', '_' and '-' only, not starting "
                                               "with '.', at most 64 (it names the line)")
                                    .arg(title));
            // Tested before the new section is added: the 64th line is accepted and the 65th
            // refused.
            if (sections.size() == MaxSiteLines)
                return fail(at, QStringLiteral("more than %1 lines").arg(MaxSiteLines));
            Section s;
            s.title = title;
            s.at = at;
            // The defaults go in first, and the name and tag are set over them; the other way
            // round, every line would take the defaults' name.
            s.line = defaults;
            s.line.name = title;
            s.line.tag = title;
            sections << s;
            in = In::Line;
            continue;
        }
        // The first '=' splits the line, so later ones stay in the value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return fail(at, QStringLiteral("'%1' is no [section], key = value or # comment").arg(line));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        switch (in) {
        case In::Nothing:
            return fail(at, QStringLiteral("the file starts with [site] and its name"));
        case In::Site:
            if (key != QLatin1String("name"))
                return fail(at, QStringLiteral("unknown key '%1' in [site] (name)").arg(key));
            if (siteNamed)
                return fail(at, QStringLiteral("name given twice in [site]"));
            if (!isFolderName(value))
                return fail(at, QStringLiteral("name '%1': letters, digits, '.', '_' and '-' only, not starting "
                                               "with '.', at most 64 (it names a folder)")
                                    .arg(value));
            site.name = value;
            siteNamed = true;
            break;
        case In::Line: {
            // The Line state is entered only after a section was added, so last() exists; nothing
            // is added while this reference is in use.
            Section& s = sections.last();
            if (!LineKeys.contains(key))
                return fail(at, QStringLiteral("unknown key '%1' in [%2] (%3)")
                                    .arg(key, s.title, LineKeys.join(QStringLiteral(", "))));
            if (s.given.contains(key))
                return fail(at, QStringLiteral("%1 given twice in [%2]").arg(key, s.title));
            s.given.insert(key);
            if (const QString why = setKey(s, key, value); !why.isEmpty())
                return fail(at, why);
            break;
        }
        }
    }
    if (!siteSeen)
        return fail(0, QStringLiteral("no [site] section (it names the site)"));
    if (!siteNamed)
        return fail(0, QStringLiteral("[site] has no name"));
    if (sections.isEmpty())
        return fail(0, QStringLiteral("no line: a section with a port after [site]"));
    // Names can be compared only now, since a name key may follow its heading: [a] with "name = b"
    // clashes with a plain [b].
    QSet<QString> names;
    for (const Section& s : sections) {
        // A port in the defaults does not count; each line must give its own.
        if (!s.given.contains(QStringLiteral("port")))
            return fail(s.at, QStringLiteral("[%1] has no port").arg(s.title));
        if (names.contains(s.line.name))
            return fail(s.at, QStringLiteral("[%1]: the name %2 is another line's too").arg(s.title, s.line.name));
        names.insert(s.line.name);
        site.lines << s.line;
    }
    if (const QString same = sameLineProblem(site.lines); !same.isEmpty())
        return fail(0, same);
    return site;
}

std::optional<Site> readSite(const QString& path, const LineSpec& defaults, QString* error)
{
    QFile file(path);
    QString why;
    if (!disk::openInput(file, &why)) {
        if (disk::pathKind(path) == disk::PathKind::Missing)
            *error = path + QStringLiteral(": no such file");
        else
            *error = path + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so a larger file shows itself without being read
    // whole: 1048576 bytes pass, 1048577 do not.
    const QByteArray text = file.read(MaxSiteFileBytes + 1);
    if (text.size() > MaxSiteFileBytes) {
        *error = path + QStringLiteral(": larger than a site file may be (1 MB)");
        return std::nullopt;
    }
    return parseSite(text, path, defaults, error);
}

}  // namespace orv::cli
