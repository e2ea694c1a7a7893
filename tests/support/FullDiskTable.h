#pragma once
// A table of writers, each met by a full disk: for every row the writer runs once with room, to
// learn how large the file it writes is; then, in a fresh folder prepared the same way, it runs
// under a file size limit one byte below that size. It must report the failure and leave every
// file in the folder byte for byte as it was, with nothing added (no empty or partial file, no
// temporary file).
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

struct FullDiskRow {
    const char* name;
    // Puts the old files into the folder (the files the writer is about to replace).
    std::function<void(const QString& dir)> prepare;
    // The writer under test; true when it reports success.
    std::function<bool(const QString& dir)> write;
};

// Every file under dir (relative name → content).
inline QMap<QString, QByteArray> FolderContents(const QString& dir) {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return files;
}

inline void RunFullDiskRow(const FullDiskRow& row) {
    SCOPED_TRACE(row.name);
    // With room: the writer succeeds, and the largest file it writes gives the size.
    qsizetype written = 0;
    {
        QTemporaryDir roomy;
        row.prepare(roomy.path());
        const QMap<QString, QByteArray> before = FolderContents(roomy.path());
        ASSERT_TRUE(row.write(roomy.path())) << "with room the writer works";
        const QMap<QString, QByteArray> after = FolderContents(roomy.path());
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key()) != it.value() || !before.contains(it.key()))
                written = std::max(written, it.value().size());
        ASSERT_GT(written, 0) << "the writer wrote something";
    }
    // One byte less room than that file needs.
    QTemporaryDir full;
    row.prepare(full.path());
    const QMap<QString, QByteArray> before = FolderContents(full.path());
    bool ok = true;
    {
        FileSizeLimit limit(rlim_t(written - 1));
        ASSERT_TRUE(limit.set());
        ok = row.write(full.path());
    }
    EXPECT_FALSE(ok) << "the failure is reported";
    const QMap<QString, QByteArray> after = FolderContents(full.path());
    EXPECT_EQ(QStringList(after.keys()).join(", ").toStdString(),
              QStringList(before.keys()).join(", ").toStdString())
        << "no file added or removed";
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " is byte-identical";
}
