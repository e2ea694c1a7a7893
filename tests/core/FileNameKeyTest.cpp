#include "core/FileNameKey.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace FileNameKeyTest_cpp {

TEST(FileNameKey, IsTheMiddleOfTheMd5OfTheUtf8Bytes) {
    EXPECT_EQ(FileNameKey("abc"), "3cd24fb0d6963f7d"); // md5 900150983cd24fb0d6963f7d28e17f72
    const QString chinese = QStringLiteral("/home/u/视频/旅行.mp4");
    EXPECT_EQ(FileNameKey(chinese),
              QString::fromLatin1(
                  QCryptographicHash::hash(chinese.toUtf8(), QCryptographicHash::Md5).toHex().mid(8, 16)));
    EXPECT_EQ(FileNameKey(chinese), FileNameKey(chinese)) << "the same path, the same name";
}

// Paths that differ only in characters outside Latin-1 (each of which a byte-per-character key
// turns into the same '?'), or only in case (two files on this system), get keys of their own.
TEST(FileNameKey, PathsThatDifferOnlyInNonLatinCharactersGetTheirOwnKeys) {
    const struct {
        const char* a;
        const char* b;
    } pairs[] = {
        {"/home/u/视频/旅行.mp4", "/home/u/视频/春节.mp4"},
        {"/home/u/Видео/лето.mp4", "/home/u/Видео/зима.mp4"},
        {"/home/u/ビデオ/なつ.mov", "/home/u/ビデオ/ふゆ.mov"},
        {"/home/u/clips/🎬.mp4", "/home/u/clips/🎥.mp4"},
        {"/home/u/مقاطع/صيف.mp4", "/home/u/مقاطع/شتاء.mp4"},
        {"/home/u/Ελλάδα/α.mp4", "/home/u/Ελλάδα/β.mp4"},
        {"/home/u/café/a.mp4", "/home/u/cafè/a.mp4"},
        {"/home/u/Clip.mp4", "/home/u/clip.mp4"},
    };
    for (const auto& p : pairs) {
        const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
        EXPECT_NE(FileNameKey(a), FileNameKey(b)) << p.a << " / " << p.b;
        EXPECT_EQ(FileNameKey(a).size(), 16);
    }
}

} // namespace FileNameKeyTest_cpp
