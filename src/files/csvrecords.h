#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace orv::csv {

/// Reads the rows of a CSV text one after the other, as RFC 4180 has them: a
/// field in double quotes may hold the separator, line breaks and a doubled
/// quote for a quote; CR LF, LF or CR ends a row. Lenient where spreadsheets
/// are: blanks before an opening quote are passed over, what follows a
/// closing quote before the separator belongs to the field (blanks there do
/// not), a quote inside an unquoted field is an ordinary character, and an
/// unquoted field is given without the blanks (spaces, tabs) around it. A
/// field's bytes stay valid until the next row is read.
class RecordReader {
public:
    RecordReader(QByteArrayView text, char separator) : text_(text), sep_(separator) {}

    /// The next row's fields; false at the end of the text. A quote that no
    /// quote closes takes the rest of the text into its field (unclosed()
    /// says so, and the rows end there).
    bool next();

    qsizetype fieldCount() const { return qsizetype(fields_.size()); }
    QByteArrayView field(qsizetype i) const
    {
        const Field& f = fields_[size_t(i)];
        return f.quoted ? QByteArrayView(scratch_.constData() + f.start, f.size)
                        : QByteArrayView(text_.data() + f.start, f.size);
    }
    bool quoted(qsizetype i) const { return fields_[size_t(i)].quoted; }
    /// Every field of the row is empty (an empty line, or separators only).
    bool blank() const;
    bool unclosed() const { return unclosed_; }

private:
    struct Field {
        qsizetype start = 0;  // in scratch_ when quoted, else in text_
        qsizetype size = 0;
        bool quoted = false;
    };

    QByteArrayView text_;
    char sep_;
    qsizetype pos_ = 0;
    std::vector<Field> fields_;
    QByteArray scratch_;  // the row's quoted fields, quotes taken off
    bool unclosed_ = false;
};

/// The separator of a CSV text: a comma or a semicolon, whichever its first
/// row holds more of outside quotes (a comma when neither).
char detectSeparator(QByteArrayView text);

}  // namespace orv::csv
