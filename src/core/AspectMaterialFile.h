#pragma once
// The file of an overlay or sticker material for a project aspect: a material folder holds one
// subfolder per aspect ("169", "916", "43", "11", "34") or its files directly. Shared by the
// catalogue (a tile's preview and main file) and the timeline (what an overlay item shows and
// exports), so that both read a folder alike.
#include <QString>
#include <QStringList>

// The files directly inside the folder, by name; empty when there is none.
QStringList ListMaterialFiles(const QString& folder);
// The preview or overlay file for a project aspect (0 16:9, 1 9:16, 2 4:3, 3 1:1, 4 and 5 3:4):
// the aspect's subfolder, else "169", else the folder itself; ".webm" first, then the last
// ".png", then the last ".mp4"; files titled "thumb" never count.
QString GetAspectMaterialFile(const QString& materialFolder, int aspect);
// The material folder of one of its files: the file's folder, or the folder above it when the
// file lies in an aspect subfolder.
QString MaterialFolderOfFile(const QString& file);
