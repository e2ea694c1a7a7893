#include "text/SubtitleCodePages.h"

#include "core/IconvDecode.h"

#include <QStringDecoder>
#include <algorithm>
#include <clocale>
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

QString SystemLocaleName() {
    const char* name = setlocale(LC_CTYPE, nullptr);
    return name ? QString::fromLatin1(name) : QString();
}

QList<QByteArray> LocaleCodePages(const QString& locale) {
    QList<QByteArray> pages;
    const qsizetype dot = locale.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        QByteArray set = locale.mid(dot + 1).section(QLatin1Char('@'), 0, 0).toLatin1().toUpper();
        if (set == "UTF8")
            set = "UTF-8";
        if (!set.isEmpty() && set != "UTF-8" && set != "ANSI_X3.4-1968" && set != "ASCII")
            pages.append(set);
    }
    const QString name = locale.left(dot >= 0 ? dot : locale.size());
    const QString lang = name.section(QLatin1Char('_'), 0, 0).toLower();
    const QString region = name.section(QLatin1Char('_'), 1).toUpper();
    auto in = [&](std::initializer_list<const char*> list) {
        return std::any_of(list.begin(), list.end(), [&](const char* l) { return lang == QLatin1String(l); });
    };
    QList<QByteArray> own;
    if (lang.isEmpty() || lang == QLatin1String("c") || lang == QLatin1String("posix"))
        own = {};
    else if (lang == QLatin1String("zh"))
        own = region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO")
                  ? QList<QByteArray>{"BIG5"}
                  : QList<QByteArray>{"GB18030"};
    else if (lang == QLatin1String("ja"))
        own = {"CP932", "EUC-JP"};
    else if (lang == QLatin1String("ko"))
        own = {"CP949"};
    else if (lang == QLatin1String("uk"))
        own = {"WINDOWS-1251", "KOI8-U"};
    else if (in({"ru", "be", "bg", "mk", "sr", "kk", "ky", "tg", "mn"}))
        own = {"WINDOWS-1251", "KOI8-R"};
    else if (lang == QLatin1String("el"))
        own = {"WINDOWS-1253"};
    else if (in({"tr", "az"}))
        own = {"WINDOWS-1254"};
    else if (in({"he", "yi"}))
        own = {"WINDOWS-1255"};
    else if (in({"ar", "fa", "ur"}))
        own = {"WINDOWS-1256"};
    else if (lang == QLatin1String("th"))
        own = {"CP874"};
    else if (in({"lt", "lv", "et"}))
        own = {"WINDOWS-1257"};
    else if (lang == QLatin1String("vi"))
        own = {"WINDOWS-1258"};
    else if (in({"pl", "cs", "sk", "hu", "ro", "hr", "sl", "bs", "sq"}))
        own = {"WINDOWS-1250"};
    else
        own = {"WINDOWS-1252"};
    for (const QByteArray& p : std::as_const(own))
        if (!pages.contains(p))
            pages.append(p);
    return pages;
}

namespace {

bool chineseInterface(const QString& uiLanguage) {
    // The program starts in Chinese until a language is chosen.
    return uiLanguage.isEmpty() || uiLanguage.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
}

void appendNew(QList<QByteArray>& pages, const QList<QByteArray>& more) {
    for (const QByteArray& p : more)
        if (!p.isEmpty() && !pages.contains(p.toUpper()))
            pages.append(p.toUpper());
}

} // namespace

QList<QByteArray> SubtitleOwnCodePages(const QString& uiLanguage, const QString& locale) {
    QList<QByteArray> pages = LocaleCodePages(locale);
    appendNew(pages, chineseInterface(uiLanguage) ? QList<QByteArray>{"GB18030", "BIG5"}
                                                  : QList<QByteArray>{"WINDOWS-1252"});
    return pages;
}

QList<QByteArray> SubtitleCodePages(const QString& uiLanguage, const QString& locale) {
    QList<QByteArray> pages = SubtitleOwnCodePages(uiLanguage, locale);
    appendNew(pages, {"GB18030", "BIG5", "WINDOWS-1252"});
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

namespace {

bool isThai(char16_t u) {
    return u >= 0xE00 && u < 0xE80;
}

bool isHangul(char16_t u) {
    return (u >= 0xAC00 && u < 0xD7B0) || (u >= 0x1100 && u < 0x1200) || (u >= 0x3130 && u < 0x3190);
}

bool isHan(char16_t u) {
    return (u >= 0x4E00 && u < 0xA000) || (u >= 0x3400 && u < 0x4DC0) || (u >= 0xF900 && u < 0xFB00);
}

// A word of a Latin code page with no plain letter but three accented letters, or two accented
// characters one of them a sign ("Ïðèâåò", "Ð»Ð»", "‚Í‚¢"): what the bytes of another script
// make in it. Words such as "été" and "«là»" keep a plain letter; "Ąą" is two letters.
int latinWordsWithoutPlainLetter(const QString& text) {
    int score = 0, foreign = 0;
    bool plain = false, sign = false;
    auto endWord = [&] {
        if (!plain && (foreign >= 3 || (foreign >= 2 && sign)))
            ++score;
        foreign = 0;
        plain = sign = false;
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isSpace()) {
            endWord();
            continue;
        }
        if (u < 0x80)
            plain = plain || c.isLetter();
        else if ((u >= 0xA1 && u < 0x250) || (u >= 0x2018 && u <= 0x201E) || u == 0x2039 || u == 0x203A) {
            ++foreign;
            sign = sign || !c.isLetter();
        }
    }
    endWord();
    return score;
}

} // namespace

