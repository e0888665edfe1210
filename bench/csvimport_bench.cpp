// Import of a spreadsheet file as an access list, as orvctl access import runs
// it: a CSV file of 100,000 rows (by default) read, every row checked, and the
// access list written through the safe file writer. Side by side with the
// floor of the same work (reading the file's bytes and writing the list's
// bytes, nothing checked), and the highest heap the import reached against
// the file's size. Then the report of a file of the same size with 1,000 bad
// rows (every problem's text made, as the report prints them).
//
// Targets: the import within 1 s and 2x the file's size in memory; the report
// of the bad file within the same second. The bench says whether they were
// met; it never fails on the machine's speed.
//
//   build/bench_csvimport [rows [bad-rows]]

#include "disk/safefile.h"
#include "files/accesscsv.h"
#include "files/accesslist.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>

// The heap in use, counted at every allocation of the program and the Qt
// libraries (the program's own malloc stands in front of the C library's).
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

void grew(void* p)
{
    if (!p)
        return;
    const long long now = inUse += (long long)malloc_usable_size(p);
    long long was = peak.load();
    while (now > was && !peak.compare_exchange_weak(was, now)) {
    }
}
}  // namespace

extern "C" void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    grew(p);
    return p;
}
extern "C" void* calloc(size_t n, size_t m)
{
    void* p = __libc_calloc(n, m);
    grew(p);
    return p;
}
extern "C" void free(void* p)
{
    if (p)
        inUse -= (long long)malloc_usable_size(p);
    __libc_free(p);
}
extern "C" void* realloc(void* p, size_t n)
{
    if (p)
        inUse -= (long long)malloc_usable_size(p);
    void* q = __libc_realloc(p, n);
    if (q)
        grew(q);
    else if (p && n > 0)
        inUse += (long long)malloc_usable_size(p);  // the old block stays
    return q;
}
#define ORV_COUNTS_HEAP 1
#endif

