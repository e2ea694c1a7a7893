#include "text/SubtitleCodePages.h"

#include "core/IconvDecode.h"

#include <QStringDecoder>
#include <algorithm>
#include <langinfo.h>
#include <optional>
#include <uchardet/uchardet.h>

namespace {

bool hasC1Bytes(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F)
            return true;
    return false;
}

// The code pages to try for a detector's answer, most likely first. The detector names the ISO
// sibling of a Windows code page (it reads Windows-1250 Czech as ISO-8859-2, short Western text
// as ISO-8859-3); files written on Windows use the Windows one, which the weighing tells apart.
// Empty for names it gives only for texts too short to judge (a Mac or DOS code page): those go
// after the code pages of the program's languages.
QList<QByteArray> detectorChoices(const QByteArray& name, const QByteArray& bytes) {
    const QByteArray n = name.toUpper();
    if (n == "ISO-8859-1" || n == "ISO-8859-3" || n == "WINDOWS-1252")
        return {"WINDOWS-1252"};
    if (n == "ISO-8859-15")
        return hasC1Bytes(bytes) ? QList<QByteArray>{"WINDOWS-1252"} : QList<QByteArray>{n, "WINDOWS-1252"};
    if (n == "ISO-8859-2" || n == "WINDOWS-1250")
        return {"WINDOWS-1250", "ISO-8859-2"};
    if (n == "ISO-8859-7" || n == "WINDOWS-1253")
        return {"WINDOWS-1253", "ISO-8859-7"};
    if (n == "ISO-8859-9" || n == "WINDOWS-1254")
        return {"WINDOWS-1254"};
    if (n == "ISO-8859-8" || n == "ISO-8859-8-I" || n == "WINDOWS-1255")
        return {"WINDOWS-1255", "ISO-8859-8"};
    if (n == "ISO-8859-6" || n == "WINDOWS-1256")
        return {"WINDOWS-1256", "ISO-8859-6"};
    if (n == "TIS-620" || n == "ISO-8859-11" || n == "WINDOWS-874")
        return {"CP874", "TIS-620"};
    if (n == "GB18030" || n == "GBK" || n == "GB2312" || n == "EUC-CN")
        return {"GB18030"};
    if (n == "BIG5" || n == "CP950")
        return {"BIG5", "CP950"};
    if (n == "UHC" || n == "EUC-KR" || n == "CP949")
        return {"CP949"};
    if (n == "SHIFT_JIS" || n == "CP932")
        return {"CP932", "SHIFT_JIS"};
    if (n == "EUC-JP" || n == "ISO-2022-JP" || n == "ISO-2022-KR" || n == "ISO-2022-CN" || n == "EUC-TW" ||
        n == "KOI8-R" || n == "KOI8-U" || n == "ISO-8859-5" || n == "ISO-8859-4" || n == "ISO-8859-13" ||
        n.startsWith("WINDOWS-125") || n.startsWith("UTF-"))
        return {n};
    return {};
}

// UTF-16 without byte-order mark: SubRip's digits, times and line breaks put a zero byte in every
// other place, all on one side.
std::optional<QStringConverter::Encoding> utf16ByZeros(const QByteArray& bytes) {
    const qsizetype pairs = bytes.size() / 2;
    if (pairs < 2 || bytes.size() % 2)
        return std::nullopt;
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        even += bytes.at(i) == 0;
        odd += bytes.at(i + 1) == 0;
    }
    if (odd * 5 >= pairs && even * 10 <= odd)
        return QStringConverter::Utf16LE;
    if (even * 5 >= pairs && odd * 10 <= even)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// Decodes every byte in the code page; characters a text never holds (C1 controls, replacement