int MisreadScore(const QString& text, const QByteArray& codePage, const QByteArray& bytes) {
    const QByteArray page = codePage.toUpper();
    int score = rareChineseCharacters(page, bytes) + latinWordsWithoutPlainLetter(text);
    QChar prev; // the last character that is no combining mark
    bool prevLetter = false, pendingSign = false, prevSpace = true, hangul = false, han = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        hangul = hangul || isHangul(u);
        han = han || isHan(u);
        if (c.isMark()) {
            // Thai, Hebrew and Arabic vowel signs belong to the letter before them; a Thai one
            // on no Thai letter is a misread byte.
            if (isThai(u) && !isThai(prev.unicode()))
                ++score;
            continue;
        }
        if (u >= 0xE000 && u < 0xF900)
            ++score; // private use: a code page's user-defined area
        if (u >= 0xFF61 && u < 0xFFA0)
            ++score; // half-width katakana: a Japanese code page's single bytes
        if (u >= 0x2500 && u < 0x25A0)
            ++score; // box drawing and blocks: a DOS or KOI8 code page's, never a subtitle's
        if (isThai(u)) {
            // A following vowel never starts a word; Thai digits do not stand inside words.
            if (prevSpace && (u == 0xE30 || u == 0xE32 || u == 0xE33 || u == 0xE45))
                ++score;
            const bool digit = u >= 0xE50 && u <= 0xE59,
                       prevDigit = prev >= QChar(0xE50) && prev <= QChar(0xE59);
            if ((digit && prevLetter && isThai(prev.unicode())) || (prevDigit && c.isLetter()))
                ++score;
        }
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
        prevSpace = c.isSpace();
    }
    // Korean is written in Hangul; Chinese characters alone are another code page's bytes.
    if ((page == "CP949" || page == "EUC-KR" || page == "UHC") && han && !hangul)
        ++score;
    return score;
}

namespace {

// The code pages that stand for the common writing systems, weighed with a weak answer so that
// a short text read plainly in one of them is known to be a guess.
const QList<QByteArray>& commonCodePages() {
    // Shift-JIS before Korean: fewer Korean texts decode as Shift-JIS than Japanese ones as Korean.
    static const QList<QByteArray> pages = {"GB18030",      "BIG5",   "CP932",        "CP949",
                                            "WINDOWS-1251", "KOI8-R", "WINDOWS-1252", "WINDOWS-1250",
                                            "WINDOWS-1253", "CP874"};
    return pages;
}

int highBytes(const QByteArray& bytes) {
    int n = 0;
    for (const char c : bytes)
        n += static_cast<unsigned char>(c) >= 0x80;
    return n;
}

// Lines with UTF-8's multi-byte characters among lines of another encoding, the file read in
// codePage. Short lines of a double-byte code page are often valid UTF-8 as well (GBK's "谢谢" is
// UTF-8's "лл"): such a line is UTF-8 only where UTF-8 reads it more plainly than the code page.
bool mixesUtf8(const QByteArray& bytes, const QByteArray& codePage) {
    bool utf8 = false, other = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        start = end;
        if (std::none_of(line.begin(), line.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        QStringDecoder decoder(QStringConverter::Utf8);
        const QString decoded = decoder.decode(line); // the decoding happens as it becomes a string
        bool isUtf8 = !decoder.hasError();
        if (isUtf8 && !codePage.startsWith("UTF-")) {
            const QByteArray lineBytes = line.toByteArray();
            QString inPage;
            isUtf8 = !decodeCleanly(lineBytes, codePage, inPage) ||
                     MisreadScore(decoded, "UTF-8", lineBytes) < MisreadScore(inPage, codePage, lineBytes);
        }
        (isUtf8 ? utf8 : other) = true;
        if (utf8 && other)
            return true;
    }
    return false;
}

// A text long enough for the detector to be sure.
constexpr int kSureHighBytes = 32;

// Past this size only the lines that hold non-ASCII bytes are weighed: the others read the same
// in every code page, and a large file of a few accents is read once, not once per code page.
constexpr qsizetype kWeighWholeBytes = 256 * 1024;

QByteArray linesWithHighBytes(const QByteArray& bytes) {
    QByteArray out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            out += line;
        start = end;
    }
    return out;
}

} // namespace