namespace {

long long resetPeak()
{
#ifdef ORV_COUNTS_HEAP
    peak = inUse.load();
    return inUse.load();
#else
    return 0;
#endif
}

long long peakSince(long long base)
{
#ifdef ORV_COUNTS_HEAP
    return peak.load() - base;
#else
    (void)base;
    return -1;
#endif
}

// A personnel system's export: a header, 8-digit IDs, names with a comma
// (quoted) and without, schedules 0 to 99; `bad` rows spread over the file
// carry one fault each (an ID given before, a schedule of 100, a name too
// long, an empty ID).
QByteArray makeCsv(int rows, int bad)
{
    QByteArray csv("ID Number,Employee Name,Schedule\r\n");
    csv.reserve(qsizetype(rows) * 40);
    const int every = bad > 0 ? rows / bad : rows + 1;
    for (int i = 0; i < rows; ++i) {
        const bool faulty = bad > 0 && i % every == every - 1;
        const int kind = (i / qMax(1, every)) % 4;
        QByteArray id = QByteArray::number(10'000'000 + i);
        QByteArray name = i % 3 == 0 ? "\"Employee, Number " + QByteArray::number(i) + "\""
                                     : "Employee Number " + QByteArray::number(i);
        QByteArray schedule = QByteArray::number(i % 100);
        if (faulty && kind == 0)
            id = QByteArray::number(10'000'000 + i - 1);
        else if (faulty && kind == 1)
            schedule = "100";
        else if (faulty && kind == 2)
            name = "A name much longer than thirty characters " + QByteArray::number(i);
        else if (faulty && kind == 3)
            id.clear();
        csv += id + ',' + name + ',' + schedule + "\r\n";
    }
    return csv;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Import {
    double ms = 0;
    long long peakBytes = 0;
    qsizetype records = 0;
    qsizetype problems = 0;
    qsizetype reportChars = 0;
    bool written = false;
};

// As orvctl access import: read and check, then (without errors) write the
// list in pieces through the safe writer; with errors, every problem's text.
Import runImport(const QString& csvPath, const QString& outPath)
{
    Import r;
    const long long base = resetPeak();
    QElapsedTimer t;
    t.start();
    QString error;
    const std::optional<orv::access::CsvImport> imported = orv::access::importCsvFile(csvPath, {}, &error);
    if (!imported)
        return r;
    const orv::access::CsvReport& report = imported->report();
    r.records = report.records;
    r.problems = report.problems.size();
    for (const orv::access::CsvProblem& p : report.problems)
        r.reportChars += p.text().size();
    if (report.ok()) {
        orv::disk::SafeFile out(outPath);
        QByteArray pending;
        const bool lines = out.open() && imported->forEachLine([&](QByteArrayView line) {
            pending.append(line);
            if (pending.size() < 64 * 1024)
                return true;
            const bool ok = out.write(pending);
            pending.resize(0);
            return ok;
        });
        r.written = lines && out.write(pending) && out.commit();
    }
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.peakBytes = peakSince(base);
    return r;
}

// The floor: the file's bytes read and the list's bytes written, unchecked.
double floorMs(const QString& csvPath, const QString& outPath, qsizetype listBytes)
{
    QElapsedTimer t;
    t.start();
    QFile in(csvPath);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = in.readAll();
    const QByteArray list(listBytes, ' ');
    orv::disk::SafeFile out(outPath);
    if (!out.open() || !out.write(list) || !out.commit() || bytes.isEmpty())
        return 0;
    return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int bad = argc > 2 ? std::atoi(argv[2]) : 1'000;
    if (rows < 1 || bad < 0 || bad > rows) {
        std::fprintf(stderr, "usage: bench_csvimport [rows [bad-rows]]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("staff.csv"));
    const QString faulty = dir.filePath(QStringLiteral("faulty.csv"));
    const QString out = dir.filePath(QStringLiteral("staff.txt"));
    const QByteArray goodCsv = makeCsv(rows, 0);
    const QByteArray faultyCsv = makeCsv(rows, bad);
    if (!writeFile(good, goodCsv) || !writeFile(faulty, faultyCsv)) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const qsizetype listBytes = qsizetype(rows) * (orv::access::LineWidth + 2);

    // Once to warm the caches, then the runs measured.
    runImport(good, out);
    const Import ok = runImport(good, out);
    const double floor = floorMs(good, dir.filePath(QStringLiteral("floor.txt")), listBytes);
    const Import report = runImport(faulty, dir.filePath(QStringLiteral("never.txt")));
    if (!ok.written || ok.records != rows || QFile(out).size() != listBytes) {
        std::fprintf(stderr, "the import did not write %d records\n", rows);
        return 1;
    }
    if (report.written || report.problems != bad) {
        std::fprintf(stderr, "the bad file gave %lld problems, not %d\n", (long long)report.problems, bad);
        return 1;
    }

    const double fileMb = double(goodCsv.size()) / (1024 * 1024);
    std::printf("CSV import, %d rows (%.1f MB), the list written (%.1f MB)\n", rows, fileMb,
                double(listBytes) / (1024 * 1024));
    std::printf("%-34s %10s %10s %14s %12s\n", "", "ms", "x floor", "peak heap MB", "x file size");
    const auto line = [&](const char* what, double ms, long long peakBytes, qsizetype size) {
        if (peakBytes >= 0)
            std::printf("%-34s %10.1f %9.2fx %14.1f %11.2fx\n", what, ms, floor > 0 ? ms / floor : 0.0,
                        double(peakBytes) / (1024 * 1024), double(peakBytes) / double(size));
        else
            std::printf("%-34s %10.1f %9.2fx %14s %12s\n", what, ms, floor > 0 ? ms / floor : 0.0, "-", "-");
    };
    line("import: read, check, write", ok.ms, ok.peakBytes, goodCsv.size());
    char what[64];
    std::snprintf(what, sizeof what, "report of %d bad rows", bad);
    line(what, report.ms, report.peakBytes, faultyCsv.size());
    std::printf("%-34s %10.1f %9.2fx\n", "floor: read the file, write the list", floor, 1.0);
    const bool memoryMet = ok.peakBytes >= 0 && double(ok.peakBytes) <= 2.0 * double(goodCsv.size());
    std::printf("import within 1 s: %s; within 2x the file's size in memory: %s; report within 1 s: %s\n",
                ok.ms <= 1000 ? "met" : "NOT met",
                ok.peakBytes < 0 ? "not measured"
                : memoryMet      ? "met"
                                 : "NOT met",
                report.ms <= 1000 ? "met" : "NOT met");
    return 0;
}