// characters) mean it is not the file's code page.
bool decodeCleanly(const QByteArray& bytes, const QByteArray& codePage, QString& text) {
    if (codePage.startsWith("UTF-")) {
        const auto enc = QStringConverter::encodingForName(codePage.constData());
        if (!enc)
            return false;
        QStringDecoder decoder(*enc);
        text = decoder.decode(bytes);
        if (decoder.hasError())
            return false;
    } else if (!IconvDecode(bytes, codePage.constData(), text)) {
        return false;
    }
    for (const QChar c : std::as_const(text))
        if ((c.unicode() >= 0x80 && c.unicode() <= 0x9F) || c.unicode() == 0xFFFD)
            return false;
    return true;
}

// Writing systems, as far as telling a misread word goes.
enum class Script { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, EastAsian, Other };

Script scriptOf(QChar c) {
    const char16_t u = c.unicode();
    if (!c.isLetter())
        return Script::None;
    if (u < 0x250 || (u >= 0x1E00 && u < 0x1F00))
        return Script::Latin;
    if ((u >= 0x370 && u < 0x400) || (u >= 0x1F00 && u < 0x2000))
        return Script::Greek;
    if (u >= 0x400 && u < 0x530)
        return Script::Cyrillic;
    if (u >= 0x590 && u < 0x600)
        return Script::Hebrew;
    if ((u >= 0x600 && u < 0x780) || (u >= 0xFB50 && u < 0xFE00) || (u >= 0xFE70 && u < 0xFF00))
        return Script::Arabic;
    if (u >= 0xE00 && u < 0xE80)
        return Script::Thai;
    if ((u >= 0x1100 && u < 0x1200) || (u >= 0x3040 && u < 0xA000) || (u >= 0xAC00 && u < 0xD7B0) ||
        (u >= 0xF900 && u < 0xFB00) || (u >= 0xFF00 && u < 0xFFF0))
        return Script::EastAsian;
    return Script::Other;
}

// Signs a misread single-byte code page puts among letters (ordinal marks, fractions, accents
// standing alone, the pilcrow); the degree sign, quotes and dashes are ordinary text.
bool isStraySign(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || u >= 0x2200 || u == 0xB0 || u == 0xB7 || u == 0xAB || u == 0xBB)
        return false;
    switch (c.category()) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Number_Other:
        return true;
    default:
        return u == 0xAA || u == 0xBA || u == 0xB6 || u == 0xA7 || (u >= 0x2020 && u <= 0x2022) ||
               u == 0x2030;
    }
}

// Chinese characters outside the common set of a Chinese code page, counted from its bytes.
int rareChineseCharacters(const QByteArray& codePage, const QByteArray& bytes) {
    const bool gb = codePage == "GB18030", big5 = codePage == "BIG5" || codePage == "CP950";
    if (!gb && !big5)
        return 0;
    int rare = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes.at(i));
        if (lead < 0x81 || i + 1 >= bytes.size())
            continue;
        const auto trail = static_cast<unsigned char>(bytes.at(i + 1));
        if (gb && trail >= 0x30 && trail <= 0x39) {
            ++rare; // a four-byte sequence
            i += 3;
            continue;
        }
        if (gb)
            rare += !(lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1); // GB2312
        else
            rare += lead >= 0xC9 || (lead == 0xC6 && trail >= 0xA1); // past Big5's first level
        ++i;
    }
    return rare;
}

bool stopAsked(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Decodes in pieces, so that a stop is heard in a large file; false when stopped or the bytes
// are not valid in the encoding.
bool decodeInPieces(QStringConverter::Encoding encoding, const QByteArray& bytes, QString& text,
                    const std::atomic<bool>* stop) {
    constexpr qsizetype kPiece = 4 << 20;
    QStringDecoder decoder(encoding);
    text.clear();
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        if (stopAsked(stop))
            return false;
        text += decoder.decode(QByteArrayView(bytes).sliced(at, std::min(kPiece, bytes.size() - at)));
        if (decoder.hasError())
            return false;
    }
    text += decoder.decode(QByteArrayView());
    return !decoder.hasError() && !stopAsked(stop);
}

} // namespace

