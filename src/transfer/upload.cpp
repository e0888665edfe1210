#include "transfer/upload.h"

namespace orv {

namespace upload {

QByteArray withoutLeadingControls(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 32)
        ++i;
    return text.mid(i);
}

bool isEnd(const QByteArray& reply)
{
    return withoutLeadingControls(reply) == "END";
}

}  // namespace upload

UploadFile::UploadFile(const QString& path) : path_(path), pending_(path), file_(path) {}

bool UploadFile::open()
{
    existed_ = QFile::exists(path_);
    if (!pending_.open(QIODevice::WriteOnly)) {
        error_ = pending_.errorString();
        return false;
    }
    return true;
}

bool UploadFile::putInPlace(bool keepWriting)
{
    if (!pending_.commit()) {
        error_ = pending_.errorString();
        return false;
    }
    replaced_ = true;
    if (keepWriting && !file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

bool UploadFile::write(const QByteArray& line)
{
    if (!replaced_) {
        if (pending_.write(line) != line.size()) {
            error_ = pending_.errorString();
            discard();
            return false;
        }
        return putInPlace(true);
    }
    if (file_.write(line) != line.size() || !file_.flush()) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

bool UploadFile::finish()
{
    if (!replaced_)
        return putInPlace(false);
    file_.close();
    return true;
}

void UploadFile::discard()
{
    // A commit after cancelling removes the temporary file now, not only when
    // this object goes.
    pending_.cancelWriting();
    pending_.commit();
}

void UploadFile::abandon()
{
    if (!replaced_ && pending_.isOpen())
        discard();
    file_.close();
}

}  // namespace orv