SubtitleDecoding DecodeSubtitleText(const QByteArray& bytes, const SubtitleDecodeOptions& options) {
    SubtitleDecoding out;
    const std::atomic<bool>* stop = options.stop;
    auto unicode = [&](QStringConverter::Encoding encoding, const char* name) {
        if (!decodeInPieces(encoding, bytes, out.text, stop))
            return false;
        out.ok = true;
        out.codePage = name;
        return true;
    };
    if (!options.forced.isEmpty()) {
        const QByteArray page = options.forced.toUpper();
        out.tried = {page};
        if (stopAsked(stop))
            return out;
        out.ok = decodeCleanly(bytes, page, out.text);
        out.codePage = page;
        if (!out.ok)
            out.text.clear();
        else
            out.mixed = mixesUtf8(bytes, page);
        return out;
    }
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        unicode(*bom, QStringConverter::nameForEncoding(*bom));
        return out;
    }
    if (const auto utf16 = utf16ByZeros(bytes)) {
        if (unicode(*utf16, *utf16 == QStringConverter::Utf16LE ? "UTF-16LE" : "UTF-16BE") || stopAsked(stop))
            return out;
    }
    // Valid UTF-8 is read as UTF-8 before any code-page guess.
    if (unicode(QStringConverter::Utf8, "UTF-8") || stopAsked(stop))
        return out;
    const QByteArray detected = DetectCodePage(bytes);
    const QList<QByteArray> choices = detectorChoices(detected, bytes);
    const QByteArray sample = bytes.size() > kWeighWholeBytes ? linesWithHighBytes(bytes) : QByteArray();
    const QByteArray& weighed = sample.isEmpty() ? bytes : sample;
    QList<QByteArray> seen;
    QList<SubtitleReading> readings; // of what is weighed
    QList<int> scores;
    // Decodes in a code page not tried yet; false when stopped.
    auto weigh = [&](const QByteArray& page) {
        if (stopAsked(stop))
            return false;
        const QByteArray upper = page.toUpper();
        if (upper.isEmpty() || seen.contains(upper))
            return true;
        seen.append(upper);
        QString decoded;
        if (decodeCleanly(weighed, upper, decoded)) {
            scores.append(MisreadScore(decoded, upper, weighed));
            readings.append({upper, decoded});
        }
        return true;
    };
    auto take = [&](int i) {
        out.codePage = readings.at(i).codePage;
        if (sample.isEmpty()) {
            out.ok = true;
            out.text = readings.at(i).text;
        } else {
            out.ok = !stopAsked(stop) && decodeCleanly(bytes, out.codePage, out.text);
        }
        out.mixed = out.ok && mixesUtf8(bytes, out.codePage);
    };
    // A sure answer: the detector's first choice reads plainly in a text long enough.
    const bool longText = !choices.isEmpty() && highBytes(bytes) >= kSureHighBytes;
    if (longText) {
        if (!weigh(choices.first()))
            return out;
        if (!scores.isEmpty() && scores.first() == 0) {
            take(0);
            return out;
        }
    }
    if (longText) {
        // Long text the detector named wrongly: its other choices, then the user's code pages,
        // the first that reads plainly taken.
        QList<QByteArray> order = choices.mid(1);
        order += options.codePages;
        if (!detected.isEmpty())
            order.append(detected.toUpper());
        for (const QByteArray& page : std::as_const(order)) {
            const qsizetype before = readings.size();
            if (!weigh(page))
                return out;
            if (readings.size() > before && scores.last() == 0)
                break;
        }
    } else {
        // A weak answer: the user's own code pages first, then the detector's, the others and those
        // of the common writing systems, every one weighed.
        QList<QByteArray> order = options.ownPages.isEmpty() ? options.codePages.mid(0, 1) : options.ownPages;
        order += choices;
        order += options.codePages;
        order += commonCodePages();
        if (!detected.isEmpty())
            order.append(detected.toUpper());
        for (const QByteArray& page : std::as_const(order))
            if (!weigh(page))
                return out;
    }
    out.tried = seen;
    if (readings.isEmpty())
        return out;
    const int best = *std::min_element(scores.begin(), scores.end());
    const int first = int(scores.indexOf(best));
    take(first);
    if (!out.ok)
        return out;
    // Every reading as plain as the one taken, with other words, makes it a guess.
    QList<SubtitleReading> plain{readings.at(first)};
    for (int i = 0; i < readings.size(); ++i)
        if (i != first && scores.at(i) == best &&
            std::none_of(plain.begin(), plain.end(),
                         [&](const SubtitleReading& r) { return r.text == readings.at(i).text; }))
            plain.append(readings.at(i));
    if (plain.size() > 1 && !options.localePages.contains(out.codePage)) {
        out.guess = true;
        out.readings = plain;
    }
    return out;
}

bool DecodeSubtitleBytes(const QByteArray& bytes, QString& text, const QList<QByteArray>& codePages,
                         QList<QByteArray>* tried, const std::atomic<bool>* stop) {
    SubtitleDecodeOptions options;
    options.codePages = codePages;
    options.stop = stop;
    const SubtitleDecoding read = DecodeSubtitleText(bytes, options);
    if (tried)
        *tried = read.tried;
    text = read.text;
    return read.ok;
}