QList<QByteArray> SubtitleCodePages(const QString& uiLanguage) {
    QList<QByteArray> pages;
    const char* set = nl_langinfo(CODESET);
    const QByteArray codeset = set ? QByteArray(set).toUpper() : QByteArray();
    if (!codeset.isEmpty() && codeset != "UTF-8" && codeset != "ANSI_X3.4-1968")
        pages.append(codeset);
    // The program starts in Chinese until a language is chosen.
    const bool chinese =
        uiLanguage.isEmpty() || uiLanguage.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
    const QList<QByteArray> ordered = chinese ? QList<QByteArray>{"GB18030", "BIG5", "WINDOWS-1252"}
                                              : QList<QByteArray>{"WINDOWS-1252", "GB18030", "BIG5"};
    for (const QByteArray& p : ordered)
        if (!pages.contains(p))
            pages.append(p);
    return pages;
}

QByteArray DetectCodePage(const QByteArray& bytes) {
    uchardet_t detector = uchardet_new();
    if (!detector)
        return {};
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size())) == 0) {
        uchardet_data_end(detector);
        name = QByteArray(uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    return name == "ASCII" ? QByteArray() : name;
}

int MisreadScore(const QString& text, const QByteArray& codePage, const QByteArray& bytes) {
    int score = rareChineseCharacters(codePage.toUpper(), bytes);
    QChar prev; // the last character that is no combining mark
    bool prevLetter = false, pendingSign = false;
    for (const QChar c : text) {
        if (c.isMark())
            continue; // Thai, Hebrew and Arabic vowel signs belong to the letter before them
        const char16_t u = c.unicode();
        if (u >= 0xE000 && u < 0xF900)
            ++score; // private use: a code page's user-defined area
        const bool letter = c.isLetter();
        if (letter && pendingSign)
            ++score; // the sign before this letter touches it
        pendingSign = false;
        if (isStraySign(c)) {
            if (prevLetter)
                ++score;
            else
                pendingSign = true;
        } else if (letter && prevLetter) {
            const bool foreign = u >= 0x80 || prev.unicode() >= 0x80;
            if (scriptOf(c) != scriptOf(prev))
                ++score;
            else if (foreign && c.isUpper() && prev.isLower())
                ++score;
        }
        prev = c;
        prevLetter = letter;
    }
    return score;
}

bool DecodeSubtitleBytes(const QByteArray& bytes, QString& text, const QList<QByteArray>& codePages,
                         QList<QByteArray>* tried, const std::atomic<bool>* stop) {
    if (tried)
        tried->clear();
    if (const auto bom = QStringConverter::encodingForData(bytes))
        return decodeInPieces(*bom, bytes, text, stop);
    if (const auto utf16 = utf16ByZeros(bytes)) {
        if (decodeInPieces(*utf16, bytes, text, stop))
            return true;
        if (stopAsked(stop))
            return false;
    }
    // Valid UTF-8 is read as UTF-8 before any code-page guess.
    if (decodeInPieces(QStringConverter::Utf8, bytes, text, stop))
        return true;
    if (stopAsked(stop))
        return false;
    // The detector's answer first, then the code pages the user most likely has; a Mac or DOS
    // code page it names for a short text comes last.
    const QByteArray detected = DetectCodePage(bytes);
    QList<QByteArray> order = detectorChoices(detected, bytes);
    order += codePages;
    if (!detected.isEmpty())
        order.append(detected.toUpper());
    QList<QByteArray> seen;
    QString best;
    int bestScore = -1;
    for (const QByteArray& page : std::as_const(order)) {
        if (stopAsked(stop))
            return false;
        const QByteArray upper = page.toUpper();
        if (upper.isEmpty() || seen.contains(upper))
            continue;
        seen.append(upper);
        QString decoded;
        if (!decodeCleanly(bytes, upper, decoded))
            continue;
        const int score = MisreadScore(decoded, upper, bytes);
        if (bestScore < 0 || score < bestScore) {
            best = decoded;
            bestScore = score;
        }
        if (score == 0)
            break; // reads plainly: nothing later can read better
    }
    if (tried)
        *tried = seen;
    if (bestScore < 0) {
        text.clear();
        return false;
    }
    text = best;
    return true;
}
