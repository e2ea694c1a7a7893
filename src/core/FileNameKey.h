#pragma once
// The one key for file names the program derives from a path or an address (freeze frames,
// thumbnails, turned and reversed copies, downloaded music): characters 9 to 24 of the lower-case
// hexadecimal MD5 of the text's UTF-8 bytes. Every character counts: two paths that differ only in
// characters outside Latin-1 ("/视频/旅行.mp4", "/视频/春节.mp4") get two keys. The text is taken as
// given: a caller that wants case ignored (addresses) lower-cases it first; a local file's path
// keeps its case, since "Clip.mp4" and "clip.mp4" are two files here.
#include <QString>

QString FileNameKey(const QString& text);
