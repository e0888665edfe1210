/*
 * Splits CSV text into rows of fields and picks the separator from the first row. Each call of
 * next() goes on from pos_ and records fields as offsets: an unquoted field points into the text
 * itself, a quoted one into scratch_, where its content is gathered without the enclosing quotes.
 * The reader holds only a view, so the text must outlive it. detectSeparator keeps no state and
 * can run before a reader is made.
 */
#include "files/csvrecords.h"

#include <algorithm>
#include <cstring>

namespace orv::csv {

namespace {
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr char Quote = '"';

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}
}  // namespace

bool RecordReader::next()
{
    fields_.clear();
    scratch_.resize(0);
    if (pos_ >= text_.size())
        return false;
    const char* d = text_.data();
    const qsizetype n = text_.size();
    for (;;) {
        Field f;
        qsizetype p = pos_;
        while (p < n && isBlank(d[p]))
            ++p;
        if (p < n && d[p] == Quote) {
            f.quoted = true;
            // An offset, not a pointer, because later appends may move scratch_ to a larger block.
            f.start = scratch_.size();
            ++p;
            // Copies up to each quote in turn. A second quote right behind it stands for one quote
            // and the field goes on, so "a""b" yields a"b; otherwise the field is closed.
            for (;;) {
                const void* q = std::memchr(d + p, Quote, size_t(n - p));
                if (!q) {
                    scratch_.append(d + p, n - p);
                    p = n;
                    unclosed_ = true;
                    break;
                }
                const qsizetype at = static_cast<const char*>(q) - d;
                scratch_.append(d + p, at - p);
                p = at + 1;
                if (p < n && d[p] == Quote) {
                    scratch_.append(Quote);
                    ++p;
                    continue;
                }
                break;
            }
            // What follows the closing quote up to the separator belongs
            // to the field too (blanks there do not).
            const qsizetype restStart = p;
            while (p < n && d[p] != sep_ && d[p] != CR && d[p] != LF)
                ++p;
            // With a comma as separator, "ab" c, gives abc: the blank after the closing quote is
            // dropped and the c is joined on.
            const QByteArrayView rest = trimmed(QByteArrayView(d + restStart, p - restStart));
            scratch_.append(rest.data(), rest.size());
            f.size = scratch_.size() - f.start;
        } else {
            const qsizetype start = p;
            while (p < n && d[p] != sep_ && d[p] != CR && d[p] != LF)
                ++p;
            const QByteArrayView v = trimmed(QByteArrayView(d + start, p - start));
            f.start = v.isEmpty() ? start : v.data() - d;
            f.size = v.size();
        }
        fields_.push_back(f);
        if (p < n && d[p] == sep_) {
            pos_ = p + 1;
            // A separator at the very end still ends a field.
            if (pos_ >= n) {
                fields_.push_back(Field{pos_, 0, false});
                return true;
            }
            continue;
        }
        // CR LF, CR or LF ends the row.
        if (p < n && d[p] == CR)
            ++p;
        // Taken together with a CR before it, so that CR LF does not leave an empty row behind. An
        // empty line still counts as a row, with one empty field.
        if (p < n && d[p] == LF)
            ++p;
        pos_ = p;
        return true;
    }
}

// Sizes are taken after trimming, so a row of spaces is blank, and so is one holding just "". It
// is also true once next() has returned false, as there are no fields then.
bool RecordReader::blank() const
{
    return std::all_of(fields_.cbegin(), fields_.cend(), [](const Field& f) { return f.size == 0; });
}

char detectSeparator(QByteArrayView text)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool inQuotes = false;
    bool seen = false;  // empty lines before the first row do not end it
    for (const char c : text) {
        // A doubled quote flips the state twice and so changes nothing. In "Doe, J";12;01 the
        // comma is inside quotes, leaving 0 commas against 2 semicolons.
        if (c == Quote)
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == CR || c == LF)) {
            if (seen)
                break;
            continue;
        }
        seen = true;
        if (inQuotes)
            continue;
        if (c == ',')
            ++commas;
        else if (c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

}  // namespace orv::csv
