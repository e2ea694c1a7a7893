/*
 * Converts the bytes to UTF-8 in a single iconv call, then to a QString; text stays untouched on
 * failure.
 */
#include "core/IconvDecode.h"

#include <iconv.h>

bool IconvDecode(const QByteArray& bytes, const char* codec, QString& text) {
    iconv_t cd = iconv_open("UTF-8", codec);
    if (cd == iconv_t(-1))
        return false;
    QByteArray in = bytes;
    // Four output bytes per input byte, plus spare, leave room for that one call.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return false;
    out.truncate(out.size() - qsizetype(outLeft));
    text = QString::fromUtf8(out);
    return true;
}
